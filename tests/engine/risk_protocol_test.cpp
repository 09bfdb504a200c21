/*
 * Exercises two engine parts with plain values and fixed instants. The risk protocol is a value
 * that moves from state to state: activation builds one, each logged trade is folded into the
 * next, and both cancelling and running out give back the default state. The discipline reviews
 * are built from typed answers plus a guard result, once with the optional parts filled and once
 * without them.
 */
#include "engine/discipline_review.h"
#include "engine/risk_protocol.h"

#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;

// Sets nothing but the planned risk, the one figure the countdown cases vary; an empty pct makes a
// trade without a risk percent.
Trade withRiskPct(std::optional<double> pct)
{
    Trade t;
    t.plannedRiskPct = pct;
    return t;
}

TEST(RiskProtocol, CountsDownCompliantTradesThenEnds)
{
    const RiskProtocol initial;
    EXPECT_FALSE(initial.active);
    EXPECT_EQ(initial.maxRiskPct, 0.5);
    EXPECT_EQ(initial.remainingCompliantTrades, 3);
    EXPECT_EQ(initial.trigger, "Max Risk Per Trade leak detected");
    EXPECT_FALSE(initial.createdAt);

    const auto active = activateRiskProtocol(at("2026-03-10T10:00:00.000Z"));
    EXPECT_TRUE(active.active);
    EXPECT_EQ(active.createdAt, "2026-03-10T10:00:00.000Z");
    EXPECT_EQ(active.remainingCompliantTrades, 3);

    struct Step {
        std::optional<double> riskPct;
        bool active;
        int remaining;
    };
    const std::vector<Step> steps = {
        {0.4, true, 2},          // within the cap: counts
        {std::nullopt, true, 2}, // no risk percent: does not count
        {0.6, true, 2},          // above the cap (the gate refuses it anyway)
        {0.5, true, 1},          // at the cap: counts
        {0.1, false, 3},         // the last one ends the protocol
        {0.1, false, 3},         // inactive: nothing to count
    };
    // The state is carried from row to row, so the order of the table matters: 3 falls to 2 on
    // 0.4, stays at 2 for the next two trades, falls to 1 on 0.5 and goes back to 3 when 0.1 ends
    // the run.
    RiskProtocol p = active;
    for (const auto& s : steps) {
        p = countLoggedTrade(p, withRiskPct(s.riskPct));
        EXPECT_EQ(p.active, s.active);
        EXPECT_EQ(p.remainingCompliantTrades, s.remaining);
    }
    // Comparing the whole value also proves that createdAt was cleared, which the loop does not
    // look at.
    EXPECT_EQ(p, RiskProtocol{});
}

TEST(RiskProtocol, CancelResetsAndTheCapRefusesLargerRisk)
{
    auto p = countLoggedTrade(activateRiskProtocol(at("2026-03-10T10:00:00.000Z")), withRiskPct(0.4));
    EXPECT_EQ(p.remainingCompliantTrades, 2);
    // The cap is inclusive, so 0.5 passes and 0.51 is refused. A missing figure is not refused
    // here, though it does not count as compliant either.
    EXPECT_TRUE(riskProtocolRefuses(p, 0.51));
    EXPECT_FALSE(riskProtocolRefuses(p, 0.5));
    EXPECT_FALSE(riskProtocolRefuses(p, std::nullopt));
    p = cancelRiskProtocol();
    EXPECT_EQ(p, RiskProtocol{});
    // The default state still holds a cap of 0.5, yet 5 gets through because the protocol is
    // inactive.
    EXPECT_FALSE(riskProtocolRefuses(p, 5));
}

TEST(DisciplineReview, CompleteAnswersNeedBothRequiredFields)
{
    struct Case {
        const char* whatHappened;
        const char* doDifferently;
        bool complete;
    };
    // Whitespace counts as no answer, a lone newline included.
    for (const auto& c :
         std::vector<Case>{{"Chased", "Wait", true}, {"  ", "Wait", false}, {"Chased", "\n", false}}) {
        ReviewAnswers a;
        a.whatHappened = c.whatHappened;
        a.doDifferently = c.doDifferently;
        EXPECT_EQ(reviewAnswersComplete(a), c.complete) << c.whatHappened << "|" << c.doDifferently;
    }
}

TEST(DisciplineReview, BuiltFromAnswersAndTheGuard)
{
    ReviewAnswers a;
    a.whatHappened = "  Moved my stop \n";
    a.ruleInvolved = " Max Risk Per Trade ";
    a.doDifferently = " Leave the stop ";
    a.nextInPlaybook = "unsure";
    a.stopForDay = true;
    BehaviorGuardResult guard;
    guard.reviewTrigger = "Large loss";
    guard.reviewTradeId = "trade_9";
    const auto r = makeDisciplineReview(a, guard, "acct_a", at("2026-03-10T10:00:00.000Z"));
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test.
    EXPECT_EQ(r.id.rfind("review_", 0), 0u);
    EXPECT_EQ(r.accountId, "acct_a");
    EXPECT_EQ(r.createdAt, "2026-03-10T10:00:00.000Z");
    EXPECT_EQ(r.trigger, "Large loss");
    EXPECT_EQ(r.relatedTradeId, "trade_9");
    EXPECT_EQ(r.whatHappened, "Moved my stop");
    EXPECT_EQ(r.ruleInvolved, "Max Risk Per Trade");
    EXPECT_EQ(r.mistakeTrigger, "");
    EXPECT_EQ(r.doDifferently, "Leave the stop");
    EXPECT_EQ(r.nextInPlaybook, "unsure");
    EXPECT_EQ(r.stopForDay, true);

    // An answer outside the accepted ones is stored as empty text, while "unsure" above was kept.
    // The empty guard result makes the trigger fall back to "Review".
    a.nextInPlaybook = "maybe";
    a.stopForDay.reset();
    const auto plain =
        makeDisciplineReview(a, BehaviorGuardResult{}, "acct_a", at("2026-03-10T10:00:00.000Z"));
    EXPECT_EQ(plain.trigger, "Review");
    EXPECT_FALSE(plain.relatedTradeId);
    EXPECT_EQ(plain.nextInPlaybook, "");
    EXPECT_FALSE(plain.stopForDay);
    // Account and instant are the same for both reviews, so an id made from those two alone would
    // fail here.
    EXPECT_NE(plain.id, r.id);
}

} // namespace
} // namespace qm
