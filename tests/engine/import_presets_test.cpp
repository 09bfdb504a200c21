// Each known layout against a file written from the platform's published column list: it is
// recognised from its header row, read past title lines and other sections, and gives the trades
// the file holds, with nothing read into wrong data.
#include "engine/import_fills.h"
#include "engine/import_presets.h"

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
    const ImportRules rules =
        importRules(table.headers, mapping, preset.zone.empty() ? kZone : std::string(preset.zone), order);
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
        // Only the Trades section's executions; a negative quantity is a sale; times Eastern.
        {"ibkr_activity_statement.csv",
         "ibkr-activity-trades",
         {{"AAPL", D::Long, 230.5, 232.25, 100, "2025-01-28T14:31:02.000Z", "2025-01-28T15:15:00.000Z",
           1.75 * 100 - 2.02, P::Stock},
          {"ESH5", D::Short, 6050.25, 6040.25, 1, "2025-01-28T16:00:00.000Z", "2025-01-28T16:30:00.000Z",
           10 * 50 - 4.5, P::Futures}}},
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
