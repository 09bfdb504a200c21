/*
 * Checks the label and value texts made for the active account, its prop-firm rules, the account
 * counts and the active plan. Each test takes a default account or a fresh journal, overrides the
 * fields it is about and looks up rows by label through valueOf, so the order of the rows is not
 * checked. Values that a test does not set, such as the plan limits, come from those defaults and
 * change with them.
 */
#include "engine/settings_summary.h"
#include "model/journal_ops.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Takes the first row whose label matches exactly. The marker for an absent row keeps a missing
// row apart from one with an empty value.
std::string valueOf(const std::vector<SummaryRow>& rows, const std::string& label)
{
    for (const SummaryRow& row : rows) {
        if (row.label == label) {
            return row.value;
        }
    }
    return "<missing>";
}

TEST(SettingsSummary, APersonalAccountGetsTheSentenceWithTheTypeNameAsItIs)
{
    Account account = defaultAccount();
    // A name made only of blanks counts as no name, so the caption falls back to "Active Account".
    account.name = "  ";
    const PropSummary summary = propSummary(account);
    EXPECT_EQ(summary.caption, "Prop Tracking - Active Account");
    EXPECT_TRUE(summary.rows.empty());
    EXPECT_EQ(summary.sentence,
              "The active account is a Personal Account account. Create or switch to a Prop Challenge or Funded account "
              "to track entered prop-firm rules - profit target, drawdown, consistency, and trading days.");
}

TEST(SettingsSummary, PropRulesWithTheirUnitsAndZeroAsNotSet)
{
    Account a = defaultAccount();
    a.name = " Apex 50K ";
    a.accountType = AccountType::PropChallenge;
    a.profitTarget = 3000;
    a.maxDailyLoss = 2;
    // The unit picks the format: 2 with Percent reads "2%", while the total loss of 2000 further
    // down, with no unit set here, reads "2000 USD".
    a.maxDailyLossUnit = LossUnit::Percent;
    a.maxTotalLoss = 0; // a stored 0 is not set
    a.trailingDrawdown = 2500;
    a.drawdownType = DrawdownType::EndOfDayTrailing;
    a.consistencyRulePct = 30;
    a.minTradingDays = 5;
    a.newsTradingAllowed = true;
    const PropSummary s = propSummary(a);
    EXPECT_EQ(s.caption, "Prop Tracking - Apex 50K");
    EXPECT_TRUE(s.sentence.empty());
    EXPECT_EQ(valueOf(s.rows, "Account Type"), "Prop Challenge");
    EXPECT_EQ(valueOf(s.rows, "Challenge Start"), "Not set");
    EXPECT_EQ(valueOf(s.rows, "Profit Target"), "$3,000.00");
    EXPECT_EQ(valueOf(s.rows, "Max Daily Loss"), "2%");
    EXPECT_EQ(valueOf(s.rows, "Max Total Loss"), "Not set");
    // The two escaped bytes are the UTF-8 middle dot. The space after them also ends the hex
    // escape, which would otherwise take in the E of EOD.
    EXPECT_EQ(valueOf(s.rows, "Trailing Drawdown"), "$2,500.00 \xC2\xB7 EOD Trailing");
    EXPECT_EQ(valueOf(s.rows, "Consistency Rule"), "30%");
    EXPECT_EQ(valueOf(s.rows, "Min Trading Days"), "5");
    EXPECT_EQ(valueOf(s.rows, "Max Contracts / Lots"), "Not set");
    EXPECT_EQ(valueOf(s.rows, "News Trading"), "Allowed");

    a.accountType = AccountType::Funded;
    a.maxTotalLoss = 2000;
    // Without an amount the row does not turn into "Not set"; it shows the drawdown type alone,
    // with no separator.
    a.trailingDrawdown.reset();
    const PropSummary funded = propSummary(a);
    EXPECT_EQ(valueOf(funded.rows, "Max Total Loss"), "2000 USD");
    EXPECT_EQ(valueOf(funded.rows, "Trailing Drawdown"), "EOD Trailing");
}

TEST(SettingsSummary, AccountAndPlanRows)
{
    Journal j = freshJournal(*parseIso("2026-01-01T00:00:00.000Z"));
    // The blank name falls back to "Main Trading Account" here, not to the caption's "Active
    // Account".
    j.account.name = " ";
    j.account.broker = "  ";
    j.account.startingBalance = 50000;
    const std::vector<SummaryRow> rows = activeAccountRows(j.account);
    EXPECT_EQ(valueOf(rows, "Name"), "Main Trading Account");
    EXPECT_EQ(valueOf(rows, "Type"), "Personal Account");
    EXPECT_EQ(valueOf(rows, "Broker / Platform"), "Not set");
    EXPECT_EQ(valueOf(rows, "Starting Balance"), "$50,000.00");
    EXPECT_EQ(valueOf(rows, "Currency"), "USD");

    // The copy gets its own id and joins the accounts list, so the counts see one account of each
    // state.
    Account archived = j.accounts.front();
    archived.id = "acct_old";
    archived.archived = true;
    j.accounts.push_back(archived);
    EXPECT_EQ(accountCounts(j).active, 1);
    EXPECT_EQ(accountCounts(j).archived, 1);

    // A null plan is valid input and gives no rows.
    EXPECT_TRUE(activePlanRows(nullptr).empty());
    const std::vector<SummaryRow> plan = activePlanRows(&j.plans.front());
    EXPECT_EQ(valueOf(plan, "Plan"), "My Quellmark Plan");
    EXPECT_EQ(valueOf(plan, "Max Risk Per Trade"), "1%");
    EXPECT_EQ(valueOf(plan, "Daily Loss Limit"), "3%");
    EXPECT_EQ(valueOf(plan, "Minimum R:R"), "2");
    EXPECT_EQ(valueOf(plan, "Max Trades / Day"), "3");
    EXPECT_EQ(valueOf(plan, "Approved Setups"), "2");
    EXPECT_EQ(valueOf(plan, "Allowed Sessions"), "1");
}

} // namespace
} // namespace qm
