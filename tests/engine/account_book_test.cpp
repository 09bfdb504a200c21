/*
 * Tests the functions behind the account list: its rows, archiving, adding an account, naming a
 * reset challenge and working out a balance. A journal holds the active account twice, once in the
 * accounts list and once as the working copy in j.account, which may be newer. Many checks make
 * the two differ and expect the working copy to win or to be saved back into the list. Functions
 * that change a journal return a new one, so a test can go on using the old.
 */
#include "engine/account_book.h"

#include "model/journal_ops.h"
#include "scoped_tz.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::closedTrade;
using test::edited;
using test::openTrade;

// Fixed, so the timestamps that the functions write can be compared as text.
const Instant kNow = at("2026-03-04T16:00:00.000Z");

Account listed(std::string id, std::string name, bool archived = false)
{
    Account a;
    a.id = std::move(id);
    a.name = std::move(name);
    // Stores an explicit false by default, which is not the same as leaving the optional field
    // unset.
    a.archived = archived;
    return a;
}

// Three accounts: a (active), b, c (archived).
Journal threeAccounts()
{
    Journal j = freshJournal(kNow);
    j.accounts = {listed("acct_a", "Main"), listed("acct_b", "Apex 50K"), listed("acct_c", "Old", true)};
    j.activeAccountId = "acct_a";
    // The working copy starts equal to the active account's entry; tests change one of the two to
    // tell them apart.
    j.account = j.accounts[0];
    return j;
}

TEST(AccountBook, RowsCountEveryTradeOfTheAccount)
{
    Journal j = threeAccounts();
    j.accounts[1].accountType = AccountType::PropChallenge;
    j.accounts[1].broker = "Tradovate";
    j.accounts[2].name = "  ";
    j.account.name = "Main renamed"; // the working copy is newer than the list
    const auto forB = [](const TradePtr& t) { return edited(t, [](Trade& x) { x.accountId = "acct_b"; }); };
    const auto forC = [](const TradePtr& t) { return edited(t, [](Trade& x) { x.accountId = "acct_c"; }); };
    // A trade without an account belongs to the first one.
    j.trades = {closedTrade(10), forB(closedTrade(-5)), forB(openTrade("2026-03-04T15:00:00.000Z")),
                forC(closedTrade(1))};

    // Account a gets the trade without an account, b a closed and an open one, c one. Passing true
    // includes archived accounts; with false, further down, c drops out and 2 rows remain.
    const auto rows = accountRows(j, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Main renamed");
    // The broker part is left out when there is none, and a single trade is not written as a
    // plural.
    EXPECT_EQ(rows[0].detail, "Personal Account · 1 trade");
    EXPECT_TRUE(rows[0].active);
    EXPECT_EQ(rows[1].detail, "Prop Challenge · Tradovate · 2 trades");
    EXPECT_EQ(rows[1].tradeCount, 2);
    // A name of spaces only counts as no name.
    EXPECT_EQ(rows[2].name, "Unnamed account");
    EXPECT_TRUE(rows[2].archived);
    EXPECT_EQ(accountRows(j, false).size(), 2u);
    EXPECT_EQ(archivedAccountCount(j), 1);
}

TEST(AccountBook, ArchiveRefusals)
{
    Journal j = threeAccounts();
    EXPECT_EQ(archiveRefusal(j, "acct_a"), ArchiveRefusal::ActiveAccount);
    EXPECT_EQ(archiveRefusal(j, "acct_b"), std::nullopt);
    // Unarchiving needs no check, but archiving c again is fine while a stays.
    EXPECT_EQ(archiveRefusal(j, "acct_c"), std::nullopt);

    // b is the last account not archived once a is archived behind the active one's back (an
    // older journal): archiving it would leave none.
    j.accounts[0].archived = true;
    // Now a and c are archived and c is active, so b is the only one left unarchived.
    j.activeAccountId = "acct_c";
    j.account = j.accounts[2];
    EXPECT_EQ(archiveRefusal(j, "acct_b"), ArchiveRefusal::LastUnarchived);
    // The active account is refused first, whatever else holds.
    EXPECT_EQ(archiveRefusal(j, "acct_c"), ArchiveRefusal::ActiveAccount);
}

TEST(AccountBook, ArchiveKeepsTheWorkingCopy)
{
    Journal j = threeAccounts();
    j.account.startingBalance = 1234; // not yet in the list
    const Journal next = withAccountArchived(j, "acct_b", true, kNow);
    EXPECT_TRUE(next.accounts[1].archived.value_or(false));
    // 1234 was set in the working copy alone, so archiving b must also have saved a's newer values
    // to the list.
    EXPECT_EQ(next.accounts[0].startingBalance, 1234);
    const Journal back = withAccountArchived(next, "acct_b", false, kNow);
    // The fallback is true, so this passes only if false was really stored; an unset field would
    // fail.
    EXPECT_FALSE(back.accounts[1].archived.value_or(true));
}

struct RefusalCase {
    const char* name;
    const char* accountName;
    double balance;
    // Empty means that the values are accepted.
    std::optional<NewAccountRefusal> refusal;
};

class NewAccountCheck : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(NewAccountCheck, Refusal)
{
    NewAccountValues v;
    v.name = GetParam().accountName;
    v.startingBalance = GetParam().balance;
    EXPECT_EQ(newAccountRefusal(v), GetParam().refusal);
}

// NameFirst has both faults and must report the name. NaN compares false with everything and
// infinity is above 0, so testing for a balance of 0 or less would let both through.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewAccountCheck,
    ::testing::Values(RefusalCase{"Fine", "Apex", 50'000, std::nullopt},
                      RefusalCase{"BlankName", "   ", 50'000, NewAccountRefusal::NameRequired},
                      RefusalCase{"NameFirst", "", 0, NewAccountRefusal::NameRequired},
                      RefusalCase{"ZeroBalance", "Apex", 0, NewAccountRefusal::BalanceRequired},
                      RefusalCase{"NegativeBalance", "Apex", -5, NewAccountRefusal::BalanceRequired},
                      RefusalCase{"TextBalance", "Apex", std::nan(""), NewAccountRefusal::BalanceRequired},
                      RefusalCase{"InfiniteBalance", "Apex", INFINITY, NewAccountRefusal::BalanceRequired}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccountBook, NewAccountBecomesActive)
{
    Journal j = threeAccounts();
    j.account.startingBalance = 777; // the working copy is saved before the switch
    NewAccountValues v;
    v.name = "  Apex 50K (reset) ";
    v.accountType = AccountType::PropChallenge;
    v.startingBalance = 50'000;
    v.broker = "  ";
    v.currency = " usdt ";
    // The third argument names the account that the new one replaces, and it ends up archived.
    const Journal next = withNewAccount(j, v, std::string("acct_b"), kNow);
    ASSERT_EQ(next.accounts.size(), 4u);
    const Account& made = next.accounts.back();
    EXPECT_EQ(next.activeAccountId, *made.id);
    // The switch has to set the list entry, the active id and the working copy together.
    EXPECT_EQ(next.account, made);
    EXPECT_EQ(made.id->rfind("acct_", 0), 0u);
    EXPECT_EQ(made.name, "Apex 50K (reset)");
    // A blank broker is stored as absent, not as empty text.
    EXPECT_EQ(made.broker, std::nullopt);
    EXPECT_EQ(made.currency, "USDT");
    EXPECT_TRUE(made.setupComplete);
    EXPECT_EQ(made.archived, false);
    EXPECT_EQ(made.createdAt, "2026-03-04T16:00:00.000Z");
    EXPECT_EQ(made.challengeStartedAt, "2026-03-04T16:00:00.000Z");
    EXPECT_EQ(made.maxDailyLoss, std::nullopt);
    EXPECT_EQ(next.accounts[0].startingBalance, 777);
    EXPECT_TRUE(next.accounts[1].archived.value_or(false)); // the replaced challenge
    EXPECT_FALSE(next.accounts[0].archived.value_or(true));

    v.accountType = AccountType::Personal;
    v.currency = "";
    v.broker = " NinjaTrader ";
    // Starts again from j, where b is not archived. Nothing is replaced this time, so b must stay
    // that way, and a personal account gets no challenge start.
    const Journal personal = withNewAccount(j, v, std::nullopt, kNow);
    EXPECT_EQ(personal.account.challengeStartedAt, std::nullopt);
    EXPECT_EQ(personal.account.currency, "USD");
    EXPECT_EQ(personal.account.broker, "NinjaTrader");
    EXPECT_FALSE(personal.accounts[1].archived.value_or(true));
}

TEST(AccountBook, ResetChallengeName)
{
    // A "(reset ...)" at the end, in any case, is removed with the spaces before it, and then "
    // (reset)" is added, so repeated resets do not pile up. "(resets)" is another word and stays.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Apex 50K (reset 2)", "Apex 50K (reset)"},
        {"Apex 50K", "Apex 50K (reset)"},
        {"Apex 50K (reset)", "Apex 50K (reset)"},
        {"Apex 50K   (RESET)", "Apex 50K (reset)"},
        {"Apex 50K (Phase 2)", "Apex 50K (Phase 2) (reset)"},
        {"Apex (resets) (Reset #3)", "Apex (resets) (reset)"},
        {"Apex (resets)", "Apex (resets) (reset)"},
        {"", " (reset)"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(resetChallengeName(name), expected) << name;
    }
}

TEST(AccountBook, CurrentBalanceAndToast)
{
    Account a;
    a.startingBalance = 50'000;
    a.equityAdjustment = 1000;
    const std::vector<TradePtr> trades{closedTrade(250), closedTrade(-100),
                                       openTrade("2026-03-04T15:00:00.000Z")};
    // 50,000 + 1000 + 250 - 100 is 51,150; the open trade adds nothing.
    EXPECT_DOUBLE_EQ(accountCurrentBalance(a, trades, 0), 51'150);
    // The pending adjustment typed as -2500 shows before it is saved; unreadable text counts as 0.
    EXPECT_DOUBLE_EQ(accountCurrentBalance(a, trades, -2500), 48'650);
    EXPECT_DOUBLE_EQ(accountCurrentBalance(a, trades, std::nan("")), 51'150);
    EXPECT_EQ(switchedAccountToast(" Apex "), "Switched to Apex.");
    EXPECT_EQ(switchedAccountToast(""), "Switched to account.");
    EXPECT_EQ(editorNumber(" 12.5 "), 12.5);
    // Blank and unreadable text both give no value, so neither can be mistaken for a typed 0.
    EXPECT_EQ(editorNumber(""), std::nullopt);
    EXPECT_EQ(editorNumber("abc"), std::nullopt);
}

} // namespace
} // namespace qm
