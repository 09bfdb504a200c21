/*
 * Checks a file's raw records into import rows and derives the preview's counts, its texts and the
 * trades to create from them. checkImportFile runs the checks first, then marks duplicates, then
 * counts, because the counts depend on the duplicate marks. importTradeInputs later selects by the
 * same test that countImportRows uses for willImport, so both agree as long as the rows are
 * unchanged in between. The functions keep no state between calls.
 */
#include "engine/import_preview.h"

#include <algorithm>
#include <cmath>

namespace qm {

ImportCounts countImportRows(std::span<const ImportRow> rows)
{
    ImportCounts counts;
    counts.rows = static_cast<int>(rows.size());
    // Each row lands in exactly one group, errors first, so errors, duplicates and willImport add
    // up to rows. Warnings is a part of willImport: of 10 rows with 2 errors and 3 other
    // duplicates, 5 will import, and only those 5 can count as warnings.
    for (const ImportRow& row : rows) {
        if (!row.errors.empty()) {
            ++counts.errors;
        } else if (row.isDuplicate) {
            ++counts.duplicates;
        } else {
            ++counts.willImport;
            counts.warnings += row.warnings.empty() ? 0 : 1;
        }
    }
    return counts;
}

std::unordered_set<std::string> knownImportFingerprints(std::span<const TradePtr> trades)
{
    std::unordered_set<std::string> known;
    known.reserve(trades.size());
    for (const TradePtr& trade : trades) {
        // Null entries are skipped. Trades with equal fingerprints share one entry, so the set can
        // be smaller than the list.
        if (trade) {
            known.insert(tradeFingerprint(*trade));
        }
    }
    return known;
}

TradeInput importTradeInput(const ImportRow& row)
{
    TradeInput in;
    in.symbol = row.symbol;
    // Without a direction the field keeps the default that TradeInput gives it.
    if (row.direction) {
        in.direction = std::string(toString(*row.direction));
    }
    in.instrumentProfile = std::string(toString(row.instrumentProfile));
    in.positionMode = std::string(toString(PositionMode::Unit));
    in.entryPrice = Loose::nullable(row.entry);
    in.exitPrice = Loose::nullable(row.exit);
    in.stopLoss = Loose::nullable(row.stopLoss);
    in.takeProfit = Loose::nullable(row.takeProfit);
    in.positionInput = Loose::nullable(row.quantity);
    in.leverage = 1;
    in.openedAt = Loose::nullable(row.openIso);
    in.closedAt = Loose::nullable(row.closeIso);
    in.setup = row.setup;
    in.strategy = row.setup;
    in.session = row.session;
    in.notes = row.notes;
    // Stored beside the gross P&L, as a logged trade's fees are.
    in.fees = Loose::optional(row.fees);
    in.followedPlan = true;
    // An estimated or non-finite figure is not passed on as the broker's own; pnlOverride then
    // keeps its default.
    if (row.pnl && !row.pnlEstimated && std::isfinite(*row.pnl)) {
        in.pnlOverride = *row.pnl;
    }
    return in;
}

std::vector<TradeInput> importTradeInputs(std::span<const ImportRow> rows)
{
    std::vector<TradeInput> inputs;
    for (const ImportRow& row : rows) {
        // Relies on duplicates having been marked already; on rows fresh from checkImportRow this
        // would test a mark not yet set.
        if (row.errors.empty() && !row.isDuplicate) {
            inputs.push_back(importTradeInput(row));
        }
    }
    return inputs;
}

ImportCheckResult checkImportFile(const ImportCheckRequest& request,
                                  const std::function<bool(std::size_t, std::size_t)>& progress,
                                  const std::atomic<bool>* stop)
{
    // The number of rows checked between two polls. With 4500 rows, progress hears 0, 2000, 4000
    // and finally 4500.
    constexpr std::size_t kSlice = 2000;
    ImportCheckResult result;
    const std::size_t total = request.rows.size();
    result.rows.reserve(total);
    for (std::size_t start = 0; start < total; start += kSlice) {
        // The stop flag is asked first, so progress isn't called once it is set. Relaxed order is
        // enough because no other data is read on the strength of the flag.
        if ((stop && stop->load(std::memory_order_relaxed)) || (progress && !progress(start, total))) {
            // Looks the same as the result for a file without rows, so a caller that stops the
            // check has to remember that it did.
            return {};
        }
        const std::size_t end = std::min(total, start + kSlice);
        for (std::size_t i = start; i < end; ++i) {
            // Rows are numbered from 1 across the slices, counting data rows only.
            result.rows.push_back(
                checkImportRow(request.rows[i], static_cast<int>(i) + 1, request.mapping, request.dates));
        }
    }
    // Runs once over the complete list, and before the counting, which reads the marks it sets.
    markDuplicateRows(result.rows, request.knownFingerprints);
    result.counts = countImportRows(result.rows);
    if (progress) {
        // The work is done by now, so the answer is ignored. A request without rows gets just this
        // call, with 0 and 0.
        progress(total, total);
    }
    return result;
}

namespace {

std::string counted(std::size_t n, std::string_view one, std::string_view many)
{
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace

std::string detectedTableText(std::size_t columns, std::size_t rows, char delimiter)
{
    // Any delimiter other than these three is reported as a comma.
    const std::string_view name = delimiter == '\t'  ? "tab"
                                  : delimiter == ';' ? "semicolon"
                                  : delimiter == '|' ? "pipe"
                                                     : "comma";
    return "Detected " + counted(columns, "column", "columns") + " and " + counted(rows, "row", "rows") +
           " using " + std::string(name) + "-delimited parsing.";
}

std::string missingRequiredText(const ColumnMapping& mapping)
{
    const std::vector<ImportField> missing = unmappedRequiredFields(mapping);
    // The empty text doubles as the sign that nothing is missing.
    if (missing.empty()) {
        return {};
    }
    std::string text = "Map all required fields before continuing: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        text += i == 0 ? "" : ", ";
        text += importFieldInfo(missing[i]).label;
    }
    return text + ".";
}

std::string previewShowingText(std::size_t shown, std::size_t rows)
{
    return "Showing the first " + std::to_string(shown) + " of " + counted(rows, "row", "rows") +
           ". Rows with errors or duplicates are skipped automatically.";
}

std::string importRowStatus(const ImportRow& row)
{
    // The first test that holds decides, so a duplicate mark hides errors and warnings.
    if (row.isDuplicate) {
        return "Duplicate";
    }
    if (!row.errors.empty()) {
        return "Error";
    }
    return row.warnings.empty() ? "Valid" : "Warning";
}

std::string importRowNote(const ImportRow& row)
{
    // Views avoid copying the texts and are valid only while the row is. One error and two
    // warnings show the error, the first warning and the ellipsis.
    std::vector<std::string_view> messages;
    for (const std::string& error : row.errors) {
        messages.push_back(error);
    }
    for (const std::string_view warning : row.warnings) {
        messages.push_back(warning);
    }
    std::string note;
    for (std::size_t i = 0; i < messages.size() && i < 2; ++i) {
        note += i == 0 ? "" : " ";
        note += messages[i];
    }
    if (messages.size() > 2) {
        note += " \xE2\x80\xA6"; // " …"
    }
    return note;
}

std::string importColumnLabel(std::span<const std::string> headers, std::size_t column)
{
    // The column is counted from zero, so a blank header at index 2 becomes "Column 3". An index
    // past the headers gets such a label too.
    if (column < headers.size() && !headers[column].empty()) {
        return headers[column];
    }
    return "Column " + std::to_string(column + 1);
}

} // namespace qm
