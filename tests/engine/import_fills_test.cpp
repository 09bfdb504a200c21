#include "engine/import_fills.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

const std::string kZone = "America/New_York";

FillGrouping group(const std::string& csv)
{
    const ImportTable table = readImportTable(csv);
    const ColumnMapping mapping = autoMapFillColumns(table.headers);
    return groupFills(table.rows, mapping, importRules(table.headers, mapping, kZone, DateOrder::MonthFirst));
}

TEST(FillSide, WordsOfBrokersExports)
{
    const std::vector<std::pair<std::string, std::optional<Direction>>> cases{
        {"Buy", Direction::Long},         {"B", Direction::Long},           {"BOT", Direction::Long},
        {"Long", Direction::Long},        {"BTO", Direction::Long},         {"BTC", Direction::Long},
        {"BC", Direction::Long},          {"Buy to Cover", Direction::Long}, {"sell", Direction::Short},
        {"S", Direction::Short},          {"SLD", Direction::Short},        {"Short", Direction::Short},
        {"STC", Direction::Short},        {"STO", Direction::Short},        {"SS", Direction::Short},
        {"Sell_Short", Direction::Short}, {"Dividend", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& [cell, side] : cases) {
        EXPECT_EQ(readFillSide(cell), side) << cell;
    }
}

// Scale in, scale out, a reversal through zero, a cancelled order, a dividend row and a position
// left open: two accounts, two contracts.
TEST(FillGrouping, FlatToFlatPerAccountAndContract)
{
    const FillGrouping g = group(
        "Account,Symbol,Side,Qty,Price,Time,Commission,Order ID,Status\n"
        "A,ESH5,Buy,1,5000,03/03/2025 09:30:00,2.1,o1,Filled\n"     // 1 opens long 1
        "A,ESH5,Buy,1,5004,03/03/2025 09:31:00,2.1,o2,Filled\n"     // 2 long 2
        "A,NQH5,Sell,1,20000,03/03/2025 09:31:30,2.1,o3,Filled\n"   // 3 opens short NQ
        "A,ESH5,Sell,1,5010,03/03/2025 09:40:00,2.1,o4,Filled\n"    // 4 long 1
        "A,ESH5,Sell,3,5012,03/03/2025 09:45:00,6.3,o5,Filled\n"    // 5 closes long, opens short 2
        "A,ESH5,Buy,2,5008,03/03/2025 09:50:00,4.2,o6,Filled\n"     // 6 closes short
        "A,ESH5,Buy,5,5001,03/03/2025 09:51:00,0,o7,Cancelled\n"    // 7 skipped
        "A,SPY,Dividend,0,0,03/03/2025 09:52:00,0,,\n"              // 8 skipped
        "B,ESH5,Buy,1,4999,03/03/2025 09:29:00,2.1,o9,Filled\n"     // 9 another account, left open
        "A,NQH5,Buy,1,19990,03/03/2025 09:35:00,2.1,o10,Filled\n"   // 10 closes the NQ short
        "A,ESH5,Buy,x,5000,03/03/2025 09:55:00,2.1,o11,Filled\n");  // 11 refused
    EXPECT_EQ(g.fillCount, 8);
    EXPECT_EQ(g.skipped, 2);
    ASSERT_EQ(g.rows.size(), 4u); // three trades and the refused row
    ASSERT_EQ(g.fills.size(), 4u);

    const ImportRow& scaled = g.rows[0];
    EXPECT_EQ(g.fills[0], (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(scaled.direction, Direction::Long);
    EXPECT_EQ(scaled.entry, 5002);     // (5000 + 5004) / 2
    EXPECT_EQ(scaled.exit, 5011);      // (5010 + 5012) / 2
    EXPECT_EQ(scaled.quantity, 2);     // the largest position held
    EXPECT_EQ(scaled.openIso, "2025-03-03T14:30:00.000Z");
    EXPECT_EQ(scaled.closeIso, "2025-03-03T14:45:00.000Z");
    // A point of ES is 50; a third of fill 5's fees belongs here.
    EXPECT_NEAR(*scaled.pnl, 18 * 50 - (2.1 * 3 + 2.1), 1e-9);
    EXPECT_TRUE(scaled.pnlEstimated);
    EXPECT_EQ(scaled.brokerId, "o1");
    EXPECT_TRUE(scaled.errors.empty());

    const ImportRow& nq = g.rows[1];
    EXPECT_EQ(g.fills[1], (std::vector<int>{3, 10}));
    EXPECT_EQ(nq.direction, Direction::Short);
    EXPECT_EQ(nq.symbol, "NQH5");
    EXPECT_NEAR(*nq.pnl, 10 * 20 - 4.2, 1e-9);

    const ImportRow& reversed = g.rows[2];
    EXPECT_EQ(g.fills[2], (std::vector<int>{5, 6}));
    EXPECT_EQ(reversed.direction, Direction::Short);
    EXPECT_EQ(reversed.entry, 5012);
    EXPECT_EQ(reversed.exit, 5008);
    EXPECT_EQ(reversed.quantity, 2);
    EXPECT_EQ(reversed.openIso, "2025-03-03T14:45:00.000Z");

    const ImportRow& refused = g.rows[3];
    EXPECT_EQ(refused.rowNumber, 11);
    EXPECT_EQ(refused.errors, (std::vector<std::string>{"Invalid quantity \"x\"."}));
    EXPECT_TRUE(g.fills[3].empty());

    ASSERT_EQ(g.open.size(), 1u);
    EXPECT_EQ(g.open[0].account, "B");
    EXPECT_EQ(g.open[0].quantity, 1);
    EXPECT_EQ(g.open[0].fills, (std::vector<int>{9}));
}

// A signed quantity gives the side; fills are walked in time order even when the file is not.
TEST(FillGrouping, SignedQuantitiesInAnyFileOrder)
{
    const FillGrouping g = group("Symbol,Quantity,Fill Price,Time\n"
                                 "EURUSD,-10000,1.0830,2025-03-03 10:05:00\n"
                                 "EURUSD,10000,1.0850,2025-03-03 10:00:00\n");
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0].direction, Direction::Long);
    EXPECT_EQ(g.rows[0].entry, 1.085);
    EXPECT_EQ(g.fills[0], (std::vector<int>{2, 1}));
    EXPECT_TRUE(g.open.empty());
}

} // namespace
} // namespace qm
