/*
 * Checks that sample trades can be put into a journal, recognised there and taken out again
 * without touching the trader's own. A journal with two real trades and a second, active account
 * is the usual starting point. Loading goes through withSampleData, while sampleTrades gives the
 * same two trades for a closer look at their fields, JSON and CSV. Recognition rests on the text
 * of the notes, so the notes serve as identity throughout.
 */
#include "store/sample_data.h"

#include "model/journal_ops.h"
#include "model/json_codec.h"
#include "store/csv_export.h"

#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

using namespace std::chrono;

const Instant kNow = sys_days{2026y / 7 / 9} + 15h;

// The second account is made the active one, so a sample linked to merely the first account would
// be noticed.
Journal journalWithRealTrades()
{
    Journal journal = freshJournal(kNow - days{30});
    Account second;
    second.id = "acct_second";
    second.name = "Second";
    journal.accounts.push_back(second);
    journal.activeAccountId = "acct_second";
    for (const char* note : {"real one", "real two"}) {
        Trade t;
        t.id = std::string("trade_") + note;
        t.notes = note;
        journal.trades.push_back(std::make_shared<const Trade>(t));
    }
    return journal;
}

// Ids differ on each load, so the tests compare notes, which also shows the order of the trades.
std::vector<std::string> notesOf(const Journal& journal)
{
    std::vector<std::string> notes;
    for (const TradePtr& t : journal.trades) {
        notes.push_back(t->notes);
    }
    return notes;
}

// A second load replaces the earlier samples instead of adding two more, and the real trades keep
// their order behind them.
TEST(SampleData, LoadingTwiceLeavesTwoSamplesBeforeTheRealTrades)
{
    const Journal once = withSampleData(journalWithRealTrades(), kNow);
    const Journal twice = withSampleData(once, kNow + minutes{5});
    const std::vector<std::string> expected{"Sample disciplined winner.", "Sample broken-plan loser.",
                                            "real one", "real two"};
    EXPECT_EQ(notesOf(once), expected);
    EXPECT_EQ(notesOf(twice), expected);
    EXPECT_NE(once.trades[0]->id, twice.trades[0]->id); // fresh samples each time
    // The opening time is that of the second load, 15:00 plus five minutes, which confirms that
    // the old sample was not kept.
    EXPECT_EQ(twice.trades[0]->openedAt, "2026-07-09T15:05:00.000Z");
    EXPECT_TRUE(hasSampleTrades(twice));

    const Journal cleared = withoutSampleData(twice);
    EXPECT_EQ(notesOf(cleared), (std::vector<std::string>{"real one", "real two"}));
    EXPECT_FALSE(hasSampleTrades(cleared));
}

// Pins the stored values, including those that have to agree with each other.
TEST(SampleData, TheTwoTradesAsStored)
{
    const Journal journal = journalWithRealTrades();
    const std::vector<TradePtr> samples = sampleTrades(journal, kNow);
    ASSERT_EQ(samples.size(), 2u);
    const Trade& winner = *samples[0];
    const Trade& loser = *samples[1];

    EXPECT_TRUE(winner.id.starts_with("trade_"));
    // Both links come from the journal passed in: its active account and its active plan.
    EXPECT_EQ(winner.accountId, "acct_second");
    EXPECT_EQ(winner.tradingPlanId, activePlan(journal)->id);
    EXPECT_EQ(winner.symbol, "EURUSD");
    EXPECT_EQ(winner.instrumentProfile, InstrumentProfile::Forex);
    EXPECT_EQ(winner.direction, Direction::Long);
    EXPECT_EQ(winner.pnl, 500);
    EXPECT_EQ(winner.setup, "Trend Pullback");
    EXPECT_EQ(winner.strategy, "Trend Pullback");
    EXPECT_EQ(winner.session, "NEW_YORK");
    EXPECT_EQ(winner.fees, 0);
    EXPECT_TRUE(winner.ruleChecks.empty());

    EXPECT_EQ(loser.symbol, "MNQ");
    EXPECT_EQ(loser.instrumentProfile, InstrumentProfile::Futures);
    EXPECT_EQ(loser.direction, Direction::Short);
    // The numbers fit together: a short from 19500 closed at 19520 loses 20 points for -40, so 2 a
    // point. The stop is 10 points away, giving a risk of 20, and the target 40 points away,
    // giving a reward of 80. The result is -40 / 20 = -2, worse than -1 because the exit lies
    // beyond the stop.
    EXPECT_EQ(loser.entryPrice, 19500);
    EXPECT_EQ(loser.exitPrice, 19520);
    EXPECT_EQ(loser.stopLoss, 19510);
    EXPECT_EQ(loser.takeProfit, 19460);
    EXPECT_EQ(loser.pnl, -40);
    EXPECT_EQ(loser.rMultiple, -2);
    EXPECT_EQ(loser.plannedRisk, 20);
    EXPECT_EQ(loser.plannedReward, 80);
    EXPECT_EQ(loser.disciplineScore, 58);
    EXPECT_FALSE(loser.followedPlan);

    // The fields and words no typed slot holds are written as given.
    const std::string winnerJson = encodeTrade(winner);
    EXPECT_NE(winnerJson.find("\"positionMode\":\"LOTS\""), std::string::npos);
    EXPECT_NE(winnerJson.find("\"market\":\"FOREX\""), std::string::npos);
    EXPECT_NE(winnerJson.find("\"actualRiskReward\":1"), std::string::npos);
    EXPECT_NE(encodeTrade(loser).find("\"positionMode\":\"CONTRACTS\""), std::string::npos);

    // A sample exports its zero fees.
    const std::string csv = tradesCsv(samples, journal.accounts);
    // The searched text runs across the notes, fees and id columns, which ties the zero to the
    // fees of this very row.
    EXPECT_NE(csv.find("\"Sample disciplined winner.\",\"0\",\"" + winner.id + "\""), std::string::npos);
}

// With nothing to link to, the optional ids stay unset instead of holding an empty text, and both
// samples are still made.
TEST(SampleData, WithoutPlansOrAccountsTheLinksStayEmpty)
{
    Journal bare;
    const std::vector<TradePtr> samples = sampleTrades(bare, kNow);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_FALSE(samples[0]->tradingPlanId);
    EXPECT_FALSE(samples[0]->accountId);
}

// The whole sentence has to occur, full stop included, but other text may surround it. The second
// note lacks just the full stop and is not taken for a sample.
TEST(SampleData, SampleTextAnywhereInTheNotes)
{
    Trade t;
    t.notes = "Imported.\n\nSample broken-plan loser. Edited later";
    EXPECT_TRUE(isSampleTrade(t));
    t.notes = "Sample disciplined winner";
    EXPECT_FALSE(isSampleTrade(t));
}

} // namespace
} // namespace qm
