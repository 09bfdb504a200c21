#pragma once
// Reading a broker's export of closed trades: the import fields, the delimiter guess, the
// quote-aware parser, automatic column mapping, the cell readers and the checking of every data
// row into an import row with its errors, warnings and duplicate fingerprint.
//
// Nothing here fails: a bad cell becomes an error or warning of its row.

#include "model/enums.h"
#include "model/records.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

// ---- Import fields -------------------------------------------------------------------------

// In the order the mapping table shows them.
enum class ImportField {
    Symbol,
    Direction,
    Entry,
    Exit,
    Quantity,
    OpenTime,
    CloseTime,
    Pnl,
    Instrument,
    StopLoss,
    TakeProfit,
    Fees,
    Setup,
    Session,
    Notes,
    Tags,
    BrokerId,
    Status,
    Account,
    Strategy,
};
inline constexpr std::size_t kImportFieldCount = 20;

struct ImportFieldInfo {
    ImportField field;
    std::string_view key;   // "openTime"
    std::string_view label; // "Open Date/Time"
    bool required;
    bool recommended;
};

// Every field, in mapping-table order.
const std::array<ImportFieldInfo, kImportFieldCount>& importFields();
const ImportFieldInfo& importFieldInfo(ImportField field);

// For each field at most one 0-based column; several fields may share a column.
struct ColumnMapping {
    std::array<std::optional<std::size_t>, kImportFieldCount> columns{};

    std::optional<std::size_t>& operator[](ImportField f) { return columns[static_cast<std::size_t>(f)]; }
    const std::optional<std::size_t>& operator[](ImportField f) const
    {
        return columns[static_cast<std::size_t>(f)];
    }
    bool operator==(const ColumnMapping&) const = default;
};

// The required fields without a column, in field order.
std::vector<ImportField> unmappedRequiredFields(const ColumnMapping& mapping);

// ---- Text to records -----------------------------------------------------------------------

// Trim, lower case, "_"/"-" runs to one blank, drop everything but a-z 0-9 blank "/" "&",
// collapse blanks, trim: "Entry Price ($)" -> "entry price", "open_time" -> "open time".
std::string normaliseHeader(std::string_view header);

// Comma, tab, semicolon or vertical bar, judged on the first five non-blank lines; comma when
// nothing fits better.
char detectDelimiter(std::string_view text);

// The fields of one line with the detection's quote rules (no line breaks inside quotes).
std::vector<std::string> splitDelimitedLine(std::string_view line, char delimiter);

using CsvRecord = std::vector<std::string>;

// Whether a spreadsheet would read the text as a formula: it begins with = + - @, a tab or a
// carriage return. The CSV export writes such a text with a leading apostrophe.
bool startsLikeFormula(std::string_view text);

// A quote that is never closed: everything after it was read into one cell.
struct UnclosedQuote {
    std::size_t record = 0; // 0-based record in which it opened (0 is the header row)
    std::size_t line = 0;   // 1-based line of the text on which it opened
};

// The whole text: quoted stretches may hold delimiters and line breaks; carriage returns outside
// quotes are dropped; records that are one blank field are dropped. Cells are not trimmed, but an
// apostrophe in front of what startsLikeFormula recognises (the export's guard) is taken off.
// `unclosed`, when given, is set when the text ends inside a quoted stretch.
std::vector<CsvRecord> parseDelimited(std::string_view text, char delimiter,
                                      std::optional<UnclosedQuote>* unclosed = nullptr);

enum class ImportTextStatus {
    Ok,
    Blank,          // nothing but white space (after a byte-order mark)
    NoHeaderAndRow, // fewer than two records
};

struct ImportTable {
    ImportTextStatus status = ImportTextStatus::Blank;
    char delimiter = ',';
    std::vector<std::string> headers; // the first record, cells trimmed
    std::vector<CsvRecord> rows;      // every later record, as parsed
    std::optional<UnclosedQuote> unclosedQuote;
    std::vector<std::string> warnings; // about the text as a whole
};

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string replaceInvalidUtf8(std::string_view text);

// A leading byte-order mark removed, bytes that are not UTF-8 replaced, the delimiter detected,
// the text parsed and split into the header row and the data rows.
ImportTable readImportTable(std::string_view text);

// Each field in alias order takes the leftmost header among its aliases that no earlier field took.
ColumnMapping autoMapColumns(std::span<const std::string> headers);

// ---- Cell readers --------------------------------------------------------------------------

// "$1,234.56" 1234.56, "1.234,56" 1234.56, "(45)" -45, "-12.5%" -12.5, "12,5" 12.5, "N/A" none.
std::optional<double> readImportNumber(std::string_view cell);

// long/buy/bought/bot/b and short/sell/sold/sld/s, any case.
std::optional<Direction> readImportDirection(std::string_view cell);

// STOCK for anything not recognised.
InstrumentProfile readImportInstrument(std::string_view cell);

// A session code, or empty.
std::string readImportSession(std::string_view cell);

struct ImportDate {
    std::optional<std::string> iso; // the instant, yyyy-MM-ddTHH:mm:ss.sssZ
    bool timeMissing = false;       // read from a date without a time of day (midnight taken)
};

// `zone` is the trading time zone's name (resolveTradingZone of the setting). Text with its own
// zone designator is an exact instant; other dates are wall-clock time in `zone`. Out-of-range
// fields (month 13, hour 25) carry into the next unit.
ImportDate readImportDate(std::string_view cell, std::string_view zone);

// ---- Rows ----------------------------------------------------------------------------------

struct ImportRow {
    int rowNumber = 0; // 1 for the first data row
    CsvRecord raw;
    std::string symbol; // trimmed, upper case
    std::optional<Direction> direction;
    std::optional<double> entry;
    std::optional<double> exit;
    std::optional<double> quantity;
    std::optional<std::string> openIso;
    std::optional<std::string> closeIso;
    std::optional<double> pnl;
    bool pnlEstimated = false;
    std::optional<double> stopLoss;
    std::optional<double> takeProfit;
    InstrumentProfile instrumentProfile = InstrumentProfile::Stock;
    std::string setup;
    std::string session;
    std::string notes;
    std::vector<std::string> errors;        // some quote their cell
    std::vector<std::string_view> warnings; // fixed texts with static storage
    std::string fingerprint;
    bool isDuplicate = false;
};

// One data row; `zone` as for readImportDate.
ImportRow checkImportRow(std::span<const std::string> cells, int rowNumber, const ColumnMapping& mapping,
                         std::string_view zone);

// The same, taking the cells over as the row's `raw` instead of copying them.
ImportRow checkImportRow(CsvRecord&& cells, int rowNumber, const ColumnMapping& mapping,
                         std::string_view zone);

// Every data row, numbered from 1.
std::vector<ImportRow> checkImportRows(std::span<const CsvRecord> rows, const ColumnMapping& mapping,
                                       std::string_view zone);
// The same, moving the rows' cells into the results (for a single pass over a parsed text).
std::vector<ImportRow> checkImportRows(std::vector<CsvRecord>&& rows, const ColumnMapping& mapping,
                                       std::string_view zone);

// symbol|direction|open|close|entry|exit|quantity, numbers in their shortest round-trip form.
std::string importRowFingerprint(const ImportRow& row);
// The same key for a stored trade, so that a trade imported from a row matches that row.
std::string tradeFingerprint(const Trade& trade);

// Marks, in order, every row whose fingerprint is known or was met on an earlier row; every
// row's fingerprint counts for the rows after it, errors or not.
void markDuplicateRows(std::vector<ImportRow>& rows, std::unordered_set<std::string> knownFingerprints);

} // namespace qm
