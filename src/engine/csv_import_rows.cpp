// Checking a data row into an import row: errors and warnings in their fixed order, the P&L
// estimate, the composed notes and the fingerprint that finds duplicates.
#include "engine/csv_import.h"
#include "engine/csv_import_detail.h"
#include "engine/instruments.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>

namespace qm {

using namespace import_detail;

namespace {

// Looks up a row's cells by field instead of column position. It owns nothing: the span, the
// mapping reference and every view it returns are good only while the row's strings stay alive and
// unmoved.
struct RowCells {
    std::span<const std::string> cells;
    const ColumnMapping& mapping;

    // The mapped cell trimmed; empty when unmapped or the row is shorter.
    std::string_view operator()(ImportField field) const
    {
        // The mapping applies to the whole table but rows can be shorter, so the index is checked
        // against this row. A field mapped to column 7 in a row of 5 cells reads as empty, just
        // like an unmapped one.
        const std::optional<std::size_t>& column = mapping[field];
        if (!column || *column >= cells.size()) {
            return {};
        }
        return trimCell(cells[*column]);
    }
};

// Builds messages such as: Invalid quantity "abc". The prefix brings its own trailing space; the 3
// extra bytes reserved are the two quotes and the full stop.
std::string quoted(std::string_view prefix, std::string_view cell)
{
    std::string message;
    message.reserve(prefix.size() + cell.size() + 3);
    message.append(prefix);
    message.push_back('"');
    message.append(cell);
    message.append("\".");
    return message;
}

// A price or size that is present: an error when the cell is empty or not a positive number.
std::optional<double> readPositive(std::string_view cell, std::string_view missing, std::string_view invalid,
                                   std::vector<std::string>& errors)
{
    if (cell.empty()) {
        errors.emplace_back(missing);
        return std::nullopt;
    }
    const std::optional<double> value = readImportNumber(cell);
    // Written as !(value > 0) so that NaN is rejected along with zero and negatives. The rejected
    // number is still returned, so a filled result does not mean a valid one; checkImportRow tests
    // for > 0 again before it calculates with entry or quantity.
    if (!value || !(*value > 0)) {
        errors.push_back(quoted(invalid, cell));
    }
    return value;
}

// Reads one date cell into ISO text. An empty cell adds the missing message and leaves timeMissing
// as the caller set it, so that row gets the error without a second warning about a defaulted
// time.
std::optional<std::string> readTime(std::string_view cell, std::string_view zone, DateOrder order,
                                    std::string_view missing,
                                    std::string_view unreadable, bool& timeMissing,
                                    std::vector<std::string>& errors)
{
    if (cell.empty()) {
        errors.emplace_back(missing);
        return std::nullopt;
    }
    ImportDate date = readImportDate(cell, zone, order);
    if (!date.iso) {
        errors.push_back(quoted(unreadable, cell));
    }
    timeMissing = date.timeMissing;
    // The explicit move is needed because iso is a member of a local, which a plain return would
    // copy.
    return std::move(date.iso);
}

// Joins the user's notes and a bracketed block of broker details. Notes "Late entry" with ID T-77
// and account Main give "Late entry", a blank line, then "[Imported — Broker ID: T-77 · Account:
// Main]". With no details the notes come back unchanged and no empty brackets are added.
std::string composeNotes(const RowCells& cell)
{
    std::string notes(cell(ImportField::Notes));
    std::string imported;
    const auto addPart = [&](std::string_view label, std::string_view value) {
        if (value.empty()) {
            return;
        }
        if (!imported.empty()) {
            imported.append(" \xC2\xB7 "); // " · "
        }
        imported.append(label);
        imported.append(value);
    };
    // The broker ID has to stay first, with this exact label: brokerIdInNotes searches for the
    // opening bracket text and the label as one marker. Reordering or rewording it would stop
    // saved trades from matching their rows on a later import.
    addPart("Broker ID: ", cell(ImportField::BrokerId));
    addPart("Account: ", cell(ImportField::Account));
    addPart("Tags: ", cell(ImportField::Tags));
    if (imported.empty()) {
        return notes;
    }
    if (!notes.empty()) {
        notes.append("\n\n");
    }
    notes.append("[Imported \xE2\x80\x94 "); // "[Imported — "
    notes.append(imported);
    notes.push_back(']');
    return notes;
}

// Writes nothing for an absent value, leaving an empty slot between separators, so a missing price
// and a price of 0 give different keys.
void appendNumber(std::string& out, const std::optional<double>& value)
{
    if (value) {
        appendJsNumber(out, *value);
    }
}

// The one place where the key is laid out, shared by rows and saved trades so that both sides
// compare as plain text. Separators are written even for missing values, which keeps each field in
// its position: symbol ABC with only entry 1, exit 2 and quantity 3 gives "ABC||||1|2|3".
std::string fingerprintOf(std::string_view symbol, std::optional<Direction> direction,
                          std::string_view openIso, std::string_view closeIso,
                          const std::optional<double>& entry, const std::optional<double>& exit,
                          const std::optional<double>& quantity, std::string_view brokerId)
{
    std::string key;
    key.reserve(96);
    key.append(upperCopy(trimCell(symbol)));
    key.push_back('|');
    if (direction) {
        key.append(toString(*direction));
    }
    key.push_back('|');
    key.append(openIso);
    key.push_back('|');
    key.append(closeIso);
    key.push_back('|');
    appendNumber(key, entry);
    key.push_back('|');
    appendNumber(key, exit);
    key.push_back('|');
    appendNumber(key, quantity);
    // The ID is added only when present, so two fills alike in time, price and size stay distinct
    // if their IDs differ. It also means that a key with an ID never equals the same trade's key
    // without one.
    if (!brokerId.empty()) {
        key.push_back('|');
        key.append(brokerId);
    }
    return key;
}

// The broker id of an imported trade's notes: "[Imported — Broker ID: T-77 · Account: Main]".
std::string_view brokerIdInNotes(std::string_view notes)
{
    constexpr std::string_view kMarker = "[Imported \xE2\x80\x94 Broker ID: ";
    // Searches from the end, so if the notes hold several such blocks the last one counts.
    const std::size_t start = notes.rfind(kMarker);
    if (start == std::string_view::npos) {
        return {};
    }
    std::string_view rest = notes.substr(start + kMarker.size());
    // The ID ends at the next separator or at the last closing bracket, whichever comes first.
    // npos is the largest value, so min picks the one that was found; if neither is there, the
    // result is empty.
    const std::size_t end = std::min(rest.find(" \xC2\xB7 "), rest.rfind(']'));
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// Sets the zone alone and leaves every other rule at its default, for the overloads that take just
// a zone.
ImportRules rulesInZone(std::string_view zone)
{
    ImportRules rules;
    rules.zone = zone;
    return rules;
}

} // namespace

// Collects the date rules for a whole file from its header row. A zone named in a header is kept
// apart from the general zone, because checkImportRow prefers it and falls back to the general one
// when it is empty.
ImportRules importRules(std::span<const std::string> headers, const ColumnMapping& mapping,
                                std::string_view zone, DateOrder order)
{
    ImportRules rules;
    rules.zone = zone;
    rules.order = order;
    const auto headerZone = [&](ImportField field) {
        const std::optional<std::size_t>& column = mapping[field];
        return column && *column < headers.size() ? importZoneOfHeader(headers[*column]) : std::string();
    };
    rules.openZone = headerZone(ImportField::OpenTime);
    rules.closeZone = headerZone(ImportField::CloseTime);
    // "Time (UTC)" beside a plain "Date": the time column names the zone.
    if (rules.openZone.empty()) {
        rules.openZone = headerZone(ImportField::OpenClock);
    }
    if (rules.closeZone.empty()) {
        rules.closeZone = headerZone(ImportField::CloseClock);
    }
    return rules;
}

// Adds up the mapped fee column and the extra fee columns by absolute value, so brokers that write
// costs as -3.50 and those that write 3.50 come out alike: -3.50 and -1.20 give 4.70. The result
// stays empty when no cell holds a usable number, which keeps "no fees given" apart from fees of
// 0.
std::optional<double> importRowFees(std::span<const std::string> cells, const ColumnMapping& mapping,
                                    const ImportRules& rules)
{
    std::optional<double> total;
    const auto add = [&](std::optional<std::size_t> column) {
        if (!column || *column >= cells.size()) {
            return;
        }
        if (const std::optional<double> amount = readImportNumber(trimCell(cells[*column]));
            amount && std::isfinite(*amount)) {
            total = total.value_or(0) + std::abs(*amount);
        }
    };
    add(mapping[ImportField::Fees]);
    for (const std::size_t column : rules.moreFeeColumns) {
        // Skips the main fee column if it is listed again among the extras, which would count it
        // twice. When no fee column is mapped the comparison is always unequal, so the extras are
        // still added.
        if (column != mapping[ImportField::Fees]) {
            add(column);
        }
    }
    return total;
}

// Converts a quantity given in units to lots, but only if the rules say the file counts units and
// the instrument is sized in lots by default. In all other cases the quantity is returned
// untouched, which the caller takes as "nothing converted".
double importSizeOf(double quantity, std::string_view symbol, InstrumentProfile profile, const ImportRules& rules)
{
    if (!rules.unitQuantities || defaultPositionMode(profile) != PositionMode::Lot) {
        return quantity;
    }
    const double lot = contractMultiplier(symbol, profile, PositionMode::Lot, rules.assumptions);
    // Also catches NaN, and guards the division below.
    if (!(lot > 0)) {
        return quantity;
    }
    // Rounded to a billionth of a lot, so that 11900.31 units are 0.1190031 lots and not a digit
    // more; a size smaller than that stays unrounded rather than becoming none.
    const double lots = quantity / lot;
    const double rounded = std::round(lots * 1e9) / 1e9;
    // With a lot of 100000, 0.00003 units are 3e-10 lots; times 1e9 that is 0.3, which rounds to
    // 0, so the unrounded 3e-10 is returned. The finite check does the same for sizes so large
    // that the multiplication overflows.
    return rounded > 0 && std::isfinite(rounded) ? rounded : lots;
}

std::string import_detail::unitsAsLotsNote(double units, double lots)
{
    std::string note;
    appendJsNumber(note, units);
    note += " units read as ";
    appendJsNumber(note, lots);
    note += lots == 1 ? " lot." : " lots.";
    return note;
}

ImportRow checkImportRow(std::span<const std::string> cells, int rowNumber, const ColumnMapping& mapping,
                         std::string_view zone)
{
    return checkImportRow(cells, rowNumber, mapping, rulesInZone(zone));
}

ImportRow checkImportRow(std::span<const std::string> cells, int rowNumber, const ColumnMapping& mapping,
                         const ImportRules& dates)
{
    // Copies the cells into a temporary record, which selects the overload below that takes
    // ownership.
    return checkImportRow(CsvRecord(cells.begin(), cells.end()), rowNumber, mapping, dates);
}

// Does the actual checking; the other overloads end up here. Problems never stop it early: errors
// and warnings are gathered in the order of the checks, and the row is returned with whatever
// could be read.
ImportRow checkImportRow(CsvRecord&& cells, int rowNumber, const ColumnMapping& mapping,
                         const ImportRules& dates)
{
    ImportRow row;
    row.rowNumber = rowNumber;
    // The cells move into the row before RowCells is built, because its views must point at their
    // final place. Changing row.raw further down would leave those views dangling.
    row.raw = std::move(cells);
    const RowCells cell{row.raw, mapping};
    auto& errors = row.errors;

    const std::string_view symbolCell = cell(ImportField::Symbol);
    row.symbol = upperCopy(symbolCell);
    if (symbolCell.empty()) {
        errors.emplace_back("Missing symbol.");
    }

    const std::string_view directionCell = cell(ImportField::Direction);
    if (directionCell.empty()) {
        errors.emplace_back("Missing direction.");
    } else {
        row.direction = readImportDirection(directionCell);
        if (!row.direction) {
            errors.push_back(quoted("Unrecognized direction ", directionCell));
        }
    }

    row.entry =
        readPositive(cell(ImportField::Entry), "Missing entry price.", "Invalid entry price ", errors);
    row.exit = readPositive(cell(ImportField::Exit), "Missing exit price.", "Invalid exit price ", errors);
    row.quantity =
        readPositive(cell(ImportField::Quantity), "Missing quantity.", "Invalid quantity ", errors);

    bool openTimeMissing = false;
    bool closeTimeMissing = false;
    const std::string_view openZone = dates.openZone.empty() ? dates.zone : dates.openZone;
    const std::string_view closeZone = dates.closeZone.empty() ? dates.zone : dates.closeZone;
    // A date and a time of day in two columns are read as one.
    const auto dateCell = [&](ImportField date, ImportField clock, std::string& joined) -> std::string_view {
        if (!mapping[clock]) {
            return cell(date);
        }
        joined = joinDateAndClock(cell(date), cell(clock));
        return joined;
    };
    // Declared outside the lambda because dateCell returns a view into them, which must last until
    // readTime has finished.
    std::string openJoined;
    std::string closeJoined;
    row.openIso = readTime(dateCell(ImportField::OpenTime, ImportField::OpenClock, openJoined), openZone, dates.order,
                           "Missing open date/time.", "Could not parse open date ", openTimeMissing, errors);
    row.closeIso =
        readTime(dateCell(ImportField::CloseTime, ImportField::CloseClock, closeJoined), closeZone, dates.order,
                 "Missing close date/time.", "Could not parse close date ", closeTimeMissing, errors);

    // P&L: the broker's figure when there is one, else worked out from the prices.
    if (mapping[ImportField::Pnl]) {
        row.pnl = readImportNumber(cell(ImportField::Pnl));
    }
    const std::string_view instrumentCell = cell(ImportField::Instrument);
    // A named instrument wins over one inferred from the symbol. This has to be settled before the
    // size conversion and the P&L estimate, as both depend on the profile.
    row.instrumentProfile = instrumentCell.empty() ? importInstrumentOfSymbol(row.symbol, dates.assumptions)
                                                   : readImportInstrument(instrumentCell);
    std::string sizeNote;
    if (row.quantity && *row.quantity > 0) {
        const double size = importSizeOf(*row.quantity, row.symbol, row.instrumentProfile, dates);
        if (size != *row.quantity) {
            sizeNote = unitsAsLotsNote(*row.quantity, size);
            // The converted size replaces the quantity here, ahead of the estimate and the
            // fingerprint, so both use lots. The note records the original figure for the user.
            row.quantity = size;
        }
    }
    row.fees = importRowFees(row.raw, mapping, dates);
    // An unreadable P&L cell counts as no figure, so it is estimated too. A figure from the broker
    // is left as it is, without fees taken off.
    if (!row.pnl && row.direction && row.entry && *row.entry > 0 && row.exit && row.quantity &&
        *row.quantity > 0) {
        const double move =
            *row.direction == Direction::Long ? *row.exit - *row.entry : *row.entry - *row.exit;
        // As the trade builder will price it: a futures point, a lot of gold or of a currency.
        const double multiplier =
            contractMultiplier(row.symbol, row.instrumentProfile, PositionMode::Unit, dates.assumptions);
        // A short of 2 from 100 to 95 with multiplier 1 and fees of 1.50 gives (100 - 95) * 2 -
        // 1.50 = 8.50.
        row.pnl = move * *row.quantity * multiplier - row.fees.value_or(0);
        row.pnlEstimated = true;
    }

    row.stopLoss = readImportNumber(cell(ImportField::StopLoss));
    row.takeProfit = readImportNumber(cell(ImportField::TakeProfit));
    const std::string_view setupCell = cell(ImportField::Setup);
    const std::string_view strategyCell = cell(ImportField::Strategy);
    row.setup = std::string(setupCell.empty() ? strategyCell : setupCell);
    const std::string_view sessionCell = cell(ImportField::Session);
    row.session = readImportSession(sessionCell);
    row.notes = composeNotes(cell);
    if (!sizeNote.empty()) {
        row.notes += row.notes.empty() ? "" : "\n\n";
        row.notes += sizeNote;
    }
    row.brokerId = std::string(cell(ImportField::BrokerId));

    const bool setupMissing = setupCell.empty() && strategyCell.empty();
    const bool notesMissing = cell(ImportField::Notes).empty();
    auto& warnings = row.warnings;
    // Adds up the conditions of the checks below as 0 or 1 to reserve the exact number of
    // warnings. Keep the two in step when adding a warning; a mismatch affects only allocation,
    // not the result.
    warnings.reserve(static_cast<std::size_t>(openTimeMissing + closeTimeMissing + !row.stopLoss +
                                              !row.takeProfit + (row.pnlEstimated || !row.pnl) +
                                              setupMissing + sessionCell.empty() + notesMissing));
    if (openTimeMissing) {
        warnings.push_back("Open time not specified \xE2\x80\x94 defaulted to 00:00.");
    }
    if (closeTimeMissing) {
        warnings.push_back("Close time not specified \xE2\x80\x94 defaulted to 00:00.");
    }
    if (!row.stopLoss) {
        warnings.push_back("Missing stop loss \xE2\x80\x94 risk/R multiple may need review.");
    }
    if (!row.takeProfit) {
        warnings.push_back("Missing take profit \xE2\x80\x94 planned R:R may need review.");
    }
    if (row.pnlEstimated) {
        warnings.push_back("P&L was not provided \xE2\x80\x94 estimated from entry, exit, and quantity. "
                           "Review before relying on it.");
    } else if (!row.pnl) {
        warnings.push_back("P&L missing and could not be estimated.");
    }
    if (setupMissing) {
        warnings.push_back("Missing setup.");
    }
    if (sessionCell.empty()) {
        warnings.push_back("Missing session.");
    }
    if (notesMissing) {
        warnings.push_back("Missing notes.");
    }

    // Comes last because it reads the finished row: upper-case symbol, ISO times, converted
    // quantity and broker ID.
    row.fingerprint = importRowFingerprint(row);
    return row;
}

std::vector<ImportRow> checkImportRows(std::span<const CsvRecord> rows, const ColumnMapping& mapping,
                                       std::string_view zone)
{
    return checkImportRows(rows, mapping, rulesInZone(zone));
}

std::vector<ImportRow> checkImportRows(std::span<const CsvRecord> rows, const ColumnMapping& mapping,
                                       const ImportRules& dates)
{
    std::vector<ImportRow> results;
    results.reserve(rows.size());
    int rowNumber = 0;
    for (const CsvRecord& cells : rows) {
        // Numbers start at 1 for the first record passed in and follow the input order, including
        // rows that turn out to have errors.
        results.push_back(checkImportRow(cells, ++rowNumber, mapping, dates));
    }
    return results;
}

// Same result as the overload above, but each record's strings are handed over to its row instead
// of being copied, which matters for large files. The caller's vector is left empty.
std::vector<ImportRow> checkImportRows(std::vector<CsvRecord>&& rows, const ColumnMapping& mapping,
                                       const ImportRules& dates)
{
    std::vector<ImportRow> results;
    results.reserve(rows.size());
    int rowNumber = 0;
    for (CsvRecord& cells : rows) {
        results.push_back(checkImportRow(std::move(cells), ++rowNumber, mapping, dates));
    }
    rows.clear();
    return results;
}

// Missing times become empty text, so rows with errors get a fingerprint as well.
std::string importRowFingerprint(const ImportRow& row)
{
    const auto text = [](const std::optional<std::string>& iso) {
        return iso ? std::string_view(*iso) : std::string_view();
    };
    return fingerprintOf(row.symbol, row.direction, text(row.openIso), text(row.closeIso), row.entry,
                         row.exit, row.quantity, row.brokerId);
}

// Gives a saved trade the key its import row would have. The broker ID is recovered from the
// notes, so editing that block there changes the key.
std::string tradeFingerprint(const Trade& trade)
{
    const std::string_view closedAt = trade.closedAt ? std::string_view(*trade.closedAt) : std::string_view();
    return fingerprintOf(trade.symbol, trade.direction, trade.openedAt, closedAt, trade.entryPrice,
                         trade.exitPrice, trade.positionInput, brokerIdInNotes(trade.notes));
}

// Takes the set by value so that it can grow with the rows seen so far without touching the
// caller's copy if one was passed. A row is marked if its key belongs to a known trade or an
// earlier row: of two equal new rows, the first stays unmarked and the second is the duplicate.
void markDuplicateRows(std::vector<ImportRow>& rows, std::unordered_set<std::string> knownFingerprints)
{
    for (ImportRow& row : rows) {
        row.isDuplicate = !knownFingerprints.insert(row.fingerprint).second;
    }
}

} // namespace qm
