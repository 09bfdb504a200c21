// Each known layout against a file written from the platform's published column list: it is
// recognised from its header row, read past title lines and other sections, and gives the trades
// the file holds, with nothing read into wrong data.
#include "engine/import_fills.h"
#include "engine/import_presets.h"
#include "engine/import_preview.h"
#include "engine/trade_builder.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

const std::string kZone = "America/New_York";

std::string fixture(const std::string& name)
{
    std::ifstream in(std::filesystem::path(QM_TEST_DATA_DIR) / "import" / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Expected {
    std::string symbol;
    Direction direction;
    double entry;
    double exit;
    double quantity;
    std::string openIso;
    std::string closeIso;
    double pnl;
    InstrumentProfile profile;
};

struct PresetCase {
    std::string file;
    std::string key;
    std::vector<Expected> trades; // the rows without errors, in order
    std::size_t refused = 0;      // rows with errors
};

// The rows a file gives when read as the layout, as the preview and import-check read it.
std::vector<ImportRow> readAs(const ImportPreset& preset, const std::string& text, FillGrouping* grouping = nullptr)
{
    const ImportTable table = readPresetTable(text, preset);
    EXPECT_EQ(table.status, ImportTextStatus::Ok) << preset.key;
    const ColumnMapping mapping = presetMapping(preset, table.headers);
    const DateOrder order =
        preset.order ? *preset.order : suggestedDateOrder(detectDateOrder(table.rows, importDateColumns(mapping)));
    ImportRules rules =
        importRules(table.headers, mapping, preset.zone.empty() ? kZone : std::string(preset.zone), order);
    applyPresetRules(rules, preset, table.headers, mapping);
    if (preset.kind == ImportKind::Fills) {
        FillGrouping grouped = groupFills(table.rows, mapping, rules);
        std::vector<ImportRow> rows = grouped.rows;
        if (grouping) {
            *grouping = std::move(grouped);
        }
        return rows;
    }
    return checkImportRows(table.rows, mapping, rules);
}

TEST(ImportPresets, EachLayoutIsRecognisedAndReadFromItsFixture)
{
    using D = Direction;
    using P = InstrumentProfile;
    const std::vector<PresetCase> cases{
        {"quellmark_export.csv",
         "quellmark",
         {{"ES", D::Long, 6050.25, 6055.25, 1, "2025-01-28T14:31:00.000Z", "2025-01-28T14:45:00.000Z", 250,
           P::Futures}}},
        // "$(58.50)" is a loss; a round trip sold first is short; equal times cannot tell.
        {"tradovate_performance.csv",
         "tradovate-performance",
         {{"MESH5", D::Long, 6050.25, 6044.50, 2, "2025-01-28T14:31:02.000Z", "2025-01-28T14:35:40.000Z", -58.50,
           P::Futures},
          {"MESH5", D::Short, 6046.00, 6040.00, 1, "2025-01-28T15:01:03.000Z", "2025-01-28T15:02:15.000Z", 28.50,
           P::Futures}},
         1},
        {"topstepx_trades.csv",
         "topstepx-trades",
         {{"MNQH5", D::Long, 21000.25, 21010.50, 2, "2025-01-28T14:31:02.000Z", "2025-01-28T14:35:40.000Z", 41,
           P::Futures},
          {"MNQH5", D::Short, 21020, 21025, 1, "2025-01-28T15:00:00.000Z", "2025-01-28T15:02:00.000Z", -10,
           P::Futures}}},
        // Day-first dates told by the file itself; "($62.50)" a loss.
        {"ninjatrader_trades.csv",
         "ninjatrader-trades",
         {{"ES 03-25", D::Long, 6050.25, 6049.00, 1, "2025-01-28T14:31:02.000Z", "2025-01-28T14:35:40.000Z", -62.50,
           P::Futures},
          {"ES 03-25", D::Short, 6055, 6050, 2, "2025-01-28T15:00:00.000Z", "2025-01-28T15:05:00.000Z", 500,
           P::Futures}}},
        // Title lines above, the Orders section below; yyyy.mm.dd dates.
        {"metatrader5_history.csv",
         "metatrader5-positions",
         {{"XAUUSD", D::Long, 2755.40, 2761.90, 0.10, "2025-01-28T14:31:02.000Z", "2025-01-28T15:15:40.000Z", 65,
           P::Metal},
          {"EURUSD", D::Short, 1.04210, 1.04010, 1, "2025-01-28T16:02:00.000Z", "2025-01-28T18:20:10.000Z", 200,
           P::Forex}}},
        // Fills: a crossing sale closes the long and opens a short with the rest.
        {"ninjatrader_executions.csv",
         "ninjatrader-executions",
         {{"NQ 03-25", D::Long, 21000.25, 21011.25, 2, "2025-01-28T14:31:02.000Z", "2025-01-28T14:36:00.000Z",
           (21011.25 - 21000.25) * 2 * 20 - (4.12 + 2.06 + 6.18 / 3), P::Futures},
          {"NQ 03-25", D::Short, 21012, 21005, 2, "2025-01-28T14:36:00.000Z", "2025-01-28T14:50:00.000Z",
           7 * 2 * 20 - (6.18 * 2 / 3 + 4.12), P::Futures}}},
        {"tradovate_orders.csv",
         "tradovate-orders",
         {{"ESH5", D::Long, 6050.25, 6057.5, 2, "2025-01-28T14:31:02.000Z", "2025-01-28T14:45:30.000Z",
           7.25 * 2 * 50, P::Futures}}},
        // Only the Trades section's executions; a negative quantity is a sale; times Eastern. The
        // forex lines count euros, not lots: 20,000 EUR are 0.2 lots, each pip of them worth $2.
        {"ibkr_activity_statement.csv",
         "ibkr-activity-trades",
         {{"AAPL", D::Long, 230.5, 232.25, 100, "2025-01-28T14:31:02.000Z", "2025-01-28T15:15:00.000Z",
           1.75 * 100 - 2.02, P::Stock},
          {"ESH5", D::Short, 6050.25, 6040.25, 1, "2025-01-28T16:00:00.000Z", "2025-01-28T16:30:00.000Z",
           10 * 50 - 4.5, P::Futures},
          {"EUR.USD", D::Long, 1.0412, 1.0437, 0.2, "2025-01-28T17:05:10.000Z", "2025-01-28T18:40:00.000Z",
           (1.0437 - 1.0412) * 20000 - 4, P::Forex}}},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = fixture(c.file);
        ASSERT_FALSE(text.empty());
        const ImportPreset* recognised = recognizeImportPreset(text);
        ASSERT_NE(recognised, nullptr);
        EXPECT_EQ(recognised->key, c.key);
        const std::vector<ImportRow> rows = readAs(*recognised, text);
        std::vector<const ImportRow*> valid;
        std::size_t refused = 0;
        for (const ImportRow& row : rows) {
            if (row.errors.empty()) {
                valid.push_back(&row);
            } else {
                ++refused;
            }
        }
        EXPECT_EQ(refused, c.refused);
        ASSERT_EQ(valid.size(), c.trades.size());
        for (std::size_t i = 0; i < valid.size(); ++i) {
            const ImportRow& row = *valid[i];
            const Expected& want = c.trades[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(row.symbol, want.symbol);
            EXPECT_EQ(row.direction, want.direction);
            EXPECT_DOUBLE_EQ(row.entry.value_or(-1), want.entry);
            EXPECT_DOUBLE_EQ(row.exit.value_or(-1), want.exit);
            EXPECT_DOUBLE_EQ(row.quantity.value_or(-1), want.quantity);
            EXPECT_EQ(row.openIso.value_or(""), want.openIso);
            EXPECT_EQ(row.closeIso.value_or(""), want.closeIso);
            EXPECT_NEAR(row.pnl.value_or(-1e9), want.pnl, 1e-6);
            EXPECT_EQ(row.instrumentProfile, want.profile);
        }
    }
}

// What the preview shows reaches the journal: an IBKR forex trade counted in euros is stored in
// lots, priced 100,000 units a lot as a logged forex trade is, and keeps its commissions beside
// the gross P&L; a futures trade keeps its fees too.
TEST(ImportPresets, ForexUnitsAndFeesReachTheBuiltTrade)
{
    const std::vector<ImportRow> rows = readAs(*findImportPreset("ibkr-activity-trades"), fixture("ibkr_activity_statement.csv"));
    const std::vector<TradeInput> inputs = importTradeInputs(rows);
    ASSERT_EQ(inputs.size(), 3U);
    const Instant now = test::at("2025-02-01T12:00:00.000Z");
    const Trade futures = buildTrade(inputs[1], nullptr, {}, {}, now);
    EXPECT_EQ(futures.fees, 4.5);
    EXPECT_EQ(futures.pnl, 500);
    EXPECT_EQ(netAfterFees(futures), 495.5);

    ASSERT_EQ(rows[2].symbol, "EUR.USD");
    EXPECT_EQ(rows[2].fees, 4);
    EXPECT_NE(rows[2].notes.find("20000 units read as 0.2 lots."), std::string::npos);
    const Trade forex = buildTrade(inputs[2], nullptr, {}, {}, now);
    EXPECT_EQ(forex.instrumentProfile, InstrumentProfile::Forex);
    EXPECT_EQ(forex.positionInput, 0.2);
    EXPECT_EQ(forex.calculatedUnits, 20000);
    EXPECT_EQ(forex.pnl, 50);
    EXPECT_EQ(forex.fees, 4);
    EXPECT_EQ(netAfterFees(forex), 46);
    // Imported again, the stored trade is the row's duplicate.
    EXPECT_EQ(tradeFingerprint(forex), rows[2].fingerprint);

    // The same lines in a layout that counts lots are left as they are.
    EXPECT_EQ(importSizeOf(20000, "EUR.USD", InstrumentProfile::Forex, ImportRules{}), 20000);
    ImportRules units;
    units.unitQuantities = true;
    EXPECT_EQ(importSizeOf(250, "XAGUSD", InstrumentProfile::Metal, units), 0.05);
    EXPECT_EQ(importSizeOf(100, "AAPL", InstrumentProfile::Stock, units), 100);
    EXPECT_EQ(importSizeOf(2, "ESH5", InstrumentProfile::Futures, units), 2);
}

// A layout that gives commission and fees in several columns adds them up; once the trader maps
// the fees to another column, only that column counts.
TEST(ImportPresets, FeesAddUpAcrossALayoutsColumns)
{
    const ImportPreset& ninja = *findImportPreset("ninjatrader-trades");
    const std::vector<ImportRow> rows = readAs(ninja, fixture("ninjatrader_trades.csv"));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_NEAR(rows[0].fees.value_or(-1), 4.12 + 1.14 + 0.04, 1e-9);
    EXPECT_NEAR(rows[1].fees.value_or(-1), 8.24, 1e-9);
    EXPECT_NEAR(readAs(*findImportPreset("topstepx-trades"), fixture("topstepx_trades.csv"))[0].fees.value_or(-1), 0.74,
                1e-9);

    const ImportTable table = readPresetTable(fixture("ninjatrader_trades.csv"), ninja);
    ColumnMapping mapping = presetMapping(ninja, table.headers);
    ImportRules rules;
    applyPresetRules(rules, ninja, table.headers, mapping);
    EXPECT_EQ(rules.moreFeeColumns.size(), 4U);
    mapping[ImportField::Fees] = 16; // "Exchange Fee" alone
    applyPresetRules(rules, ninja, table.headers, mapping);
    EXPECT_TRUE(rules.moreFeeColumns.empty());
    EXPECT_NEAR(importRowFees(table.rows[0], mapping, rules).value_or(-1), 1.14, 1e-9);
}

TEST(ImportPresets, FillLayoutsCountWhatTheyPassOver)
{
    FillGrouping grouping;
    readAs(*findImportPreset("tradovate-orders"), fixture("tradovate_orders.csv"), &grouping);
    EXPECT_EQ(grouping.fillCount, 4);
    EXPECT_EQ(grouping.skipped, 1); // the cancelled order
    ASSERT_EQ(grouping.open.size(), 1U);
    EXPECT_EQ(grouping.open[0].symbol, "ESH5");
    EXPECT_EQ(grouping.open[0].fills, std::vector<int>{5});
    ASSERT_FALSE(grouping.fills.empty());
    EXPECT_EQ(grouping.fills[0], (std::vector<int>{1, 2, 3}));
}

// A file of another layout, or no layout, is not read as one: it says so instead.
TEST(ImportPresets, AnotherLayoutIsRefusedWithANotice)
{
    const ImportTable table =
        readPresetTable(fixture("topstepx_trades.csv"), *findImportPreset("ninjatrader-trades"));
    EXPECT_EQ(table.status, ImportTextStatus::NoHeaderAndRow);
    ASSERT_EQ(table.warnings.size(), 1U);
    EXPECT_NE(table.warnings[0].find("not a NinjaTrader"), std::string::npos);

    EXPECT_EQ(recognizeImportPreset("symbol,side,entry,exit\nES,Long,1,2\n"), nullptr);
    EXPECT_EQ(recognizeImportPreset(""), nullptr);
    EXPECT_EQ(recognizeImportPreset("\x01\x02garbage"), nullptr);
    for (const ImportPreset& preset : importPresets()) {
        EXPECT_EQ(findImportPreset(preset.key), &preset);
        EXPECT_FALSE(preset.columns.empty()) << preset.key;
    }
}

} // namespace
} // namespace qm
