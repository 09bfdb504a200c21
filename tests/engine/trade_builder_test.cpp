/*
 * Checks how buildTrade turns a loosely typed TradeInput into a finished Trade: cleaned fields,
 * sizing and result figures, the recorded contract multiplier, rule checks and score. The table
 * tests start from nqShort, apply one change and compare exact values, so the figures trace back
 * to that example. The closing and rebuilding tests send a built trade back through tradeInputFrom
 * and buildTrade at a later time, to see what survives and what is made afresh. The last tests
 * cover the choice of the active plan and the count of days to an expiry, which needs a pinned
 * time zone.
 */
#include "engine/rule_checks.h"
#include "engine/trade_builder.h"

#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

using test::at;

// Two different instants: a trade built at kLogged and rebuilt at kLater shows which times move
// and which stay.
const Instant kLogged = at("2025-03-04T14:30:00.000Z");
const Instant kLater = at("2025-03-05T09:15:00.000Z");

// Sets only an id and leaves the rest to Plan's defaults, so the scores and the seven rule checks
// expected below depend on those defaults.
Plan defaultPlan()
{
    Plan p;
    p.id = "plan_1";
    return p;
}

// The NQ short of the worked example, on the default plan.
TradeInput nqShort()
{
    // The stop lies 10 points above the entry and the target 30 points below. With 2 contracts at
    // 20 a point that is 40 units, so the risk is 10 x 40 = 400 and the reward 30 x 40 = 1200. A
    // changed value here shifts the figures expected in the tests below.
    TradeInput in;
    in.symbol = "NQ";
    in.instrumentProfile = "FUTURES";
    in.positionMode = "CONTRACT";
    in.direction = "SHORT";
    in.entryPrice = 18000;
    in.stopLoss = 18010;
    in.takeProfit = 17970;
    in.positionInput = 2;
    in.accountSize = 50000;
    in.riskPercent = 1;
    in.session = "NEW_YORK_AM";
    in.setup = "Liquidity Sweep";
    in.accountId = "acct_1";
    return in;
}

// Shortens buildTrade for tests without earlier trades: the preceding list is passed empty, and
// leaving out the plan builds the trade on none. The time defaults to kLogged, so the time fields
// can be compared as exact text.
Trade build(const TradeInput& in, const Plan* plan = nullptr,
            std::span<const InstrumentAssumption> assumptions = {}, Instant now = kLogged)
{
    return buildTrade(in, plan, {}, assumptions, now);
}

// One row of the field table: change edits a new nqShort, and verify looks at the trade built from
// it. The name becomes part of the test name, so GoogleTest needs it unique and made of letters,
// digits or underscores.
struct FieldCase {
    const char* name;
    std::function<void(TradeInput&)> change;
    std::function<void(const Trade&)> verify;
};

class BuildTradeFields : public testing::TestWithParam<FieldCase>
{
};

TEST_P(BuildTradeFields, FollowTheFieldRules)
{
    // The input is made anew for each row, so one row's edit cannot leak into the next.
    TradeInput in = nqShort();
    GetParam().change(in);
    const Plan plan = defaultPlan();
    GetParam().verify(build(in, &plan));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildTradeFields,
    testing::Values(FieldCase{"emptyInputDefaults", [](TradeInput& in) { in = TradeInput{}; },
                              [](const Trade& t) {
                                  // This row wipes the example, so apart from the plan id the
                                  // values come from defaults. The id is the six characters of the
                                  // prefix followed by 36 more.
                                  EXPECT_EQ(t.id.rfind("trade_", 0), 0u);
                                  EXPECT_EQ(t.id.size(), 6u + 36u);
                                  EXPECT_EQ(t.tradingPlanId, "plan_1");
                                  EXPECT_EQ(t.symbol, "NQ");
                                  EXPECT_EQ(t.instrumentProfile, InstrumentProfile::Futures);
                                  EXPECT_EQ(t.positionMode, PositionMode::Contract);
                                  EXPECT_EQ(t.direction, Direction::Long);
                                  EXPECT_EQ(t.entryPrice, 0);
                                  EXPECT_EQ(t.leverage, 1);
                                  EXPECT_EQ(t.leverageCap, 100);
                                  // The input gives no opening time, so the build time kLogged
                                  // fills it, and the created and updated times match.
                                  EXPECT_EQ(t.openedAt, "2025-03-04T14:30:00.000Z");
                                  EXPECT_EQ(t.createdAt, t.openedAt);
                                  EXPECT_EQ(t.updatedAt, t.openedAt);
                                  // Optional fields must be absent rather than zero or empty. The
                                  // mistake tags are a plain list, so they are present but empty.
                                  EXPECT_FALSE(t.closedAt || t.accountId || t.fees || t.setups ||
                                               t.checklist);
                                  EXPECT_TRUE(t.mistakeTags.empty());
                                  EXPECT_FALSE(t.isNewsTrade || t.manualViolation);
                              }},
                    FieldCase{"numericTextIsRead",
                              [](TradeInput& in) {
                                  in.entryPrice = "18000";
                                  in.stopLoss = " 18010 ";
                                  in.takeProfit = "abc";
                                  in.positionInput = "2";
                              },
                              [](const Trade& t) {
                                  // The figure needs entry, stop and size all read from text:
                                  // (18010 - 18000) x 2 x 20 = 400. The blanks around the stop do
                                  // no harm, and text that is not a number leaves the target
                                  // absent.
                                  EXPECT_EQ(t.plannedRisk, 400);
                                  EXPECT_EQ(t.takeProfit, std::nullopt);
                              }},
                    FieldCase{"zeroPricesAreNull",
                              [](TradeInput& in) {
                                  in.stopLoss = 0;
                                  in.takeProfit = "0";
                                  in.exitPrice = 0;
                                  in.confidenceScore = 0;
                                  in.accountSize = nullptr;
                              },
                              [](const Trade& t) {
                                  // Zero counts as not given for these fields, whether it arrives
                                  // as a number or as text. With neither a stop nor an account
                                  // size there is no risk percentage to work out, so that is
                                  // absent too and not 0.
                                  EXPECT_FALSE(t.stopLoss || t.takeProfit || t.exitPrice ||
                                               t.confidenceScore || t.accountSize);
                                  EXPECT_EQ(t.plannedRiskPct, std::nullopt);
                              }},
                    FieldCase{"leverageClamps",
                              [](TradeInput& in) {
                                  in.leverage = 500;
                                  in.leverageCap = 0;
                              },
                              [](const Trade& t) {
                                  // Leverage is held to at most 200 and the cap to at least 1. The
                                  // cap of 1 does not pull the leverage down: it is stored beside
                                  // it, and the margin is still worked out with 200.
                                  EXPECT_EQ(t.leverage, 200);
                                  EXPECT_EQ(t.leverageCap, 1);
                                  EXPECT_EQ(t.marginRequired, 3600); // 720000 / 200
                              }},
                    FieldCase{"symbolUpperCasedAndDefaulted",
                              [](TradeInput& in) {
                                  in.symbol = "mnq";
                                  in.direction = "sideways";
                              },
                              [](const Trade& t) {
                                  // The multiplier of 2 shows that a lower-case symbol still finds
                                  // its contract. A direction word that is not known gives Short,
                                  // while the untouched input of the first row gives Long.
                                  EXPECT_EQ(t.symbol, "MNQ");
                                  EXPECT_EQ(t.direction, Direction::Short);
                                  EXPECT_EQ(t.contractMultiplierUsed, 2);
                              }},
                    FieldCase{"feesAndAccountOnlyWhenMeaningful",
                              [](TradeInput& in) {
                                  // A fee of 0 and an empty account id count as not given, so the
                                  // trade stores neither.
                                  in.fees = 0;
                                  in.accountId = "";
                              },
                              [](const Trade& t) { EXPECT_FALSE(t.fees || t.accountId); }},
                    FieldCase{"optionDetails",
                              [](TradeInput& in) {
                                  in.instrumentProfile = "OPTION";
                                  in.optionType = "call";
                                  in.optionStrike = 0;
                                  in.optionPremium = "2.5";
                                  in.optionContracts = 3;
                                  in.optionExpiry = "2025-03-21";
                                  in.optionNotes = "   ";
                              },
                              [](const Trade& t) {
                                  // The lower-case type is not accepted, a strike of 0 counts as
                                  // missing, and notes made of blanks are dropped.
                                  EXPECT_FALSE(t.optionType || t.optionStrike || t.optionNotes);
                                  EXPECT_EQ(t.optionPremium, 2.5);
                                  EXPECT_EQ(t.optionContracts, 3);
                                  EXPECT_EQ(t.optionExpiry, "2025-03-21");
                                  // The profile decides here: the symbol is still NQ, whose
                                  // futures multiplier is 20, yet an option takes 100.
                                  EXPECT_EQ(t.contractMultiplierUsed, 100);
                              }},
                    FieldCase{"listsCleaned",
                              [](TradeInput& in) {
                                  in.setups = std::vector<Loose>{" Breakout ", "", 5, nullptr};
                                  in.mistakeTags = std::vector<Loose>{"FOMO"};
                                  in.setupFitWarnings = std::vector<Loose>{};
                                  in.setupChecklist = std::vector<SetupChecklistEntry>{};
                                  in.setupFitStatus = "needs_review";
                              },
                              [](const Trade& t) {
                                  // Texts are trimmed, empty and null entries are dropped, and the
                                  // number 5 is kept as text.
                                  EXPECT_EQ(t.setups, (std::vector<std::string>{"Breakout", "5"}));
                                  EXPECT_EQ(t.mistakeTags, std::vector<std::string>{"FOMO"});
                                  // An empty list given for these two is stored as absent, so a
                                  // reader need not tell empty from missing.
                                  EXPECT_FALSE(t.setupFitWarnings || t.setupChecklist);
                                  EXPECT_EQ(t.setupFitStatus, "needs_review");
                              }},
                    FieldCase{"blankSetupsAbsent",
                              [](TradeInput& in) { in.setups = std::vector<Loose>{"  "}; },
                              [](const Trade& t) { EXPECT_FALSE(t.setups); }},
                    FieldCase{"flagsReadLoosely",
                              [](TradeInput& in) {
                                  in.isNewsTrade = "false";
                                  in.manualViolation = 1;
                              },
                              [](const Trade& t) {
                                  // The text "false" reads as false although it is not empty, and
                                  // the number 1 reads as true.
                                  EXPECT_FALSE(t.isNewsTrade);
                                  EXPECT_TRUE(t.manualViolation);
                              }},
                    FieldCase{"scoreSeventyFiveIsNotFollowed",
                              [](TradeInput& in) { in.accountSize = 10000; }, // risk 4 % > 1 %: -25
                              [](const Trade& t) {
                                  // Together with the next row this fixes the pass mark: above 75
                                  // and no higher than 80.
                                  EXPECT_EQ(t.disciplineScore, 75);
                                  EXPECT_FALSE(t.followedPlan);
                              }},
                    FieldCase{"scoreEightyIsFollowed", [](TradeInput& in) { in.session = "ASIA"; },
                              [](const Trade& t) {
                                  // The session is the only change, and it costs 20 points: 100 -
                                  // 20 = 80.
                                  EXPECT_EQ(t.disciplineScore, 80);
                                  EXPECT_TRUE(t.followedPlan);
                              }},
                    FieldCase{"tradersOwnAnswerWins",
                              [](TradeInput& in) {
                                  in.accountSize = 10000;
                                  // The account size alone would give a score of 75 and so false,
                                  // but the trader's own true overrules it. Text is not taken as
                                  // an answer: in the next row "false" is ignored and the score
                                  // decides.
                                  in.followedPlan = true;
                              },
                              [](const Trade& t) { EXPECT_TRUE(t.followedPlan); }},
                    FieldCase{"textFollowedPlanIsNoAnswer", [](TradeInput& in) { in.followedPlan = "false"; },
                              [](const Trade& t) { EXPECT_TRUE(t.followedPlan); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildTrade, WorkedExampleFigures)
{
    TradeInput in = nqShort();
    // The exit is 5 points in the short's favour: 5 x 40 = 200, half the planned 400, so R is 0.5.
    // The planned ratio is 1200 / 400 = 3, and the risk is 400 / 50000 = 0.8 percent of the
    // account.
    in.exitPrice = 17995;
    const Plan plan = defaultPlan();
    const Trade t = build(in, &plan);
    EXPECT_EQ(t.calculatedUnits, 40);
    EXPECT_EQ(t.notionalValue, 720000);
    EXPECT_EQ(t.plannedRisk, 400);
    EXPECT_EQ(t.plannedReward, 1200);
    EXPECT_EQ(t.plannedRR, 3);
    EXPECT_EQ(t.pnl, 200);
    EXPECT_EQ(t.rMultiple, 0.5);
    EXPECT_EQ(t.plannedRiskPct, 0.8);
    EXPECT_EQ(t.contractMultiplierUsed, 20);
    EXPECT_EQ(t.contractMultiplierSource, "built_in");
    EXPECT_EQ(t.contractAssumptionLabel, "20 per point - built-in NQ assumption");
    EXPECT_EQ(t.ruleChecks.size(), 7u);
    // Nothing is deducted here, so 100 is the base from which the lower scores in the other tests
    // are counted.
    EXPECT_EQ(t.disciplineScore, 100);
}

// One row of the multiplier table: an edit to nqShort and the three fields expected on the trade.
// An empty optional means the field must be absent, not 0 or blank.
struct SnapshotCase {
    const char* name;
    std::function<void(TradeInput&)> change;
    std::optional<double> multiplier;
    std::optional<std::string> source;
    std::optional<std::string> label;
};

class MultiplierSnapshot : public testing::TestWithParam<SnapshotCase>
{
};

TEST_P(MultiplierSnapshot, IsRecordedWhenItSaysSomething)
{
    TradeInput in = nqShort();
    GetParam().change(in);
    // Built without assumptions, so the multiplier can come only from the built-in values, the
    // fallback or the fields the input already carries.
    const Trade t = build(in);
    EXPECT_EQ(t.contractMultiplierUsed, GetParam().multiplier);
    EXPECT_EQ(t.contractMultiplierSource, GetParam().source);
    EXPECT_EQ(t.contractAssumptionLabel, GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultiplierSnapshot,
    testing::Values(SnapshotCase{"stockUnits",
                                 [](TradeInput& in) {
                                     // A stock counted in units uses no contract multiplier, so
                                     // nothing is recorded, not even a 1.
                                     in.symbol = "AAPL";
                                     in.instrumentProfile = "STOCK";
                                     in.positionMode = "UNIT";
                                 },
                                 std::nullopt, std::nullopt, std::nullopt},
                    SnapshotCase{"capitalBasedFutures", [](TradeInput& in) { in.positionMode = "USD"; },
                                 std::nullopt, std::nullopt, std::nullopt},
                    SnapshotCase{"futuresOutsideTable", [](TradeInput& in) { in.symbol = "FDAX"; }, 1,
                                 "fallback", "Using fallback x1 multiplier"},
                    SnapshotCase{"frozenCopied",
                                 [](TradeInput& in) {
                                     // An input that already carries a multiplier keeps it: 25 is
                                     // read from text and wins over the built-in 20 for NQ, and
                                     // the label is copied word for word. The source word is not a
                                     // known one, so it is dropped.
                                     in.contractMultiplierUsed = "25";
                                     in.contractMultiplierSource = "unknown";
                                     in.contractAssumptionLabel = "25 per tick - user-entered NQ assumption";
                                 },
                                 25, std::nullopt, "25 per tick - user-entered NQ assumption"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildTrade, ClosingKeepsIdentityAndTheFrozenMultiplier)
{
    const Plan plan = defaultPlan();
    const Trade open = build(nqShort(), &plan);
    EXPECT_TRUE(open.isOpen());
    // Without an exit price there is no result yet, and both figures are absent rather than 0.
    EXPECT_FALSE(open.pnl || open.rMultiple);

    // The trader has since entered an assumption of 25 for NQ: the trade still computes with 20.
    InstrumentAssumption nq25;
    nq25.symbol = "NQ";
    nq25.multiplier = 25;
    // Carries the id, the times and the recorded multiplier of the open trade into the new input,
    // which is how buildTrade can keep them. Only the closing fields are then changed.
    TradeInput change = tradeInputFrom(open);
    change.exitPrice = 17995;
    change.closedAt = "2025-03-05T09:15:00.000Z";
    change.fees = 4.5;
    const Trade closed = buildTrade(change, &plan, {}, std::span(&nq25, 1), kLater);

    EXPECT_EQ(closed.id, open.id);
    EXPECT_EQ(closed.openedAt, open.openedAt);
    EXPECT_EQ(closed.createdAt, open.createdAt);
    EXPECT_EQ(closed.accountSize, open.accountSize);
    EXPECT_EQ(closed.riskPercent, open.riskPercent);
    EXPECT_EQ(closed.contractMultiplierUsed, 20);
    EXPECT_EQ(closed.contractAssumptionLabel, open.contractAssumptionLabel);
    // The result is 5 points x 2 contracts x 20 = 200. The newer assumption of 25 would have given
    // 250 and changed a trade already logged.
    EXPECT_EQ(closed.pnl, 200);
    EXPECT_EQ(closed.rMultiple, 0.5);
    EXPECT_EQ(closed.closedAt, "2025-03-05T09:15:00.000Z");
    // The update time and the rule checks take the time of this build, while the opening and
    // creation times above keep those of the first.
    EXPECT_EQ(closed.updatedAt, "2025-03-05T09:15:00.000Z");
    EXPECT_EQ(closed.ruleChecks.front().createdAt, "2025-03-05T09:15:00.000Z");
    // Fees leave the P&L itself at 200 and come off only here: 200 - 4.5 = 195.5. An open trade
    // has no net figure at all.
    EXPECT_EQ(netAfterFees(closed), 195.5);
    EXPECT_EQ(netAfterFees(open), std::nullopt);

    // A brand-new trade on NQ does take the assumption.
    EXPECT_EQ(buildTrade(nqShort(), &plan, {}, std::span(&nq25, 1), kLater).contractMultiplierUsed, 25);
}

TEST(BuildTrade, RebuildIsTheSameTradeApartFromBuildTimes)
{
    const Plan plan = defaultPlan();
    TradeInput in = nqShort();
    in.exitPrice = 17995.25;
    in.fees = 2.1;
    in.setups = std::vector<Loose>{"Liquidity Sweep"};
    in.mistakeTags = std::vector<Loose>{"Late entry"};
    in.checklist = PreTradeChecklist{};
    in.confidenceScore = 7;
    const Trade first = build(in, &plan);
    // Building at kLater instead of kLogged makes a wrongly refreshed time show up in the final
    // comparison.
    Trade again = buildTrade(tradeInputFrom(first), &plan, {}, {}, kLater);

    EXPECT_EQ(again.updatedAt, "2025-03-05T09:15:00.000Z");
    // ASSERT stops the test here if the sizes differ, because the loop uses one index for both
    // lists.
    ASSERT_EQ(again.ruleChecks.size(), first.ruleChecks.size());
    for (std::size_t i = 0; i < again.ruleChecks.size(); ++i) {
        // Rule checks are made afresh by each build, so new ids and times are expected. The old
        // ones are copied over so that the comparison at the end covers what remains of each
        // check.
        EXPECT_NE(again.ruleChecks[i].id, first.ruleChecks[i].id);
        again.ruleChecks[i].id = first.ruleChecks[i].id;
        again.ruleChecks[i].createdAt = first.ruleChecks[i].createdAt;
    }
    // The creation time is deliberately not copied, so the comparison also proves that the rebuild
    // kept it.
    again.updatedAt = first.updatedAt;
    EXPECT_EQ(again, first);
}

TEST(BuildTrade, NoPlanThenAPlan)
{
    const Trade lone = build(nqShort(), nullptr);
    EXPECT_EQ(lone.tradingPlanId, std::nullopt);
    // With no plan, one check stands in place of the plan's seven. It takes the score from 100 to
    // 95, which still counts as followed.
    ASSERT_EQ(lone.ruleChecks.size(), 1u);
    EXPECT_EQ(lone.ruleChecks[0].ruleName, "Trading Plan");
    EXPECT_EQ(lone.disciplineScore, 95);
    EXPECT_TRUE(lone.followedPlan);

    const Plan plan = defaultPlan();
    const Trade planned = buildTrade(tradeInputFrom(lone), &plan, {}, {}, kLater);
    EXPECT_EQ(planned.tradingPlanId, "plan_1");
    // The checks are replaced and not added to: 7, where keeping the old one would give 8.
    EXPECT_EQ(planned.ruleChecks.size(), 7u);
}

TEST(BuildTrade, ConsecutiveLossesComeFromThePrecedingTrades)
{
    const Plan plan = defaultPlan();
    std::vector<TradePtr> preceding;
    for (const char* opened : {"2025-03-04T10:00:00.000Z", "2025-03-04T11:00:00.000Z"}) {
        // Filled in through a changeable pointer, which converts to the read-only TradePtr when it
        // joins the list. Both losses open earlier on the day of the new trade, the older one
        // first.
        auto loss = std::make_shared<Trade>();
        loss->id = std::string("loss_") + opened;
        loss->openedAt = opened;
        loss->pnl = -100;
        preceding.push_back(loss);
    }
    const Trade t = buildTrade(nqShort(), &plan, preceding, {}, kLogged);
    // The two losses cost 20 points, which still passes, and isRuleBreaking does not count this
    // failed check against the trade.
    EXPECT_EQ(t.disciplineScore, 80);
    EXPECT_TRUE(t.followedPlan);
    EXPECT_FALSE(isRuleBreaking(t));
}

// One row of the override table: an edit to the closed example, then the P&L and R expected. An
// empty optional means no value.
struct OverrideCase {
    const char* name;
    std::function<void(TradeInput&)> change;
    std::optional<double> pnl;
    std::optional<double> rMultiple;
};

class PnlOverride : public testing::TestWithParam<OverrideCase>
{
};

TEST_P(PnlOverride, ReplacesTheResult)
{
    TradeInput in = nqShort(); // planned risk 400
    in.exitPrice = 17995;      // the prices give 200, R 0.5
    GetParam().change(in);
    const Trade t = build(in);
    // These comparisons are exact, so 133.33 / 400 must come out as 0.333325 and not be rounded to
    // two places.
    EXPECT_EQ(t.pnl, GetParam().pnl);
    EXPECT_EQ(t.rMultiple, GetParam().rMultiple);
}

// A replaced result is divided by the planned risk of 400 to give R: 600 gives 1.5 and -100 gives
// -0.25. Blank or infinite text counts as no override, so the 200 and 0.5 from the prices stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, PnlOverride,
    testing::Values(
        OverrideCase{"number", [](TradeInput& in) { in.pnlOverride = 600; }, 600, 1.5},
        OverrideCase{"text", [](TradeInput& in) { in.pnlOverride = "-100"; }, -100, -0.25},
        OverrideCase{"repeatingR", [](TradeInput& in) { in.pnlOverride = 100; }, 100, 0.25},
        OverrideCase{"blankIgnored", [](TradeInput& in) { in.pnlOverride = " "; }, 200, 0.5},
        OverrideCase{"infiniteIgnored", [](TradeInput& in) { in.pnlOverride = "Infinity"; }, 200, 0.5},
        OverrideCase{"noRiskKeepsPriceR",
                     [](TradeInput& in) {
                         // Without a stop there is no planned risk to divide by, so the override
                         // still sets the P&L but R is absent.
                         in.stopLoss = nullptr;
                         in.pnlOverride = 150;
                     },
                     150, std::nullopt},
        OverrideCase{"thirdOfRisk", [](TradeInput& in) { in.pnlOverride = 133.33; }, 133.33, 0.333325}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildTrade, ActivePlanIsTheFirstActiveElseTheFirst)
{
    // A new Plan is active by default, so b and c count as active without being set.
    std::vector<Plan> plans(3);
    plans[0].id = "a";
    plans[0].isActive = false;
    plans[1].id = "b";
    plans[2].id = "c";
    // The inactive a is passed over although it comes first. It is returned only once no plan is
    // active, and an empty list gives a null pointer, so callers must check.
    EXPECT_EQ(activePlan(plans)->id, "b");
    plans[1].isActive = plans[2].isActive = false;
    EXPECT_EQ(activePlan(plans)->id, "a");
    EXPECT_EQ(activePlan({}), nullptr);
}

TEST(DteAtEntry, CountsLocalCalendarDays)
{
    // The local date of an instant depends on the zone, so the zone is pinned for the whole test.
    const test::ScopedTz tz("America/New_York");
    struct Case {
        const char* expiry;
        const char* reference;
        std::optional<int> days;
    };
    // Days are counted between local dates, not in blocks of 24 hours. From March 9th New York is
    // four hours behind UTC, so 03:59 UTC on the 14th is still the 13th and gives 7, and a minute
    // later gives 6. Midnight on March 8th to midnight on the 10th is only 47 hours, which whole
    // blocks would count as 1. A past expiry gives a negative number; an unreadable date, or one
    // that does not exist, such as February 30th, gives none.
    const Case cases[] = {
        {"2025-03-20", "2025-03-13T04:30:00.000Z", 7}, // 00:30 local on the 13th
        {"2025-03-20", "2025-03-14T03:59:00.000Z", 7}, // 23:59 local on the 13th
        {"2025-03-20", "2025-03-14T04:00:00.000Z", 6},
        {"2025-03-05", "2025-03-13T15:00:00.000Z", -8},
        {"2025-03-10", "2025-03-08T15:00:00.000Z", 2}, // across the spring-forward night
        {"2025-03-20", "not a time", std::nullopt},
        {"someday", "2025-03-13T15:00:00.000Z", std::nullopt},
        {"2025-02-30", "2025-03-13T15:00:00.000Z", std::nullopt},
        {"", "2025-03-13T15:00:00.000Z", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dteAtEntry(c.expiry, std::string_view(c.reference)), c.days)
            << c.expiry << " " << c.reference;
    }
}

} // namespace
} // namespace qm
