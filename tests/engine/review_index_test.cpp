// The Review page's scope data comes from one walk over the journal (review_index.h); these
// tests hold it to the figures the list functions compute from the scoped trades themselves, on
// seeded journals with the awkward cases mixed in: trades of unknown or missing accounts, open
// trades, equal times, breakeven trades, excluded and failed checks, and result times that are
// written unusually or cannot be read.
#include "engine/periods.h"
#include "engine/review_data.h"
#include "engine/review_index.h"
#include "engine/review_scope.h"
#include "engine/time_order.h"

#include "review_journals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

std::vector<TimedIndex> referenceTimeline(const std::vector<TradePtr>& closed)
{
    std::vector<TimedIndex> line;
    for (std::uint32_t i = 0; i < closed.size(); ++i) {
        if (const auto t = readInstant(resultTimeText(*closed[i]))) {
            line.push_back({t->time_since_epoch().count(), i});
        }
    }
    sortByTime(line);
    return line;
}

class ReviewIndexAgreement : public ::testing::TestWithParam<test::JournalCase>
{
};

TEST_P(ReviewIndexAgreement, ScopeDataMatchesTheListFunctions)
{
    const Journal j = test::seededJournal(GetParam());
    const ReviewIndex index = buildReviewIndex(j);
    for (const auto scope : {ReviewScope::Active, ReviewScope::All}) {
        SCOPED_TRACE(scope == ReviewScope::Active ? "active scope" : "all scope");
        const ReviewScopeData d = reviewScopeData(j, index, scope);
        const auto closed = scopedClosedTrades(j, scope);
        ASSERT_EQ(d.closed, closed);

        const RiskReview risk = riskReview(closed);
        EXPECT_EQ(d.risk.maxDD, risk.maxDD);
        EXPECT_EQ(d.risk.currentDD, risk.currentDD);
        EXPECT_EQ(d.risk.longestLossStreak, risk.longestLossStreak);
        EXPECT_EQ(d.risk.worstDay, risk.worstDay);
        EXPECT_EQ(d.risk.largestViolationLoss, risk.largestViolationLoss);
        EXPECT_EQ(d.trend, disciplineTrend(closed));
        EXPECT_EQ(d.drawdown, drawdownCurve(closed));

        const auto line = referenceTimeline(closed);
        ASSERT_EQ(d.timeline.size(), line.size());
        for (std::size_t i = 0; i < line.size(); ++i) {
            EXPECT_EQ(d.timeline[i].millis, line[i].millis) << i;
            EXPECT_EQ(d.timeline[i].index, line[i].index) << i;
        }
        EXPECT_EQ(d.comparison, accountComparison(j));
    }
}

INSTANTIATE_TEST_SUITE_P(Review, ReviewIndexAgreement,
                         ::testing::Values(test::JournalCase{"UsualTimes", 1, 0},
                                           test::JournalCase{"UsualTimesAgain", 2, 0},
                                           test::JournalCase{"SomeUnusualTimes", 3, 0.15},
                                           test::JournalCase{"ManyUnusualTimes", 4, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

void expectSameScopeData(const ReviewScopeData& got, const ReviewScopeData& want)
{
    EXPECT_EQ(got.scope, want.scope);
    EXPECT_EQ(got.scopeName, want.scopeName);
    EXPECT_EQ(got.showScopeChoice, want.showScopeChoice);
    EXPECT_EQ(got.closed, want.closed);
    ASSERT_EQ(got.timeline.size(), want.timeline.size());
    for (std::size_t i = 0; i < want.timeline.size(); ++i) {
        EXPECT_EQ(got.timeline[i].millis, want.timeline[i].millis) << i;
        EXPECT_EQ(got.timeline[i].index, want.timeline[i].index) << i;
    }
    EXPECT_EQ(got.risk.maxDD, want.risk.maxDD);
    EXPECT_EQ(got.risk.currentDD, want.risk.currentDD);
    EXPECT_EQ(got.risk.longestLossStreak, want.risk.longestLossStreak);
    EXPECT_EQ(got.risk.worstDay, want.risk.worstDay);
    EXPECT_EQ(got.risk.largestViolationLoss, want.risk.largestViolationLoss);
    EXPECT_EQ(got.trend, want.trend);
    EXPECT_EQ(got.drawdown, want.drawdown);
    EXPECT_EQ(got.reviews, want.reviews);
    EXPECT_EQ(got.comparison, want.comparison);
}

// The screen keeps each scope's figures and works them out again over their own storage after
// every commit, and over the other scope's when the scope changes: what was there before must
// leave no trace, whether the list grew, shrank, emptied or changed its unusual times.
TEST(ReviewScopeDataRefill, EqualsFreshFiguresWhateverWasThere)
{
    std::mt19937_64 g(31);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    const std::vector<test::JournalCase> cases = {{"Usual", 41, 0}, {"Unusual", 42, 0.3}, {"Mostly", 43, 0.7}};
    ReviewScopeData kept;
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Journal j = test::seededJournal(cases[pick(cases.size())]);
        // Some trades away, some edited, now and then none at all or a single account.
        j.trades.resize(step % 17 == 0 ? 0 : pick(j.trades.size() + 1));
        for (std::size_t k = 0, edits = pick(4); k < edits && !j.trades.empty(); ++k) {
            auto t = std::make_shared<Trade>(*j.trades[pick(j.trades.size())]);
            t->pnl = static_cast<double>(pick(300)) - 150;
            j.trades[pick(j.trades.size())] = t;
        }
        if (step % 11 == 0) {
            j.accounts.resize(1);
        }
        const ReviewIndex index = buildReviewIndex(j);
        const ReviewScope scope = pick(2) == 0 ? ReviewScope::Active : ReviewScope::All;
        fillReviewScopeData(kept, j, index, scope);
        expectSameScopeData(kept, reviewScopeData(j, index, scope));
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
