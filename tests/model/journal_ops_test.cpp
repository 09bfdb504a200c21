/*
 * Checks what loading adds to or repairs in a journal, and the functions that work on a loaded
 * one. Most tests pass a small JSON document through load and look at the accounts, trades, plans
 * and playbooks that result. A recurring rule is that account is a working copy of the entry in
 * accounts named by activeAccountId: loading brings the two into line, and syncActiveAccount
 * copies later edits back. The time is fixed, so creation times can be compared as text.
 */
#include "model/ids.h"
#include "model/journal_ops.h"
#include "model/json_codec.h"

#include <gtest/gtest.h>

#include <regex>

namespace qm {
namespace {

const Instant kNow = *parseIso("2026-12-15T10:00:00.000Z");

// A failed decode is reported but does not stop the test, since ASSERT cannot be used in a
// function that returns a value; the caller then gets an empty journal. preMigration is
// overwritten on each call, also with no value, so one variable can serve several loads.
Journal load(const std::string& text, std::optional<Journal>* preMigration = nullptr)
{
    DecodedJournal d = decodeJournal(text, kNow);
    EXPECT_TRUE(d.journal) << d.error;
    if (preMigration) {
        *preMigration = d.preMigration;
    }
    return d.journal ? *d.journal : Journal{};
}

TEST(JournalModel, IdsArePrefixedVersion4Uuids)
{
    // The fixed 4 is the UUID version, and the 8, 9, a or b that opens the fourth group holds the
    // variant bits.
    const std::regex shape("trade_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string id = newId("trade");
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    EXPECT_NE(newId("trade"), id);
}

TEST(JournalModel, FreshJournalHasOneAccountOnePlanAndNoOptionalLists)
{
    const Journal j = freshJournal(kNow);
    ASSERT_EQ(j.accounts.size(), 1u);
    EXPECT_EQ(j.activeAccountId, *j.accounts[0].id);
    // The working copy has no id in a fresh journal; it gets that of the first account on loading,
    // as checked at the end.
    EXPECT_FALSE(j.account.id.has_value());
    EXPECT_EQ(j.accounts[0].createdAt, "2026-12-15T10:00:00.000Z");
    ASSERT_EQ(j.plans.size(), 1u);
    EXPECT_EQ(j.plans[0].allowedSetups, (std::vector<std::string>{"Liquidity Sweep", "Breakout Retest"}));
    EXPECT_FALSE(j.playbooks.has_value());

    // Loaded again, the default plan's setups become two active playbooks.
    const Journal loaded = load(encodeJournal(j, JsonStyle::Compact));
    ASSERT_TRUE(loaded.playbooks);
    ASSERT_EQ(loaded.playbooks->size(), 2u);
    EXPECT_EQ((*loaded.playbooks)[0].name, "Liquidity Sweep");
    EXPECT_EQ((*loaded.playbooks)[0].status, "active");
    EXPECT_EQ(loaded.account.id, loaded.accounts[0].id);
}

TEST(JournalModel, UnknownActiveIdFallsBackToFirstAccountAndOrphanTradesGoToFirstAccount)
{
    const Journal j = load(R"({"version":3,"plans":[{}],"activeAccountId":"acct_gone",
        "account":{"name":"Working"},
        "accounts":[{"id":"acct_a","name":"A"},{"id":"acct_b","name":"B"}],
        "trades":[{"id":"t1"},{"id":"t2","accountId":"acct_b"}]})");
    EXPECT_EQ(j.activeAccountId, "acct_a");
    // The working copy wins over the list: once acct_a has become active, its name A is replaced
    // by Working.
    EXPECT_EQ(j.accounts[0].name, "Working");
    EXPECT_EQ(j.account.id, "acct_a");
    EXPECT_EQ(j.trades[0]->accountId, "acct_a");
    EXPECT_EQ(j.trades[1]->accountId, "acct_b");

    const Journal k = load(R"({"version":3,"plans":[{}],"activeAccountId":"acct_b",
        "accounts":[{"id":"acct_a","name":"A"},{"id":"acct_b","name":"B","archived":true}],
        "account":{"name":"B2"},"trades":[{"id":"t1"}]})");
    EXPECT_EQ(k.trades[0]->accountId, "acct_a") << "orphans go to the first account, not the active one";
    EXPECT_EQ(k.accounts[1].name, "B2");
    // The working copy says nothing about archived, so the flag in the list must survive the
    // merge.
    EXPECT_EQ(k.accounts[1].archived, true);
}

TEST(JournalModel, SingleAccountLayoutIsMigratedAndKeptAsideOnlyWhenItHoldsData)
{
    std::optional<Journal> before;
    const Journal j = load(R"({"version":3,"plans":[{}],"account":{"name":"Old","setupComplete":false},
        "trades":[{"id":"t1"}]})", &before);
    ASSERT_EQ(j.accounts.size(), 1u);
    EXPECT_EQ(j.accounts[0].name, "Old");
    EXPECT_EQ(j.trades[0]->accountId, j.accounts[0].id);
    EXPECT_EQ(j.activeAccountId, *j.accounts[0].id);
    ASSERT_TRUE(before.has_value());
    // The copy kept aside shows the state before migration: no account list, and a trade without
    // an account.
    EXPECT_TRUE(before->accounts.empty());
    EXPECT_FALSE(before->trades[0]->accountId.has_value());

    // Either sign of use is enough to keep a copy. Above it was a trade with setupComplete false;
    // here there is neither, and next setupComplete is true without trades.
    load(R"({"version":3,"plans":[{}],"trades":[]})", &before);
    EXPECT_FALSE(before.has_value());
    load(R"({"version":3,"plans":[{}],"trades":[],"account":{"setupComplete":true}})", &before);
    EXPECT_TRUE(before.has_value());
}

TEST(JournalModel, PlaybooksAreBuiltOnlyWhenAbsent)
{
    // An empty list counts as present, so it stays empty even though the plan has a setup.
    EXPECT_TRUE(load(R"({"version":3,"trades":[],"plans":[{"allowedSetups":["A"]}],"playbooks":[]})").playbooks->empty());
    const Journal j = load(R"({"version":3,"trades":[],"plans":[
        {"allowedSetups":[" Breakout ","breakout","",  "Sweep"]},{"allowedSetups":["Breakout","New"]}]})");
    std::vector<std::string> names;
    for (const Playbook& pb : *j.playbooks) {
        names.push_back(pb.name);
        EXPECT_TRUE(pb.minimumRR == std::nullopt);
        EXPECT_EQ(pb.createdAt, "2026-12-15T10:00:00.000Z");
    }
    // Names are trimmed, empty ones dropped and repeats skipped across all plans, with case
    // respected: " Breakout " becomes the first entry, breakout is a second one, and the Breakout
    // of the second plan adds nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"Breakout", "breakout", "Sweep", "New"}));
}

TEST(JournalModel, SettingsKeepUnknownKeysAndTakeDefaultsForMissingOnes)
{
    const Journal j = load(R"({"version":3,"trades":[],"plans":[{}],"settings":{"riskMode":"GUIDED","x":1}})");
    EXPECT_EQ(j.settings.themeMode, ThemeMode::Dark);
    EXPECT_EQ(j.settings.riskMode, RiskMode::Guided);
    const std::string text = encodeSettings(j.settings);
    EXPECT_NE(text.find(R"("themeMode":"DARK")"), std::string::npos);
    EXPECT_NE(text.find(R"("x":1)"), std::string::npos);
}

TEST(JournalModel, LoadingTwiceDiffersOnlyInCreatedRecords)
{
    // Accounts, playbooks and ids are all given, so loading has no record to create and both
    // results must be fully equal.
    const std::string text = R"({"version":3,"trades":[{"id":"t1"}],"plans":[{"id":"p"}],
        "accounts":[{"id":"acct_a"}],"activeAccountId":"acct_a","playbooks":[]})";
    EXPECT_TRUE(load(text) == load(text));
}

TEST(JournalModel, ActiveAccountSyncCopiesTheWorkingAccountBack)
{
    Journal j = freshJournal(kNow);
    j.account.name = "Renamed";
    j.account.startingBalance = 25000;
    const Journal synced = syncActiveAccount(j, kNow);
    EXPECT_EQ(synced.accounts[0].name, "Renamed");
    EXPECT_EQ(synced.accounts[0].startingBalance, 25000);
    // Only the content is copied over; the entry keeps its own id and creation time.
    EXPECT_EQ(synced.accounts[0].id, j.accounts[0].id);
    EXPECT_EQ(synced.accounts[0].createdAt, j.accounts[0].createdAt);
    EXPECT_FALSE(synced.account.id.has_value()) << "the working copy itself is left as it is";

    Journal noMatch = j;
    noMatch.activeAccountId = "acct_missing";
    EXPECT_TRUE(syncActiveAccount(noMatch, kNow).accounts == j.accounts);
}

TEST(JournalModel, LookupsByAccount)
{
    Journal j = load(R"({"version":3,"plans":[{"id":"p1","isActive":false},{"id":"p2","isActive":true}],
        "account":{"name":" Funded "},"accounts":[{"id":"acct_a","name":"  "},{"id":"acct_b"}],"activeAccountId":"acct_b",
        "trades":[{"id":"t1","accountId":"acct_b"},{"id":"t2"}]})");
    EXPECT_EQ(tradesOfAccount(j, "acct_b").size(), 1u);
    // t2 names no account and is given to the first one on loading, so each account ends up with
    // one trade.
    EXPECT_EQ(tradesOfAccount(j, "acct_a").size(), 1u);
    EXPECT_EQ(activeAccountId(j), "acct_b");
    EXPECT_EQ(accountDisplayName(j, "acct_b"), "Funded");
    // A name of spaces only counts as missing and gives the default, while " Funded " is merely
    // trimmed.
    EXPECT_EQ(accountDisplayName(j, "acct_a"), "Main Trading Account");
    EXPECT_EQ(activePlan(j)->id, "p2");
    EXPECT_EQ(displayName(AccountType::PropChallenge), "Prop Challenge");
    EXPECT_EQ(accountTypeDisplayName("OTHER"), "Account");
    EXPECT_EQ(displayName(DrawdownType::StaticMaxLoss), "Fixed Drawdown");
}

} // namespace
} // namespace qm
