#pragma once
// What the import wizard shows and hands on, worked out from checked import rows: the preview's
// counts and texts, the trades to import, and the checking of a whole file in slices so that a
// worker can report progress.

#include "engine/csv_import.h"
#include "engine/trade_input.h"
#include "model/records.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace qm {

// The preview's tiles. Duplicates and warnings count only rows without errors.
struct ImportCounts {
    int rows = 0;
    int willImport = 0; // no errors, not a duplicate
    int duplicates = 0;
    int errors = 0;
    int warnings = 0;   // no errors, not a duplicate, with warnings
};
ImportCounts countImportRows(std::span<const ImportRow> rows);

// The fingerprints of the trades the rows are compared with (the active account's).
std::unordered_set<std::string> knownImportFingerprints(std::span<const TradePtr> trades);

// The rows to import (no errors, not duplicates), in file order, as trade inputs: the broker's P&L
// as the override when it was read, none when it was only estimated.
std::vector<TradeInput> importTradeInputs(std::span<const ImportRow> rows);
TradeInput importTradeInput(const ImportRow& row);

// Everything the preview needs about a file, checked in one go.
struct ImportCheckRequest {
    std::vector<CsvRecord> rows; // the data rows
    ColumnMapping mapping;
    ImportRules dates;
    std::unordered_set<std::string> knownFingerprints;
};
struct ImportCheckResult {
    std::vector<ImportRow> rows; // with isDuplicate set
    ImportCounts counts;
};
// `progress`, when given, hears (rows checked, all rows) now and then and may return false to stop
// (the result is then empty). `stop`, when given, is polled as well.
ImportCheckResult checkImportFile(const ImportCheckRequest& request,
                                  const std::function<bool(std::size_t, std::size_t)>& progress = {},
                                  const std::atomic<bool>* stop = nullptr);

// ---- Texts ----

// "Detected 8 columns and 120 rows using comma-delimited parsing."
std::string detectedTableText(std::size_t columns, std::size_t rows, char delimiter);
// "Map all required fields before continuing: Symbol, Direction."; empty when all are mapped.
std::string missingRequiredText(const ColumnMapping& mapping);
// "Showing the first 25 of 120 rows. Rows with errors or duplicates are skipped automatically."
std::string previewShowingText(std::size_t shown, std::size_t rows);
// "Duplicate", "Error", "Warning" or "Valid".
std::string importRowStatus(const ImportRow& row);
// The row's errors then warnings, the first two joined by a blank, " …" when there are more.
std::string importRowNote(const ImportRow& row);
// A header as the mapping choice shows it: "Column 3" for a blank third header.
std::string importColumnLabel(std::span<const std::string> headers, std::size_t column);

// How many rows the preview lists.
inline constexpr std::size_t kImportPreviewRows = 25;

} // namespace qm
