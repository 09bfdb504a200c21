/*
 * Exercises evaluateBehaviorGuard on small in-memory journals and compares its status, reasons and
 * review fields with exact values. Data runs one way: closed or open trades, adjusted through
 * edited(), go with a rule set and optional reviews into journalWith, and the journal is evaluated
 * for an account id at an explicit instant. The current time is an argument, so cooldown
 * arithmetic can be checked to the millisecond without waiting. Tests whose trades sit near a
 * local midnight set a time zone first, because the pause and the daily cap depend on the local
 * calendar day. Messages are compared word for word, so a change of wording in the engine shows up
 * here.
 */
#include "engine/behavior_guard.h"

#include "scoped_tz.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::closedTrade;
using test::edited;
using test::failedCheck;
using test::openTrade;
using test::ScopedTz;

// A journal with one account "acct_a" holding the rules and the trades (stored newest first).
Journal journalWith(BehaviorRules rules, std::vector<TradePtr> trades,
                    std::vector<DisciplineReview> reviews = {})
{
    Journal j;
    j.account.id = "acct_a";
    j.account.behaviorRules = std::move(rules);
    // The list holds a copy of the account, not a reference to it. A test that changes j.account
    // afterwards must rebuild the list, or the two will carry different rules.
    j.accounts = {j.account};
    j.activeAccountId = "acct_a";
    j.trades = std::move(trades);
    j.disciplineReviews = std::move(reviews);
    return j;
}

// The timestamp is stored as given, without parsing, which lets a case pass unreadable text. The
// id is the same on each call; that is enough here because no journal in these tests holds more
// than one review.
DisciplineReview reviewAt(std::string createdAt, std::string accountId = "acct_a")
{
    DisciplineReview r;
    r.id = "review_1";
    r.accountId = std::move(accountId);
    r.createdAt = std::move(createdAt);
    return r;
}

// Keeps the order of the reasons, so comparing the returned vector checks their sequence as well
// as their text.
std::vector<std::string> messages(const BehaviorGuardResult& r)
{
    std::vector<std::string> out;
    for (const auto& reason : r.reasons) {
        out.push_back(reason.message);
    }
    return out;
}

// Breaks the rules through followedPlan alone. The other route, a failed rule check, is covered in
// PauseNeedsARuleBreakingLoss.
TradePtr ruleBreaking(TradePtr t)
{
    return edited(t, [](Trade& x) { x.followedPlan = false; });
}

// Covers both ways of having no rules: the optional is empty, or it holds a rule set in which no
// rule is filled in. The loss closed only one minute before the evaluation, so a rule that was
// active by default would be likely to show.
TEST(Guard, NoRulesIsClear)
{
    for (const auto& rules :
         {std::optional<BehaviorRules>{}, std::optional<BehaviorRules>{BehaviorRules{}}}) {
        Journal j = journalWith({}, {closedTrade(-100, "2026-03-10T10:00:00.000Z")});
        j.account.behaviorRules = rules;
        j.accounts = {j.account};
        const auto r = evaluateBehaviorGuard(j, "acct_a", at("2026-03-10T10:01:00.000Z"));
        EXPECT_EQ(r.status, GuardStatus::Clear);
        EXPECT_TRUE(r.reasons.empty());
        EXPECT_FALSE(r.reviewRequired);
        EXPECT_FALSE(r.reviewTrigger);
        EXPECT_FALSE(r.reviewTradeId);
    }
}

// The cooldown runs 15 minutes from the close at 10:00, and the time left is rounded up to whole
// minutes. At 10:14:30 there are 30 seconds left and at 10:14:59.999 a single millisecond, yet
// both read "1 min left", so a running cooldown never shows 0. The end itself is exclusive: at
// exactly 10:15:00.000 the guard is clear.
TEST(Guard, CooldownAfterLossCountsDownInWholeMinutes)
{
    BehaviorRules rules;
    // The first field switches the rule on, the second picks the resulting status ("block" gives
    // Block, "warn" gives Warn), and the number is the length in minutes.
    rules.cooldownAfterLoss = CooldownAfterLossRule{true, "block", 15, {}};
    const auto j = journalWith(rules, {closedTrade(-100, "2026-03-10T10:00:00.000Z")});
    struct Case {
        const char* now;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"2026-03-10T10:05:00.000Z",
         "Cooldown active after a losing trade - 10 min left (your rule: 15 min)"},
        {"2026-03-10T10:14:30.000Z", "Cooldown active after a losing trade - 1 min left (your rule: 15 min)"},
        {"2026-03-10T10:14:59.999Z", "Cooldown active after a losing trade - 1 min left (your rule: 15 min)"},
        {"2026-03-10T10:15:00.000Z", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = evaluateBehaviorGuard(j, "acct_a", at(c.now));
        // A case without a message expects no cooldown at all, so it must leave the loop body
        // before the code below reads reasons[0].
        if (!c.message) {
            EXPECT_EQ(r.status, GuardStatus::Clear) << c.now;
            EXPECT_FALSE(hasRunningCooldown(r));
            continue;
        }
        // ASSERT rather than EXPECT: the test has to stop here if the list is empty, since the
        // next checks index its first element.
        ASSERT_EQ(r.reasons.size(), 1u) << c.now;
        EXPECT_EQ(r.status, GuardStatus::Block);
        EXPECT_EQ(r.reasons[0].rule, "cooldownAfterLoss");
        EXPECT_EQ(r.reasons[0].message, *c.message);
        EXPECT_EQ(r.reasons[0].cooldownEndsAt, "2026-03-10T10:15:00.000Z");
        EXPECT_FALSE(r.reasons[0].requiresReview);
        EXPECT_TRUE(hasRunningCooldown(r));
    }
}

TEST(Guard, OnlyTheLatestClosedTradeMatters)
{
    BehaviorRules rules;
    rules.cooldownAfterLoss = CooldownAfterLossRule{true, "warn", 15, {}};
    // A win after the loss ends the cooldown; an open trade or one without time order does not.
    const auto loss = closedTrade(-100, "2026-03-10T10:00:00.000Z");
    // Six minutes after the loss, so 9 of the 15 minutes remain whenever the loss is the trade
    // that decides. A Clear result therefore comes from the later trade and not from the cooldown
    // running out.
    const auto now = at("2026-03-10T10:06:00.000Z");
    EXPECT_EQ(evaluateBehaviorGuard(journalWith(rules, {closedTrade(5, "2026-03-10T10:03:00.000Z"), loss}),
                                    "acct_a", now)
                  .status,
              GuardStatus::Clear);
    // A breakeven trade is not a loss: a pnl of 0 closed after the loss ends the cooldown just as
    // a win does.
    EXPECT_EQ(evaluateBehaviorGuard(journalWith(rules, {closedTrade(0, "2026-03-10T10:03:00.000Z"), loss}),
                                    "acct_a", now)
                  .status,
              GuardStatus::Clear);
    // Stored order is not time order: the latest close time decides.
    EXPECT_EQ(evaluateBehaviorGuard(journalWith(rules, {loss, closedTrade(5, "2026-03-10T09:00:00.000Z"),
                                                        openTrade("2026-03-10T10:04:00.000Z")}),
                                    "acct_a", now)
                  .status,
              GuardStatus::Warn);
}

// The rule needs 3 losses in a row, counted back from the latest close, and then runs 30 minutes.
// With now at 10:45, three losses closed at 10:00, 10:10 and 10:20 give an end of 10:50 and 5
// minutes left. With a win in front, the third loss closes at 10:30, so the end moves to 11:00 and
// 15 minutes are left. A win or a breakeven trade restarts the count, which leaves {-1, 0, -1, -1}
// with a run of only 2.
TEST(Guard, ConsecutiveLossCooldown)
{
    BehaviorRules rules;
    rules.cooldownAfterConsecutiveLosses = CooldownAfterConsecutiveLossesRule{true, "warn", 3, 30, {}};
    struct Case {
        const char* name;
        std::vector<double> pnls; // oldest first, closed 10:00, 10:10, 10:20, ...
        std::optional<std::string> message;
        std::optional<std::string> endsAt;
    };
    const std::vector<Case> cases = {
        {"LossLossWinLoss", {-1, -1, 5, -1}, std::nullopt, std::nullopt},
        {"TwoLosses", {-1, -1}, std::nullopt, std::nullopt},
        {"BreakevenBreaksTheRun", {-1, 0, -1, -1}, std::nullopt, std::nullopt},
        // Measured from the third loss's close.
        {"ThreeLosses",
         {-1, -1, -1},
         "Cooldown active after 3 consecutive losing trades - 5 min left (your rule)",
         "2026-03-10T10:50:00.000Z"},
        {"WinThenThreeLosses",
         {5, -1, -1, -1},
         "Cooldown active after 3 consecutive losing trades - 15 min left (your rule)",
         "2026-03-10T11:00:00.000Z"},
    };
    for (const auto& c : cases) {
        std::vector<TradePtr> trades;
        int minute = 0;
        for (const double pnl : c.pnls) {
            // The counter becomes the tens digit of the minutes: 0 gives 10:00 and 2 gives 10:20.
            // A case can thus hold at most six trades, as a seventh would produce minute 60.
            // Inserting at the front turns the oldest-first list into the newest-first order in
            // which journals store trades.
            trades.insert(trades.begin(),
                          closedTrade(pnl, "2026-03-10T10:" + std::to_string(minute++) + "0:00.000Z"));
        }
        const auto r =
            evaluateBehaviorGuard(journalWith(rules, trades), "acct_a", at("2026-03-10T10:45:00.000Z"));
        // Also checks that nothing is reported when no message is expected, and guards the
        // indexing of reasons[0] below.
        ASSERT_EQ(r.reasons.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(r.reasons[0].message, *c.message) << c.name;
            EXPECT_EQ(r.reasons[0].cooldownEndsAt, c.endsAt) << c.name;
        }
    }
}

// One row of the pause tests. An empty requireReview leaves the setting out of the rule, an empty
// reviewAt means that no review was written, and an empty message means that the guard is expected
// to be clear.
struct PauseCase {
    const char* name;
    std::optional<bool> requireReview;
    const char* lossAt;
    std::optional<std::string> reviewAt;
    std::optional<std::string> message;
};

class Pause : public ::testing::TestWithParam<PauseCase>
{
};

TEST_P(Pause, SameLocalDayUntilReviewedOrRollover)
{
    const auto& c = GetParam();
    // The loss times are chosen around midnight in New York, so the zone has to be in place before
    // the guard works out the local day. On 2026-03-10 that day begins at 04:00Z.
    ScopedTz tz("America/New_York");
    BehaviorRules rules;
    rules.pauseAfterRuleBreakingLoss = PauseAfterRuleBreakingLossRule{true, "block", c.requireReview, {}};
    std::vector<DisciplineReview> reviews;
    if (c.reviewAt) {
        reviews.push_back(reviewAt(*c.reviewAt));
    }
    const auto loss = ruleBreaking(closedTrade(-100, c.lossAt));
    // Now: 2026-03-10 09:00 in New York (EDT).
    const auto r =
        evaluateBehaviorGuard(journalWith(rules, {loss}, reviews), "acct_a", at("2026-03-10T13:00:00.000Z"));
    if (!c.message) {
        EXPECT_EQ(r.status, GuardStatus::Clear);
        EXPECT_FALSE(r.reviewRequired);
        return;
    }
    ASSERT_EQ(r.reasons.size(), 1u);
    EXPECT_EQ(r.reasons[0].message, *c.message);
    // A rule that leaves requireReview unset behaves as if it were true.
    const bool needsReview = c.requireReview.value_or(true);
    EXPECT_EQ(r.reasons[0].requiresReview, needsReview);
    EXPECT_EQ(r.reviewRequired, needsReview);
    // A pause that needs no review still lists its reason and sets the status, but the trigger and
    // the trade id stay empty.
    EXPECT_EQ(r.reviewTrigger, needsReview ? std::optional<std::string>("Rule-breaking loss") : std::nullopt);
    EXPECT_EQ(r.reviewTradeId, needsReview ? std::optional<std::string>(loss->id) : std::nullopt);
}

// The two texts mark the two ways out of a pause: the first asks for a review, while the second
// waits for the next local day and ignores reviews.
constexpr const char* kReviewMsg = "Review required after a rule-breaking loss (your rule)";
constexpr const char* kPausedMsg = "Paused after a rule-breaking loss (your rule - clears at day rollover)";

// A review clears the pause only if it was written after the loss: 05:00Z clears a loss closed at
// 04:30Z, 04:00Z does not. The unreadable time "soon" counts as time zero, hence earlier than the
// loss, and so the pause stays. Each case name becomes part of the test name, so it must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Guard, Pause,
    ::testing::Values(
        // 00:30 New York on the 10th is 04:30Z; 23:30 on the 9th is 03:30Z.
        PauseCase{"TodayNeedsReview", std::nullopt, "2026-03-10T04:30:00.000Z", std::nullopt, kReviewMsg},
        PauseCase{"YesterdayLocalTime", true, "2026-03-10T03:30:00.000Z", std::nullopt, std::nullopt},
        PauseCase{"ReviewAfterLossClears", true, "2026-03-10T04:30:00.000Z", "2026-03-10T05:00:00.000Z",
                  std::nullopt},
        PauseCase{"ReviewBeforeLossDoesNot", true, "2026-03-10T04:30:00.000Z", "2026-03-10T04:00:00.000Z",
                  kReviewMsg},
        PauseCase{"UnreadableReviewTimeIsZero", true, "2026-03-10T04:30:00.000Z", "soon", kReviewMsg},
        PauseCase{"WithoutReviewPausesForTheDay", false, "2026-03-10T04:30:00.000Z", std::nullopt,
                  kPausedMsg},
        PauseCase{"WithoutReviewAReviewDoesNotClear", false, "2026-03-10T04:30:00.000Z",
                  "2026-03-10T05:00:00.000Z", kPausedMsg}),
    [](const auto& info) { return std::string(info.param.name); });

// Not each failed check makes a loss rule-breaking. A failed "Max Consecutive Losses" check leaves
// the guard clear, whereas a failed "Max Risk Per Trade" check on an otherwise equal loss blocks.
TEST(Guard, PauseNeedsARuleBreakingLoss)
{
    BehaviorRules rules;
    rules.pauseAfterRuleBreakingLoss = PauseAfterRuleBreakingLossRule{true, "block", true, {}};
    const auto now = at("2026-03-10T13:00:00.000Z");
    const auto streakOnly = edited(closedTrade(-100, "2026-03-10T12:00:00.000Z"),
                                   [](Trade& t) { t.ruleChecks = {failedCheck("Max Consecutive Losses")}; });
    const auto violated = edited(closedTrade(-100, "2026-03-10T12:00:00.000Z"),
                                 [](Trade& t) { t.ruleChecks = {failedCheck("Max Risk Per Trade")}; });
    EXPECT_EQ(evaluateBehaviorGuard(journalWith(rules, {streakOnly}), "acct_a", now).status, GuardStatus::Clear);
    EXPECT_EQ(evaluateBehaviorGuard(journalWith(rules, {violated}), "acct_a", now).status, GuardStatus::Block);
}

// The threshold here is 2 R, and the request stands until the same account has a review later than
// the loss. The review at 11:00 settles the loss closed at 10:00 but not the one closed at 12:00,
// so that later trade becomes the one to review.
TEST(Guard, LargeLossAsksForReviewUntilOneIsWritten)
{
    BehaviorRules rules;
    rules.requireReviewAfterLargeLoss =
        RequireReviewAfterLargeLossRule{true, "warn", std::optional<double>(2), {}, {}};
    // Sets pnl and R separately, so a case can have a money loss without an R value. Such a trade
    // counts as 0 R and stays below an R threshold, whatever its pnl.
    const auto withR = [](double pnl, std::optional<double> r, const char* closedAt) {
        return edited(closedTrade(pnl, closedAt), [&](Trade& t) { t.rMultiple = r; });
    };
    const auto first = withR(-240, -2.4, "2026-03-10T10:00:00.000Z");
    const auto now = at("2026-03-11T10:00:00.000Z"); // a day later: this rule does not expire
    struct Case {
        const char* name;
        std::vector<TradePtr> trades;
        std::vector<DisciplineReview> reviews;
        // The trade whose review is requested; empty means that no review is expected, and
        // reviewRequired must agree with it.
        std::optional<std::string> tradeId;
    };
    const auto later = withR(-300, -3, "2026-03-10T12:00:00.000Z");
    const std::vector<Case> cases = {
        {"LargeLoss", {first}, {}, first->id},
        {"Reviewed", {first}, {reviewAt("2026-03-10T11:00:00.000Z")}, std::nullopt},
        {"AnotherLargeLoss", {later, first}, {reviewAt("2026-03-10T11:00:00.000Z")}, later->id},
        {"OtherAccountsReviewDoesNotCount",
         {first},
         {reviewAt("2026-03-10T11:00:00.000Z", "acct_b")},
         first->id},
        {"BelowThreshold", {withR(-190, -1.9, "2026-03-10T10:00:00.000Z")}, {}, std::nullopt},
        {"NoRIsZero", {withR(-190, std::nullopt, "2026-03-10T10:00:00.000Z")}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = evaluateBehaviorGuard(journalWith(rules, c.trades, c.reviews), "acct_a", now);
        EXPECT_EQ(r.reviewTradeId, c.tradeId) << c.name;
        EXPECT_EQ(r.reviewRequired, c.tradeId.has_value()) << c.name;
        if (c.tradeId) {
            EXPECT_EQ(r.reviewTrigger, "Large loss") << c.name;
            ASSERT_EQ(messages(r), std::vector<std::string>{
                                       "Review required after a loss beyond your threshold (your rule)"});
            EXPECT_EQ(r.reasons[0].requiresReview, true);
            EXPECT_EQ(r.status, GuardStatus::Warn);
        }
    }
}

// With no R threshold set, the money amount decides alone. It is given as a positive number and is
// inclusive: a loss of 500 meets a threshold of 500, a loss of 499 does not.
TEST(Guard, LargeLossByAmount)
{
    BehaviorRules rules;
    rules.requireReviewAfterLargeLoss = RequireReviewAfterLargeLossRule{
        true, "warn", std::optional<double>(std::nullopt), std::optional<double>(500), {}};
    const auto now = at("2026-03-10T11:00:00.000Z");
    EXPECT_TRUE(evaluateBehaviorGuard(journalWith(rules, {closedTrade(-500, "2026-03-10T10:00:00.000Z")}),
                                      "acct_a", now)
                    .reviewRequired);
    EXPECT_FALSE(evaluateBehaviorGuard(journalWith(rules, {closedTrade(-499, "2026-03-10T10:00:00.000Z")}),
                                       "acct_a", now)
                     .reviewRequired);
}

// A single loss sets off four rules at once. The status is the most severe among them: only the
// large-loss rule says "block", yet the whole result is Block. Reasons keep a fixed order, not one
// by severity, and the trigger comes from the first reason that requires a review. The cooldown is
// listed first but asks for none, so the rule-breaking loss supplies it.
TEST(Guard, FirstReviewRuleSetsTriggerAndEveryReasonIsListed)
{
    BehaviorRules rules;
    rules.pauseAfterRuleBreakingLoss = PauseAfterRuleBreakingLossRule{true, "warn", true, {}};
    rules.requireReviewAfterLargeLoss =
        RequireReviewAfterLargeLossRule{true, "block", std::optional<double>(2), {}, {}};
    rules.requireReviewAfterPlaybookMismatchLoss =
        RequireReviewAfterPlaybookMismatchLossRule{true, "warn", {}};
    rules.cooldownAfterLoss = CooldownAfterLossRule{true, "warn", 15, {}};
    // Each edit feeds a different rule: -3 R exceeds the threshold of 2, the broken plan starts
    // the pause, and the fit status makes it a playbook mismatch. The cooldown needs only the
    // negative pnl.
    const auto loss = edited(closedTrade(-300, "2026-03-10T10:00:00.000Z"), [](Trade& t) {
        t.rMultiple = -3;
        t.followedPlan = false;
        t.setupFitStatus = "needs_review";
    });
    const auto r =
        evaluateBehaviorGuard(journalWith(rules, {loss}), "acct_a", at("2026-03-10T10:10:00.000Z"));
    EXPECT_EQ(r.status, GuardStatus::Block);
    EXPECT_EQ(messages(r), (std::vector<std::string>{
                               "Cooldown active after a losing trade - 5 min left (your rule: 15 min)",
                               "Review required after a rule-breaking loss (your rule)",
                               "Review required after a loss beyond your threshold (your rule)",
                               "Review required after a loss logged outside your playbook rules (your rule)",
                           }));
    EXPECT_EQ(r.reviewTrigger, "Rule-breaking loss");
    EXPECT_EQ(r.reviewTradeId, loss->id);

    // With the pause off for the review, the trigger moves to the next rule.
    Journal j = journalWith(rules, {loss});
    j.account.behaviorRules->pauseAfterRuleBreakingLoss->requireReview = false;
    // The guard must see the changed rule in the account list too, which still holds the copy made
    // by journalWith.
    j.accounts = {j.account};
    const auto r2 = evaluateBehaviorGuard(j, "acct_a", at("2026-03-10T10:10:00.000Z"));
    EXPECT_EQ(r2.reviewTrigger, "Large loss");
    // The pause is still listed in second place, after the cooldown; it has only stopped asking
    // for a review.
    EXPECT_EQ(r2.reasons[1].requiresReview, false);
}

// The fit status decides and the size of the loss does not: a loss of just 10 triggers the rule
// with "needs_review", and the same loss with "good" does not.
TEST(Guard, PlaybookMismatchLoss)
{
    BehaviorRules rules;
    rules.requireReviewAfterPlaybookMismatchLoss =
        RequireReviewAfterPlaybookMismatchLossRule{true, "warn", {}};
    const auto now = at("2026-03-10T11:00:00.000Z");
    for (const auto& [status, fires] :
         std::vector<std::pair<std::string, bool>>{{"needs_review", true}, {"good", false}}) {
        const auto loss = edited(closedTrade(-10, "2026-03-10T10:00:00.000Z"),
                                 [&](Trade& t) { t.setupFitStatus = status; });
        const auto r = evaluateBehaviorGuard(journalWith(rules, {loss}), "acct_a", now);
        EXPECT_EQ(r.reviewTrigger,
                  fires ? std::optional<std::string>("Playbook-mismatch loss") : std::nullopt)
            << status;
    }
}

// Trades count by their opening time on the local day, and the cap is reached once the count
// equals it. Four trades today under a cap of 5 leave the guard clear; the fifth gives 5/5 and
// blocks, which is what stops a sixth.
TEST(Guard, DailyCapStopsTheSixthTradeOnTheLocalDay)
{
    ScopedTz tz("America/New_York");
    BehaviorRules rules;
    rules.dailyMaxTrades = TradeCountRule{true, "block", 5, {}};
    // Now: 23:30 EDT on 2026-03-08, the day New York springs forward.
    const auto now = at("2026-03-09T03:30:00.000Z");
    // This local day has 23 hours: it starts at 05:00Z, midnight EST, and ends at 04:00Z, midnight
    // EDT. Using the evening's offset for the whole day would move its start to 04:00Z and wrongly
    // take in the trade opened at 04:30Z, making five.
    const std::vector<TradePtr> today{
        openTrade("2026-03-08T05:30:00.000Z"),                                   // 00:30 EST
        closedTrade(10, "2026-03-09T01:00:00.000Z", "2026-03-08T14:00:00.000Z"), // closed later, opened today
        openTrade("2026-03-08T20:00:00.000Z"), openTrade("2026-03-09T03:00:00.000Z")};
    const auto yesterday = openTrade("2026-03-08T04:30:00.000Z"); // 23:30 EST on the 7th
    auto trades = today;
    trades.push_back(yesterday);
    EXPECT_EQ(evaluateBehaviorGuard(journalWith(rules, trades), "acct_a", now).status, GuardStatus::Clear);

    trades.insert(trades.begin(), openTrade("2026-03-09T03:10:00.000Z"));
    const auto r = evaluateBehaviorGuard(journalWith(rules, trades), "acct_a", now);
    EXPECT_EQ(r.status, GuardStatus::Block);
    EXPECT_EQ(messages(r), std::vector<std::string>{"Daily trade cap reached - 5/5 today (your rule)"});
}

// The cap applies to the session named in the call, and only to trades of the current day. LONDON
// has three trades, but one was opened on the 9th, so the count is 2/2. NEW_YORK_AM has one trade
// and stays under the cap.
TEST(Guard, SessionCapNeedsASessionName)
{
    BehaviorRules rules;
    rules.sessionMaxTrades = TradeCountRule{true, "warn", 2, {}};
    const auto inSession = [](const char* session, const char* openedAt) {
        return edited(openTrade(openedAt), [&](Trade& t) { t.session = session; });
    };
    const auto j = journalWith(rules, {inSession("LONDON", "2026-03-10T09:00:00.000Z"),
                                       inSession("LONDON", "2026-03-10T08:00:00.000Z"),
                                       inSession("NEW_YORK_AM", "2026-03-10T14:00:00.000Z"),
                                       inSession("LONDON", "2026-03-09T08:00:00.000Z")});
    ScopedTz tz("UTC");
    const auto now = at("2026-03-10T15:00:00.000Z");
    EXPECT_EQ(evaluateBehaviorGuard(j, "acct_a", now).status, GuardStatus::Clear);
    // An empty session name switches the check off, just as leaving out the argument does.
    EXPECT_EQ(evaluateBehaviorGuard(j, "acct_a", now, "").status, GuardStatus::Clear);
    EXPECT_EQ(evaluateBehaviorGuard(j, "acct_a", now, "NEW_YORK_AM").status, GuardStatus::Clear);
    EXPECT_EQ(messages(evaluateBehaviorGuard(j, "acct_a", now, "LONDON")),
              std::vector<std::string>{"Session trade cap reached for LONDON - 2/2 (your rule)"});
}

TEST(Guard, ReadsOnlyTheAccountsOwnTradesAndRules)
{
    BehaviorRules rules;
    rules.dailyMaxTrades = TradeCountRule{true, "warn", 2, {}};
    Journal j = journalWith(rules, {});
    Account other;
    other.id = "acct_b";
    // Appended after acct_a, which keeps acct_a first in the list and therefore the owner of
    // trades that carry no account id.
    j.accounts.push_back(other);
    const auto mine = openTrade("2026-03-10T09:00:00.000Z");
    const auto unowned = openTrade("2026-03-10T10:00:00.000Z"); // no accountId: the first account's
    const auto theirs =
        edited(openTrade("2026-03-10T11:00:00.000Z"), [](Trade& t) { t.accountId = "acct_b"; });
    // The cap of 2 is met by the trade marked acct_a together with the one without an owner; the
    // acct_b trade does not belong to that count.
    j.trades = {edited(mine, [](Trade& t) { t.accountId = "acct_a"; }), unowned, theirs};
    ScopedTz tz("UTC");
    const auto now = at("2026-03-10T15:00:00.000Z");
    EXPECT_EQ(evaluateBehaviorGuard(j, "acct_a", now).status, GuardStatus::Warn);
    // acct_b has no rules of its own.
    EXPECT_EQ(evaluateBehaviorGuard(j, "acct_b", now).status, GuardStatus::Clear);
    // An unknown id falls back to the working account's rules, with no trades of its own.
    EXPECT_EQ(evaluateBehaviorGuard(j, "acct_x", now).status, GuardStatus::Clear);
}

// A rule without its number is skipped, not read as zero. This matters most for the daily cap,
// where a limit of 0 would count as reached at once. The evaluation is one minute after a loss,
// inside the 15 minutes that the switched-off cooldown would otherwise cover.
TEST(Guard, RulesSwitchedOffOrWithoutNumbersAreIgnored)
{
    BehaviorRules rules;
    rules.cooldownAfterLoss = CooldownAfterLossRule{false, "block", 15, {}};
    rules.cooldownAfterConsecutiveLosses =
        CooldownAfterConsecutiveLossesRule{true, "block", std::nullopt, 30, {}};
    rules.dailyMaxTrades = TradeCountRule{true, "block", std::nullopt, {}};
    // Neither the R threshold nor the money amount is set, so there is nothing to measure the loss
    // against.
    rules.requireReviewAfterLargeLoss =
        RequireReviewAfterLargeLossRule{true, "block", std::optional<double>(std::nullopt), {}, {}};
    const auto r = evaluateBehaviorGuard(journalWith(rules, {closedTrade(-100, "2026-03-10T10:00:00.000Z")}),
                                         "acct_a", at("2026-03-10T10:01:00.000Z"));
    EXPECT_EQ(r.status, GuardStatus::Clear);
}

} // namespace
} // namespace qm
