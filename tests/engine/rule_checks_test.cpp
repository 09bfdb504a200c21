/*
 * Checks the path from a trade and its plan to a verdict: the plan rules produce a list of checks,
 * and score, violation count and rule-breaking verdict are derived from that list. Most cases
 * start from one passing trade and change a single aspect, so a changed score can be traced to its
 * cause. The later tests cover the helpers around this path: the loss streak taken from earlier
 * trades, playbook lookup and setup fit, the discipline presets, and the tolerances of the gate
 * for new trades.
 */
#include "engine/rule_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qm {
namespace {

// Half an hour after the clean trade opens. It is passed in as the build time of the checks, so
// their createdAt can be compared as exact text.
const Instant kNow = *parseIso("2025-03-04T15:00:00.000Z");

// A trade that passes every rule of the default plan.
Trade cleanTrade()
{
    // Risk of 1% and a planned R:R of 2 sit exactly on the default plan's limits, so the passing
    // cases also prove that both limits are inclusive.
    Trade t;
    t.id = "trade_a";
    t.stopLoss = 95;
    t.takeProfit = 110;
    t.plannedRiskPct = 1;
    t.plannedRR = 2;
    t.session = "NEW_YORK_AM";
    t.setup = "Liquidity Sweep";
    t.openedAt = "2025-03-04T14:30:00.000Z";
    return t;
}

// Gives the first check with that name, or null when the rule produced none. The pointer refers
// into the vector passed in, so that vector must outlive it.
const RuleCheck* find(const std::vector<RuleCheck>& checks, std::string_view rule)
{
    for (const auto& c : checks) {
        if (c.ruleName == rule) {
            return &c;
        }
    }
    return nullptr;
}

// One change to the clean trade or the default plan, and what a single rule should then report.
// With present false, the fields passed, severity and message are not compared, but score still
// is, because it covers the whole list of checks and not just the named rule.
struct CheckCase {
    const char* name;
    std::function<void(Trade&, Plan&)> change;
    std::string_view rule;
    bool present;
    bool passed;
    Severity severity;
    std::string message;
    int score;
};

class PlanRuleChecks : public testing::TestWithParam<CheckCase>
{
};

TEST_P(PlanRuleChecks, CheckMessageAndScore)
{
    const auto& c = GetParam();
    Trade trade = cleanTrade();
    Plan plan;
    // The change must come before the checks are built, since they are a snapshot of the trade and
    // plan at that point.
    c.change(trade, plan);
    // The list of earlier trades is empty, so the loss streak is 0 in these cases.
    const auto checks = runPlanRuleChecks(&plan, trade, {}, kNow);
    const RuleCheck* check = find(checks, c.rule);
    // Absence is a result of its own: a rule that lacks its input gives no check at all, rather
    // than a failed one. The assertion also stops the test when presence is not as expected.
    ASSERT_EQ(check != nullptr, c.present);
    if (check != nullptr) {
        EXPECT_EQ(check->passed, c.passed);
        EXPECT_EQ(check->severity, c.severity);
        EXPECT_EQ(check->message, c.message);
    }
    EXPECT_EQ(disciplineScore(checks), c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRuleChecks,
    testing::Values(
        CheckCase{"riskAtLimit", [](Trade&, Plan&) {}, kRuleMaxRisk, true, true, Severity::Low,
                  "Risk was within your 1% limit.", 100},
        CheckCase{"riskAboveLimit", [](Trade& t, Plan&) { t.plannedRiskPct = 1.01; }, kRuleMaxRisk, true,
                  false, Severity::Critical, "This trade risked 1.01%, above your 1% max risk rule.", 75},
        CheckCase{"halfPercentPlan",
                  [](Trade& t, Plan& p) {
                      // The limit is printed without padding, as 0.5 and not 0.50, and 0.125 lies
                      // below it.
                      p.maxRiskPerTradePct = 0.5;
                      t.plannedRiskPct = 0.125;
                  },
                  kRuleMaxRisk, true, true, Severity::Low, "Risk was within your 0.5% limit.", 100},
        CheckCase{"percentWrittenLikeToFixed",
                  [](Trade& t, Plan& p) {
                      // A double holds 0.125 exactly, so two decimals are a true tie. The message
                      // must round it up to 0.13, where a formatter that rounds ties to even would
                      // print 0.12.
                      p.maxRiskPerTradePct = 0.1;
                      t.plannedRiskPct = 0.125;
                  },
                  kRuleMaxRisk, true, false, Severity::Critical,
                  "This trade risked 0.13%, above your 0.1% max risk rule.", 75},
        CheckCase{"noRiskPercentNoCheck", [](Trade& t, Plan&) { t.plannedRiskPct.reset(); }, kRuleMaxRisk,
                  false, false, Severity::Low, "", 100},
        CheckCase{"rrMet", [](Trade&, Plan&) {}, kRuleMinimumRR, true, true, Severity::Low,
                  "Planned R:R met your 2:1 minimum.", 100},
        CheckCase{"noTarget",
                  [](Trade& t, Plan&) {
                      // A trade without a target has no planned reward, so the two fields are
                      // changed together. The R:R and take-profit rules both fail, and the pair
                      // costs 30 points, which gives 70.
                      t.takeProfit.reset();
                      t.plannedRR = 0;
                  },
                  kRuleMinimumRR, true, false, Severity::High,
                  "This trade had a planned R:R of 0.00, below your required 2:1 minimum.", 70},
        CheckCase{"noTargetTakeProfitWarns",
                  [](Trade& t, Plan&) {
                      // The same trade as in the case before, seen through the other failing rule.
                      // The score is again 70 because it does not depend on which check is looked
                      // up.
                      t.takeProfit.reset();
                      t.plannedRR = 0;
                  },
                  kRuleTakeProfit, true, false, Severity::Medium,
                  "This trade is missing a take-profit target.", 70},
        CheckCase{"noStop",
                  [](Trade& t, Plan&) {
                      // Without a stop there is no risk percent either, so the max risk check
                      // drops out instead of failing. The missing stop and the R:R of 0 together
                      // cost 30.
                      t.stopLoss.reset();
                      t.plannedRiskPct.reset();
                      t.plannedRR = 0;
                  },
                  kRuleStopLoss, true, false, Severity::High, "This trade is missing a stop loss.", 70},
        CheckCase{"sessionAllowed", [](Trade&, Plan&) {}, kRuleAllowedSession, true, true, Severity::Low,
                  "Trade was taken during an allowed session.", 100},
        CheckCase{"sessionIsCaseSensitive", [](Trade& t, Plan&) { t.session = "new_york_am"; },
                  kRuleAllowedSession, true, false, Severity::High,
                  "Trade was taken during new_york_am, outside your allowed sessions.", 80},
        CheckCase{"noSessionNoCheck", [](Trade& t, Plan&) { t.session.clear(); }, kRuleAllowedSession, false,
                  false, Severity::Low, "", 100},
        CheckCase{"setupIgnoresCase", [](Trade& t, Plan&) { t.setup = "liquidity sweep"; }, kRuleAllowedSetup,
                  true, true, Severity::Low, "Setup matched your trading plan.", 100},
        CheckCase{"setupComparedUntrimmed", [](Trade& t, Plan&) { t.setup = "Liquidity Sweep "; },
                  kRuleAllowedSetup, true, false, Severity::High,
                  "\"Liquidity Sweep \" is not in your allowed setup list.", 80},
        CheckCase{"blankSetupNoCheck", [](Trade& t, Plan&) { t.setup = "   "; }, kRuleAllowedSetup, false,
                  false, Severity::Low, "", 100},
        CheckCase{"stopPresent", [](Trade&, Plan&) {}, kRuleStopLoss, true, true, Severity::Low,
                  "Trade has a stop loss.", 100},
        CheckCase{"targetPresent", [](Trade&, Plan&) {}, kRuleTakeProfit, true, true, Severity::Low,
                  "Trade has a take-profit target.", 100},
        CheckCase{"everythingFails",
                  [](Trade& t, Plan& p) {
                      // Replaces the clean trade outright, so the assignments below must follow it
                      // or they would be lost.
                      t = Trade{};
                      t.id = "x";
                      t.plannedRiskPct = 5;
                      t.session = "ASIA";
                      t.setup = "Scalp";
                      // A limit of 0 is reached by a streak of 0, so the rule fails even with no
                      // earlier trade. The risk, session, setup and streak failures cost 25 + 20 +
                      // 20 + 20 = 85 by the scores in this file, and the remaining failures bring
                      // the score down to 0.
                      p.maxConsecutiveLosses = 0;
                  },
                  kRuleConsecutiveLosses, true, false, Severity::High,
                  "You traded after 0 consecutive losses, violating your stop rule.", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanRuleChecks, EveryCheckCarriesAnIdTheTradeAndTheBuildTime)
{
    const Trade trade = cleanTrade();
    Plan plan;
    const auto checks = runPlanRuleChecks(&plan, trade, {}, kNow);
    // Must stop the test on a mismatch: the loop indexes order by the number of checks, and an
    // eighth check would read past its seven entries.
    ASSERT_EQ(checks.size(), 7u);
    const std::string_view order[] = {kRuleMaxRisk,      kRuleMinimumRR,         kRuleAllowedSession,
                                      kRuleAllowedSetup, kRuleConsecutiveLosses, kRuleStopLoss,
                                      kRuleTakeProfit};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].ruleName, order[i]);
        EXPECT_EQ(checks[i].id.rfind("check_", 0), 0u);
        // Six characters for the prefix and 36 for the generated part.
        EXPECT_EQ(checks[i].id.size(), 6u + 36u);
        EXPECT_EQ(checks[i].tradeId, "trade_a");
        EXPECT_EQ(checks[i].createdAt, "2025-03-04T15:00:00.000Z");
    }
    EXPECT_NE(checks[0].id, checks[1].id);
}

TEST(PlanRuleChecks, NoPlanGivesTheSingleTradingPlanCheck)
{
    Trade trade = cleanTrade();
    // The checks are stored on the trade because violationCount and isRuleBreaking take the trade,
    // not a list.
    trade.ruleChecks = runPlanRuleChecks(nullptr, trade, {}, kNow);
    ASSERT_EQ(trade.ruleChecks.size(), 1u);
    const RuleCheck& c = trade.ruleChecks[0];
    EXPECT_EQ(c.ruleName, "Trading Plan");
    EXPECT_FALSE(c.passed);
    EXPECT_EQ(c.severity, Severity::High);
    EXPECT_EQ(c.message, "No trading plan was attached to this trade.");
    // This failure is High like a disallowed session, yet it costs 5 points where the session
    // costs 20. The cost therefore does not follow from severity alone.
    EXPECT_EQ(disciplineScore(trade.ruleChecks), 95);
    EXPECT_EQ(violationCount(trade), 1);
    EXPECT_TRUE(isRuleBreaking(trade));
}

// An earlier trade with just the fields the streak cases vary. An empty pnl stands for a trade
// that is still open.
TradePtr past(std::string id, std::string openedAt, std::optional<double> pnl)
{
    auto t = std::make_shared<Trade>();
    t->id = std::move(id);
    t->openedAt = std::move(openedAt);
    t->pnl = pnl;
    return t;
}

struct StreakCase {
    const char* name;
    std::vector<TradePtr> preceding;
    int streak;
};

class LossStreak : public testing::TestWithParam<StreakCase>
{
};

TEST_P(LossStreak, CountsLossesRightBeforeTheTrade)
{
    // The clean trade supplies the two values the cases rely on: it opened at 14:30 UTC and its id
    // is trade_a.
    EXPECT_EQ(lossStreakBefore(cleanTrade(), GetParam().preceding), GetParam().streak);
}

// The streak is counted backwards from the newest earlier trade. In twoLossesInAnyListOrder that
// is d at 12:00, then b at 10:00, and the winner c of the day before ends the run at 2. In the
// last case each ignored trade is a gain, so counting trade_a at 13:00, for instance, would give
// 0. There l1 has an offset and means 11:00 UTC, and l2 with its bare date still counts, which
// makes 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LossStreak,
    testing::Values(
        StreakCase{"none", {}, 0},
        StreakCase{"twoLossesInAnyListOrder",
                   {past("b", "2025-03-04T10:00:00.000Z", -50), past("c", "2025-03-03T10:00:00.000Z", 20),
                    past("d", "2025-03-04T12:00:00.000Z", -10)},
                   2},
        StreakCase{"winnerAfterThreeLosses",
                   {past("w", "2025-03-04T13:00:00.000Z", 40), past("l1", "2025-03-04T12:00:00.000Z", -1),
                    past("l2", "2025-03-04T11:00:00.000Z", -1), past("l3", "2025-03-04T10:00:00.000Z", -1)},
                   0},
        StreakCase{"lastMillisecondBeforeCounts",
                   {past("l1", "2025-03-04T14:29:59.999Z", -1), past("same", "2025-03-04T14:30:00.000Z", -1)},
                   1},
        StreakCase{"openTradeEndsTheRun",
                   {past("l1", "2025-03-04T10:00:00.000Z", -1),
                    past("o", "2025-03-04T12:00:00.000Z", std::nullopt),
                    past("l2", "2025-03-04T11:00:00.000Z", -1)},
                   0},
        StreakCase{"breakEvenEndsTheRun",
                   {past("l1", "2025-03-04T13:00:00.000Z", -1), past("z", "2025-03-04T12:00:00.000Z", 0),
                    past("l2", "2025-03-04T11:00:00.000Z", -1)},
                   1},
        StreakCase{"laterSameTimeSelfAndUnreadableIgnored",
                   {past("later", "2025-03-04T16:00:00.000Z", 10),
                    past("same", "2025-03-04T14:30:00.000Z", 10),
                    past("trade_a", "2025-03-04T13:00:00.000Z", 10), past("bad", "yesterday", 10),
                    past("l1", "2025-03-04T12:00:00+01:00", -5), past("l2", "2025-03-04", -5)},
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlanRuleChecks, ThirdTradeAfterTwoLossesFailsTheStreakRule)
{
    // Two losses already reach the default plan's limit, so the trade that follows them is the one
    // that fails.
    const std::vector<TradePtr> preceding{past("l1", "2025-03-04T12:00:00.000Z", -1),
                                          past("l2", "2025-03-04T11:00:00.000Z", -1)};
    Trade trade = cleanTrade();
    Plan plan;
    trade.ruleChecks = runPlanRuleChecks(&plan, trade, preceding, kNow);
    const RuleCheck* c = find(trade.ruleChecks, kRuleConsecutiveLosses);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->passed);
    EXPECT_EQ(c->message, "You traded after 2 consecutive losses, violating your stop rule.");
    // Scored, but never a violation: the trade is rule-breaking only by the trader's own verdict.
    EXPECT_EQ(disciplineScore(trade.ruleChecks), 80);
    EXPECT_EQ(violationCount(trade), 0);
    // Seven checks were built, and the streak check is the one left out of the count.
    EXPECT_EQ(countedChecks(trade).size(), 6u);
    EXPECT_FALSE(isRuleBreaking(trade));
    trade.followedPlan = false;
    EXPECT_TRUE(isRuleBreaking(trade));
}

TEST(RuleCheckDerived, PresentationStatusAndScoreBands)
{
    const auto check = [](bool passed, Severity s) {
        RuleCheck c;
        c.passed = passed;
        c.severity = s;
        return checkStatus(c);
    };
    // A passed check is Pass whatever its severity; the severity separates Warn from Fail once a
    // check has failed.
    EXPECT_EQ(check(true, Severity::Critical), CheckStatus::Pass);
    EXPECT_EQ(check(false, Severity::Low), CheckStatus::Warn);
    EXPECT_EQ(check(false, Severity::Medium), CheckStatus::Warn);
    EXPECT_EQ(check(false, Severity::High), CheckStatus::Fail);
    EXPECT_EQ(check(false, Severity::Critical), CheckStatus::Fail);
    EXPECT_EQ(checkStatusBadge(CheckStatus::Warn), "Warn");

    // The lower bounds 80 and 60 belong to the better band. A score of 79.5 stays Fair, so it is
    // not rounded before the comparison, and a missing score has a band of its own rather than
    // counting as 0.
    const std::pair<std::optional<double>, std::string_view> bands[] = {
        {100, "Good"}, {80, "Good"}, {79.5, "Fair"},       {60, "Fair"},
        {59, "Poor"},  {0, "Poor"},  {std::nullopt, "N/A"}};
    for (const auto& [score, label] : bands) {
        EXPECT_EQ(disciplineScoreBand(score).label, label);
    }
    EXPECT_EQ(disciplineScoreBand(std::nullopt).colour, "#71717a");
}

Playbook playbook(std::string name, std::string status = "active")
{
    Playbook p;
    p.name = std::move(name);
    p.status = std::move(status);
    return p;
}

TEST(SetupFitting, FindPlaybookByTrimmedLowerCaseName)
{
    // The first book matches the name but is retired, so it must be skipped. The other two both
    // match once trimmed and lower-cased, and the earlier one wins even though the later one is
    // spelled more neatly.
    const std::vector<Playbook> books{playbook("Breakout", "retired"), playbook(" breakout "),
                                      playbook("Breakout")};
    // Comparing addresses shows that the result points into the given list and is not a copy, so
    // it is valid no longer than the list is.
    EXPECT_EQ(findPlaybook(books, "  BREAKOUT"), &books[1]);
    // A blank name finds nothing; it is not treated as a wildcard.
    EXPECT_EQ(findPlaybook(books, "   "), nullptr);
    EXPECT_EQ(findPlaybook(books, "Reversal"), nullptr);
}

struct FitCase {
    const char* name;
    std::string symbol, session, timeframe;
    std::optional<double> rr;
    std::vector<std::string> tags;
    SetupFit expected;
};

class SetupFitCases : public testing::TestWithParam<FitCase>
{
};

TEST_P(SetupFitCases, WarnsInOrder)
{
    Playbook p = playbook("Breakout");
    // The padded entry shows that the playbook's own values are normalised as well, not just the
    // trade's.
    p.allowedSymbols = {"NQ", " es "};
    p.preferredSessions = {"NEW_YORK_AM"};
    p.preferredTimeframes = {"5m"};
    p.minimumRR = 2;
    p.commonMistakes = {"Chasing"};
    const auto& c = GetParam();
    // The whole result is compared, so the warnings must match in wording, number and order.
    EXPECT_EQ(setupFit(&p, c.symbol, c.session, c.timeframe, c.rr, c.tags), c.expected);
}

// An R:R of 1.9999999999 is 0.0000000001 short of the minimum of 2 and raises no warning, while
// 1.5 does. In the last case "fomo" is not a listed mistake; " chasing " is what triggers the
// warning, after trimming and ignoring case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupFitCases,
    testing::Values(FitCase{"good", "es", "new_york_am", " 5M", 2, {}, {SetupFitStatus::Good, {}}},
                    FitCase{"emptyValuesNeverWarn", "", "", "", std::nullopt, {}, {SetupFitStatus::Good, {}}},
                    FitCase{"rrWithinTolerance", "NQ", "NEW_YORK_AM", "5m", 1.9999999999, {}, {SetupFitStatus::Good, {}}},
                    FitCase{"everything",
                            "CL",
                            "ASIA",
                            "1h",
                            1.5,
                            {"fomo", " chasing "},
                            {SetupFitStatus::NeedsReview,
                             {"Symbol outside your playbook list", "Session outside your preferred sessions",
                              "Timeframe outside your preferred timeframes",
                              "R:R below your playbook minimum", "Common mistake tagged for this setup"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetupFitting, NoPlaybookAndEmptyLists)
{
    EXPECT_EQ(setupFit(nullptr, "NQ", "", "", 1, {}), (SetupFit{SetupFitStatus::NoPlaybook, {}}));
    // An empty list places no restriction, so a symbol, session or timeframe that the playbook
    // does not mention still fits.
    const Playbook open = playbook("Any"); // empty lists and no minimum
    EXPECT_EQ(setupFit(&open, "CL", "ASIA", "1h", 0.5, std::vector<std::string>{"x"}),
              (SetupFit{SetupFitStatus::Good, {}}));
}

TEST(DisciplineMode, PresetsWriteAllSixSettings)
{
    using E = Enforcement;
    EXPECT_EQ(disciplinePreset(RiskMode::Flexible),
              (DisciplinePreset{E::Warn, E::Warn, E::Warn, false, false, false}));
    EXPECT_EQ(disciplinePreset(RiskMode::Guided),
              (DisciplinePreset{E::Warn, E::Warn, E::Warn, true, false, true}));
    EXPECT_EQ(disciplinePreset(RiskMode::Lock),
              (DisciplinePreset{E::Block, E::Block, E::Block, true, true, true}));
    // Custom has no values of its own and gets those of Flexible.
    EXPECT_EQ(disciplinePreset(RiskMode::Custom), disciplinePreset(RiskMode::Flexible));

    Settings s = applyDisciplinePreset(Settings{}, RiskMode::Lock);
    EXPECT_EQ(s.riskMode, RiskMode::Lock);
    EXPECT_EQ(s.dailyLossEnforcement, E::Block);
    EXPECT_TRUE(s.requireChecklistBeforeSave);
    // Applying Custom does not keep the Lock values: it overwrites them with the Flexible ones and
    // stores Flexible as the mode.
    s = applyDisciplinePreset(s, RiskMode::Custom);
    EXPECT_EQ(s.riskMode, RiskMode::Flexible);
    EXPECT_FALSE(s.requirePlanBreakReview);
    EXPECT_FALSE(s.showDisciplineConfirmations); // not part of a preset
}

TEST(LogTradeGate, RRRuleAndRiskBudget)
{
    Plan plan;
    plan.minRiskRewardRatio = 1.5;
    // The shortfall of 0.0000005 is forgiven and the one of 0.01 below is not, so the tolerance
    // lies between the two.
    EXPECT_TRUE(rrRulePasses(1.4999995, &plan));
    EXPECT_FALSE(rrRulePasses(1.49, &plan));
    EXPECT_FALSE(rrRulePasses(1.9, nullptr)); // 2 without a plan
    EXPECT_TRUE(rrRulePasses(2, nullptr));

    // The cap comes first and the trade's risk second. An excess of 0.004 is forgiven, but a full
    // 0.01 is refused.
    EXPECT_TRUE(riskBudgetPasses(100, 100.004));
    EXPECT_FALSE(riskBudgetPasses(100, 100.01));
    EXPECT_TRUE(riskBudgetPasses(0, 5000)); // no cap
    EXPECT_TRUE(riskBudgetPasses(100, 0));  // no risk figure
}

} // namespace
} // namespace qm
