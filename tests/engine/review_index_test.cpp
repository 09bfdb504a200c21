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

} // namespace
} // namespace qm
