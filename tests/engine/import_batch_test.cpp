/*
 * Checks buildImportBatch against a plain model that builds the same rows one at a time with
 * buildTrade, each seeing the journal and the rows before it. Seeded random batches go through
 * both, and the results are compared row by row, above all the message of the loss streak check,
 * which carries the count. A separate test feeds in one long run of losses with a known answer.
 * The model and the batch call must be given the same plan, time and fallback account, or they
 * differ for reasons unrelated to streaks.
 */
#include "engine/import_batch.h"

#include "engine/rule_checks.h"
#include "engine/trade_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

const Instant kNow = *parseIso("2025-06-02T15:00:00.000Z");

// A few opening times, so that many trades share an instant; the batch's "now" is among them.
const std::vector<std::string> kTimes = {"2025-06-02T13:00:00.000Z", "2025-06-02T14:00:00.000Z",
                                         "2025-06-02T15:00:00.000Z", "2025-06-02T16:00:00.000Z",
                                         "2025-06-02 14:00",         "not a time"};

struct Batch {
    std::vector<TradePtr> journal; // newest first
    std::vector<TradeInput> rows;
};

// Uses the raw mt19937 output with a remainder, not a library distribution, so a seed gives the
// same batch on every platform.
Batch randomBatch(unsigned seed, std::size_t journalSize, std::size_t rowCount)
{
    std::mt19937 rng(seed);
    // n must not be zero; the id draws add 3 to the journal size, which also keeps them valid for
    // an empty journal.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const auto pnl = [&]() -> std::optional<double> {
        switch (pick(4)) {
        case 0:
            return std::nullopt; // still open
        case 1:
            return 0.0;
        case 2:
            return 50.0;
        default:
            return -25.0;
        }
    };
    Batch b;
    for (std::size_t i = 0; i < journalSize; ++i) {
        auto t = std::make_shared<Trade>();
        // With 30 journal trades the ids run from j0 to j32, so repeats are common.
        t->id = "j" + std::to_string(pick(journalSize + 3)); // ids may repeat
        t->openedAt = kTimes[pick(kTimes.size())];
        t->pnl = pnl();
        b.journal.push_back(std::move(t));
    }
    for (std::size_t k = 0; k < rowCount; ++k) {
        TradeInput in;
        in.symbol = "NQ";
        in.entryPrice = 18000;
        in.stopLoss = 17990;
        in.positionInput = 1;
        if (pick(5) != 0) {
            in.openedAt = kTimes[pick(kTimes.size())];
        }
        if (pick(4) == 0) {
            in.id = "j" + std::to_string(pick(journalSize + 3)); // shares an id with a journal trade
        }
        // About a third of the rows stay without an account and so reach the fallback to the
        // active one.
        if (pick(3) != 0) {
            in.accountId = "acct_" + std::to_string(pick(2));
        }
        if (const auto p = pnl()) {
            in.pnlOverride = *p;
        }
        b.rows.push_back(std::move(in));
    }
    return b;
}

// The batch as the builder takes it row by row: the whole journal plus the rows built before,
// each put at the head of the list.
std::vector<Trade> builtOneByOne(const Batch& b, const Plan& plan)
{
    // A copy, so the batch itself is unchanged and can be given to buildImportBatch afterwards.
    std::vector<TradePtr> preceding = b.journal;
    std::vector<Trade> built;
    // Taken by value because the account may be filled in below.
    for (TradeInput in : b.rows) {
        // A missing or empty account gets the same id that the test passes to buildImportBatch;
        // the two strings must stay equal.
        if (const auto given = looseText(in.accountId); !given || given->empty()) {
            in.accountId = std::string("acct_active");
        }
        auto t = std::make_shared<const Trade>(buildTrade(in, &plan, preceding, {}, kNow));
        // Keeps the list newest first: the row just built is the first one the next row looks back
        // on.
        preceding.insert(preceding.begin(), t);
        built.push_back(*t);
    }
    return built;
}

// Returns a reference into the trade's own checks, so the trade must outlive it. If the check is
// absent, the test is marked as failed and a static empty check is returned, which lets the
// comparison go on.
const RuleCheck& streakCheck(const Trade& t)
{
    for (const RuleCheck& c : t.ruleChecks) {
        if (c.ruleName.str() == kRuleConsecutiveLosses) {
            return c;
        }
    }
    static const RuleCheck none;
    ADD_FAILURE() << "no loss streak check on " << t.id;
    return none;
}

TEST(ImportBatch, LossStreaksEqualBuildingRowByRow)
{
    for (const double limit : {0.0, 2.0}) { // 0 fails every check, so its message shows every streak
        Plan plan;
        plan.id = "plan_1";
        plan.maxConsecutiveLosses = limit;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            // Seeds divisible by 7 run with an empty journal and those divisible by 5 with a
            // single row; seed 35 has both.
            const Batch b = randomBatch(seed, seed % 7 == 0 ? 0 : 30, seed % 5 == 0 ? 1 : 40);
            const std::vector<Trade> expected = builtOneByOne(b, plan);
            const std::vector<TradePtr> got = buildImportBatch(b.rows, &plan, b.journal, {}, "acct_active", kNow);
            // Stops the test on a size difference, because the loop below indexes both lists by
            // the same k.
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t k = 0; k < got.size(); ++k) {
                SCOPED_TRACE("limit " + std::to_string(limit) + ", seed " + std::to_string(seed) + ", row " +
                             std::to_string(k));
                EXPECT_EQ(streakCheck(*got[k]).message.str(), streakCheck(expected[k]).message.str());
                EXPECT_EQ(streakCheck(*got[k]).passed, streakCheck(expected[k]).passed);
                EXPECT_EQ(got[k]->disciplineScore, expected[k].disciplineScore);
                EXPECT_EQ(got[k]->followedPlan, expected[k].followedPlan);
                EXPECT_EQ(got[k]->accountId, expected[k].accountId);
                EXPECT_EQ(got[k]->openedAt, expected[k].openedAt);
                EXPECT_EQ(got[k]->pnl, expected[k].pnl);
            }
        }
    }
}

// A long run of losses in the batch counts all of them, not only a window.
TEST(ImportBatch, ALongLosingRunIsCountedWhole)
{
    Plan plan;
    plan.maxConsecutiveLosses = 0;
    std::vector<TradeInput> rows;
    for (int minute = 0; minute < 500; ++minute) {
        TradeInput in;
        in.symbol = "ES";
        // The rows open one minute apart in rising order, so each one comes after all the losses
        // before it.
        in.openedAt = toIso(kNow + std::chrono::minutes(minute));
        in.pnlOverride = -10;
        rows.push_back(std::move(in));
    }
    const std::vector<TradePtr> got = buildImportBatch(rows, &plan, {}, {}, "acct", kNow);
    // The last of the 500 rows has 499 losses before it; its own loss is not counted.
    EXPECT_EQ(streakCheck(*got.back()).message.str(),
              "You traded after 499 consecutive losses, violating your stop rule.");
}

} // namespace
} // namespace qm
