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

#include "review_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

struct JournalCase {
    const char* name;
    std::uint64_t seed;
    double unusualTimes; // share of result times not written as yyyy-MM-ddTHH:mm:ss.sssZ
};

std::string canonicalTime(std::mt19937_64& g)
{
    // Few distinct days and minutes, so that days, months and whole times repeat.
    std::uniform_int_distribution<int> month(1, 14), day(1, 3), minute(0, 3);
    const int m = month(g);
    char buf[96]; // room for any int, so the compiler can prove nothing is cut
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT1%d:00:00.000Z", m > 12 ? 2026 : 2025, m > 12 ? m - 12 : m,
                  day(g), minute(g));
    return buf;
}

std::string unusualTime(std::mt19937_64& g)
{
    static const std::vector<std::string> texts = {
        "2025-03-02T01:30:00+05:00", // another day in UTC than in its text
        "2025-03-02",
        "2025-04-30T23:59:59Z",
        "not a time",
        "",
        "2025-02-30T10:00:00.000Z",
    };
    return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(g)];
}

Journal seededJournal(const JournalCase& c)
{
    std::mt19937_64 g(c.seed);
    Journal j;
    j.accounts = {test::account("acct_a", "Main"), test::account("acct_b", " Prop "),
                  test::account("acct_c", "")};
    j.accounts[2].archived = true;
    j.activeAccountId = "acct_b";
    j.account = j.accounts[1];
    const std::vector<std::optional<std::string>> owners = {"acct_a", "acct_b", "acct_b",
                                                            "acct_c", "ghost",  std::nullopt};
    const std::vector<std::string> rules = {"Max Risk Per Trade", "Max Consecutive Losses",
                                            "Allowed Session"};
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> cents(-20000, 20000);
    for (int i = 0; i < 400; ++i) {
        const bool open = unit(g) < 0.1;
        const bool unusual = unit(g) < c.unusualTimes;
        const std::string at = unusual ? unusualTime(g) : canonicalTime(g);
        // Now and then the time sits in openedAt with an empty closedAt.
        Trade t = test::tradeRecord(open ? std::nullopt
                                         : std::optional<double>(unit(g) < 0.1 ? 0 : cents(g) / 100.0),
                                    unit(g) < 0.1 ? "" : at, at);
        if (open) {
            t.closedAt.reset();
        }
        t.accountId = owners[std::uniform_int_distribution<std::size_t>(0, owners.size() - 1)(g)];
        if (unit(g) < 0.8) {
            t.rMultiple = cents(g) / 5000.0;
        }
        t.disciplineScore = std::uniform_int_distribution<int>(0, 10)(g) * 10;
        t.followedPlan = unit(g) < 0.85;
        for (const auto& rule : rules) {
            RuleCheck check;
            check.ruleName = rule;
            check.passed = unit(g) < 0.85;
            t.ruleChecks.push_back(check);
        }
        j.trades.push_back(std::make_shared<const Trade>(std::move(t)));
    }
    return j;
}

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

class ReviewIndexAgreement : public ::testing::TestWithParam<JournalCase>
{
};

TEST_P(ReviewIndexAgreement, ScopeDataMatchesTheListFunctions)
{
    const Journal j = seededJournal(GetParam());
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
                         ::testing::Values(JournalCase{"UsualTimes", 1, 0},
                                           JournalCase{"UsualTimesAgain", 2, 0},
                                           JournalCase{"SomeUnusualTimes", 3, 0.15},
                                           JournalCase{"ManyUnusualTimes", 4, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qm
