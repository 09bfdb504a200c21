#pragma once
// Known layouts of brokers' and platforms' exports: where the header row is, which column is which
// field, how the dates are written and whether the rows are trades or single fills. A preset reads
// the file into the same table the hand mapping works on, so everything after it is shared.

#include "engine/csv_import.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Whether a file's rows are whole trades or single executions to be grouped.
enum class ImportKind {
    Trades,
    Fills,
};

// A column of a layout: the field it fills and its header as normaliseHeader gives it; `nth`
// picks among headers that repeat ("Time" for the open and again for the close).
struct PresetColumn {
    ImportField field;
    std::string_view header;
    int nth = 0;
};

// How a layout's rows come.
enum class PresetShape {
    Plain,       // one row per trade or per fill
    BoughtSold,  // one row per round trip with its buy and sell side, the earlier one opening it
    Section,     // lines of a multi-section statement: "Trades,Header,..." and "Trades,Data,..."
};

struct ImportPreset {
    std::string_view key;  // for --preset: "tradovate-performance"
    std::string_view name; // as the map step lists it
    ImportKind kind = ImportKind::Trades;
    std::optional<DateOrder> order; // none: the file's own evidence decides
    std::string_view zone;          // the file's zone; empty for the trading time zone
    PresetShape shape = PresetShape::Plain;
    std::string_view section;                // Section shape: the lines' first field
    std::vector<std::string_view> signature; // normalised headers that all appear in its header row
    std::vector<PresetColumn> columns;
    std::string_view source; // where the layout comes from, for the list
    // Quantities in units of the underlying (a currency pair's base currency, ounces of a metal),
    // turned into the lots such instruments are sized in (see ImportRules::unitQuantities).
    bool unitQuantities = false;
};

// Every known layout, in the order the map step lists them.
const std::vector<ImportPreset>& importPresets();
const ImportPreset* findImportPreset(std::string_view key);

// The one layout whose header row appears in the first lines of the text (title lines above it
// allowed); none when no layout or more than one fits.
const ImportPreset* recognizeImportPreset(std::string_view text);

// The text read as the layout: title lines and other sections dropped, the header row found, the
// rows up to the end of the section (a line with only its first cell, a repeated header or a
// total line ends or is passed over), and a BoughtSold row turned into one trade row with its
// direction. Not the layout: status NoHeaderAndRow with a warning that says so.
ImportTable readPresetTable(std::string_view text, const ImportPreset& preset);

// The layout's columns found in the table's headers; a column the file lacks stays unmapped.
ColumnMapping presetMapping(const ImportPreset& preset, std::span<const std::string> headers);

// What the layout tells the rules beyond the mapping: quantities counted in units, and its further
// columns of commission and fees (only while the fees field keeps the layout's own column).
void applyPresetRules(ImportRules& rules, const ImportPreset& preset, std::span<const std::string> headers,
                      const ColumnMapping& mapping);

// "Tradovate — Performance (trades)": as lists show it.
std::string presetListLabel(const ImportPreset& preset);

} // namespace qm
