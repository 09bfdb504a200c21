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
    OpenClock,  // the open's time of day when the file gives it in a column of its own
    CloseClock, // the same for the close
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
inline constexpr std::size_t kImportFieldCount = 22;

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

// The date cell joined with the time-of-day cell when the file gives them in two columns.
std::string joinDateAndClock(std::string_view date, std::string_view clock);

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
// The same with the header in the `headerRow`-th record (1-based, blank lines not counted): the
// title lines above it are dropped.
ImportTable readImportTable(std::string_view text, std::size_t headerRow);

// Each field in alias order takes the leftmost header among its aliases that no earlier field took.
ColumnMapping autoMapColumns(std::span<const std::string> headers);

// ---- Cell readers --------------------------------------------------------------------------

// "$1,234.56" 1234.56, "1.234,56" 1234.56, "(45)" -45, "-12.5%" -12.5, "12,5" 12.5, "N/A" none.
std::optional<double> readImportNumber(std::string_view cell);

// long/buy/bought/bot/b and short/sell/sold/sld/s, any case.
std::optional<Direction> readImportDirection(std::string_view cell);

// STOCK for anything not recognised.
InstrumentProfile readImportInstrument(std::string_view cell);

// The instrument type a symbol has when no column gives one, as the sizing calculator knows it:
// the trader's own symbols, built-in futures roots (also with a contract month, "ESH5") give
// FUTURES, six-letter currency pairs FOREX, gold, silver, platinum and palladium pairs METAL,
// anything else STOCK.
InstrumentProfile importInstrumentOfSymbol(std::string_view symbol, std::span<const InstrumentAssumption> assumptions);

// A session code, or empty.
std::string readImportSession(std::string_view cell);

struct ImportDate {
    std::optional<std::string> iso; // the instant, yyyy-MM-ddTHH:mm:ss.sssZ
    bool timeMissing = false;       // read from a date without a time of day (midnight taken)
};

// Which of the two first fields of a date such as 09/03/2026 is the month.
enum class DateOrder {
    MonthFirst,
    DayFirst,
};

// `zone` is the zone wall-clock dates are read in: the trading time zone's name
// (resolveTradingZone of the setting), another zone of the tz database, "UTC" or a fixed offset
// "UTC+02:00". A date that names its own zone or offset ("...Z", "-04:00", "3:05 PM EST",
// "14:00 UTC+2") is that exact instant. Seconds are kept. A calendar field out of range
// (month 13, day 45, 30 February, hour 25) gives no date.
ImportDate readImportDate(std::string_view cell, std::string_view zone);
ImportDate readImportDate(std::string_view cell, std::string_view zone, DateOrder order);

// Whether `zone` can be given to readImportDate as a file's zone: a tz database name, "UTC" or
// "UTC+hh:mm".
bool isImportZone(std::string_view zone);

// The zone a column's header names ("Open Time (UTC)", "Time UTC+2", "Fill Time (ET)") in the form
// readImportDate takes, or empty.
std::string importZoneOfHeader(std::string_view header);

// What the numeric dates (a/b/yyyy with "/", "." or "-") of some columns say about their order.
enum class DateOrderEvidence {
    NoNumericDates,
    MonthFirst,  // some second field above 12, no first field above 12
    DayFirst,    // some first field above 12, no second field above 12
    Ambiguous,   // numeric dates, but every field 12 or less: either order reads them
    Conflicting, // both kinds: no order reads every row
};
DateOrderEvidence detectDateOrder(std::span<const CsvRecord> rows, std::span<const std::size_t> columns);

// The open and close columns of a mapping, where the dates are.
std::vector<std::size_t> importDateColumns(const ColumnMapping& mapping);

// Day first when the file's dates show it, else month first.
DateOrder suggestedDateOrder(DateOrderEvidence evidence);

// What the trader should know about reading the file's dates in `chosen` order, or empty.
std::string dateOrderNotice(DateOrderEvidence evidence, DateOrder chosen);

// ---- Rows ----------------------------------------------------------------------------------

// How a file's rows are read: its dates, and the instrument assumptions that tell a futures
// symbol from a stock.
struct ImportRules {
    std::string zone; // for dates without a zone of their own: the trading zone, or the file's zone
    DateOrder order = DateOrder::MonthFirst;
    std::string openZone;  // a zone the open column's header names; it wins over `zone`
    std::string closeZone; // the same for the close column
    std::vector<InstrumentAssumption> assumptions; // the trader's own symbols
    // The quantities count units of the underlying (currency, ounces), as some brokers write them,
    // not the lots a currency pair or a metal is sized in: they are turned into lots.
    bool unitQuantities = false;
    // Further columns of commission and fees whose amounts add to the fees column's ("Commission",
    // "Exchange Fee", "NFA Fee" of one trade).
    std::vector<std::size_t> moreFeeColumns;
};

// A row's commission and fees as one positive amount: the fees column's and those of
// `rules.moreFeeColumns`, each taken as a cost whatever its sign; none when no such cell is a number.
std::optional<double> importRowFees(std::span<const std::string> cells, const ColumnMapping& mapping,
                                    const ImportRules& rules);

// The size a row's quantity stands for in the journal: a quantity of currency units or ounces
// (`rules.unitQuantities`) of a lot-sized instrument in lots, anything else as it is.
double importSizeOf(double quantity, std::string_view symbol, InstrumentProfile profile, const ImportRules& rules);

// The rules for a file with these headers and this mapping.
ImportRules importRules(std::span<const std::string> headers, const ColumnMapping& mapping,
                                std::string_view zone, DateOrder order);

// ---- Row checking --------------------------------------------------------------------------------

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
    std::optional<double> fees; // commission and fees, as a positive amount (0 when the file says 0)
    InstrumentProfile instrumentProfile = InstrumentProfile::Stock;
    std::string setup;
    std::string session;
    std::string notes;
    std::vector<std::string> errors;        // some quote their cell
    std::vector<std::string_view> warnings; // fixed texts with static storage
    std::string brokerId; // the broker's id for the trade, when mapped
    std::string fingerprint;
    bool isDuplicate = false;
};

// One data row; `zone` as for readImportDate (month-first dates, no header zones).
ImportRow checkImportRow(std::span<const std::string> cells, int rowNumber, const ColumnMapping& mapping,
                         std::string_view zone);
ImportRow checkImportRow(std::span<const std::string> cells, int rowNumber, const ColumnMapping& mapping,
                         const ImportRules& dates);

// The same, taking the cells over as the row's `raw` instead of copying them.
ImportRow checkImportRow(CsvRecord&& cells, int rowNumber, const ColumnMapping& mapping,
                         const ImportRules& dates);

// Every data row, numbered from 1.
std::vector<ImportRow> checkImportRows(std::span<const CsvRecord> rows, const ColumnMapping& mapping,
                                       std::string_view zone);
std::vector<ImportRow> checkImportRows(std::span<const CsvRecord> rows, const ColumnMapping& mapping,
                                       const ImportRules& dates);
// The same, moving the rows' cells into the results (for a single pass over a parsed text).
std::vector<ImportRow> checkImportRows(std::vector<CsvRecord>&& rows, const ColumnMapping& mapping,
                                       const ImportRules& dates);

// symbol|direction|open|close|entry|exit|quantity, numbers in their shortest round-trip form, the
// times to the second as the file gives them, and |brokerId when the row has one: two trades
// seconds apart, or with distinct broker ids, are distinct.
std::string importRowFingerprint(const ImportRow& row);
// The same key for a stored trade (the broker id read back from its imported notes), so that a
// trade imported from a row matches that row.
std::string tradeFingerprint(const Trade& trade);

// Marks, in order, every row whose fingerprint is known or was met on an earlier row; every
// row's fingerprint counts for the rows after it, errors or not.
void markDuplicateRows(std::vector<ImportRow>& rows, std::unordered_set<std::string> knownFingerprints);

} // namespace qm
