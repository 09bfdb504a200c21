// The known export layouts, their recognition from the header row and the reading of a file as one
// of them.
#include "engine/import_presets.h"
#include "engine/csv_import_detail.h"

#include <algorithm>

namespace qm {

using namespace import_detail;

namespace {

using F = ImportField;

// Describes each supported broker export as one table entry (signature headers, field columns,
// date order, row shape), and interprets that table to recognise, read and map a file. Recognition
// parses the first lines and returns an entry only if its signature alone fits; reading then finds
// the header row again and builds an ImportTable from the rows below it. For the BoughtSold and
// Section shapes that table has rewritten headers, so the mapping has to be worked out from the
// table readPresetTable returns, not from the raw file. The fee and unit rules come last, since
// they compare the mapping in use with the layout's own. The table is the only shared state and is
// constant.
const std::vector<ImportPreset>& presetTable()
{
    // Built on the first call and constant afterwards, so pointers to its entries stay valid while
    // the program runs. Signature and column headers are compared verbatim with what
    // normaliseHeader returns, so a new entry must spell them in that form. The order of columns
    // matters where a field is listed more than once: the first one the file has becomes the
    // mapped column.
    static const std::vector<ImportPreset> table{
        {"quellmark",
         "Quellmark \xE2\x80\x94 Trades CSV export",
         ImportKind::Trades,
         std::nullopt,
         {},
         PresetShape::Plain,
         {},
         {"openedat", "closedat", "entryprice", "exitprice", "positioninput", "disciplinescore"},
         {{F::OpenTime, "openedat"},
          {F::CloseTime, "closedat"},
          {F::Symbol, "symbol"},
          {F::Direction, "direction"},
          {F::Entry, "entryprice"},
          {F::Exit, "exitprice"},
          {F::StopLoss, "stoploss"},
          {F::TakeProfit, "takeprofit"},
          {F::Quantity, "positioninput"},
          {F::Pnl, "pnl"},
          {F::Instrument, "instrumentprofile"},
          {F::Setup, "setup"},
          {F::Strategy, "strategy"},
          {F::Session, "session"},
          {F::Notes, "notes"},
          {F::Fees, "fees"}},
         "this application's own trades CSV export"},
        {"tradovate-performance",
         "Tradovate \xE2\x80\x94 Performance",
         ImportKind::Trades,
         DateOrder::MonthFirst,
         {},
         PresetShape::BoughtSold,
         {},
         {"buyfillid", "sellfillid", "boughttimestamp", "soldtimestamp", "buyprice", "sellprice"},
         // The columns of the table a bought/sold row is turned into.
         {{F::Symbol, "symbol"},
          {F::Direction, "direction"},
          {F::Entry, "entry price"},
          {F::Exit, "exit price"},
          {F::Quantity, "quantity"},
          {F::OpenTime, "open time"},
          {F::CloseTime, "close time"},
          {F::Pnl, "p&l"},
          {F::BrokerId, "broker trade id"}},
         "Tradovate's Performance tab, Download CSV (one row per round trip, bought and sold sides)"},
        {"tradovate-orders",
         "Tradovate \xE2\x80\x94 Orders",
         ImportKind::Fills,
         DateOrder::MonthFirst,
         {},
         PresetShape::Plain,
         {},
         {"orderid", "b/s", "contract", "avgprice", "filledqty", "fill time", "status"},
         {{F::Account, "account"},
          {F::Symbol, "contract"},
          {F::Direction, "b/s"},
          {F::Quantity, "filledqty"},
          {F::Entry, "avgprice"},
          {F::OpenTime, "fill time"},
          {F::Status, "status"},
          {F::BrokerId, "orderid"}},
         "Tradovate's Orders tab, Download CSV (one row per order; filled ones are grouped into trades)"},
        {"topstepx-trades",
         "TopstepX \xE2\x80\x94 Trades",
         ImportKind::Trades,
         DateOrder::MonthFirst,
         {},
         PresetShape::Plain,
         {},
         {"contractname", "enteredat", "exitedat", "entryprice", "exitprice", "size", "type"},
         {{F::BrokerId, "id"},
          {F::Symbol, "contractname"},
          {F::OpenTime, "enteredat"},
          {F::CloseTime, "exitedat"},
          {F::Entry, "entryprice"},
          {F::Exit, "exitprice"},
          {F::Fees, "fees"},
          {F::Fees, "commissions"},
          {F::Pnl, "pnl"},
          {F::Quantity, "size"},
          {F::Direction, "type"}},
         "TopstepX trade history, Export (one row per trade, times with their UTC offset)"},
        {"ninjatrader-trades",
         "NinjaTrader \xE2\x80\x94 Trades grid",
         ImportKind::Trades,
         std::nullopt,
         {},
         PresetShape::Plain,
         {},
         {"trade number", "instrument", "market pos", "entry price", "exit price", "entry time", "exit time"},
         {{F::BrokerId, "trade number"},
          {F::Symbol, "instrument"},
          {F::Account, "account"},
          {F::Strategy, "strategy"},
          {F::Direction, "market pos"},
          {F::Quantity, "qty"},
          {F::Entry, "entry price"},
          {F::Exit, "exit price"},
          {F::OpenTime, "entry time"},
          {F::CloseTime, "exit time"},
          {F::Pnl, "profit"},
          {F::Fees, "commission"},
          {F::Fees, "clearing fee"},
          {F::Fees, "exchange fee"},
          {F::Fees, "ip fee"},
          {F::Fees, "nfa fee"}},
         "NinjaTrader Trade Performance, Trades grid, Export (dates in the computer's regional format)"},
        {"ninjatrader-executions",
         "NinjaTrader \xE2\x80\x94 Executions grid",
         ImportKind::Fills,
         std::nullopt,
         {},
         PresetShape::Plain,
         {},
         {"instrument", "action", "quantity", "price", "time", "e/x", "position"},
         {{F::Symbol, "instrument"},
          {F::Direction, "action"},
          {F::Quantity, "quantity"},
          {F::Entry, "price"},
          {F::OpenTime, "time"},
          {F::BrokerId, "order id"},
          {F::Fees, "commission"},
          {F::Account, "account"}},
         "NinjaTrader Executions grid (Control Center or Trade Performance), Export"},
        {"metatrader5-positions",
         "MetaTrader 5 \xE2\x80\x94 History report (positions)",
         ImportKind::Trades,
         std::nullopt,
         {},
         PresetShape::Plain,
         {},
         {"position", "symbol", "type", "volume", "s / l", "t / p", "swap", "profit"},
         {{F::OpenTime, "time", 0},
          {F::BrokerId, "position"},
          {F::Symbol, "symbol"},
          {F::Direction, "type"},
          {F::Quantity, "volume"},
          {F::Entry, "price", 0},
          {F::StopLoss, "s / l"},
          {F::TakeProfit, "t / p"},
          {F::CloseTime, "time", 1},
          {F::Exit, "price", 1},
          {F::Fees, "commission"},
          {F::Pnl, "profit"}},
         "MetaTrader 5 History, Report, saved as a spreadsheet and then as CSV (Positions section; "
         "times are the trading server's)"},
        {"ibkr-activity-trades",
         "Interactive Brokers \xE2\x80\x94 Activity Statement (Trades section)",
         ImportKind::Fills,
         DateOrder::MonthFirst,
         "America/New_York",
         PresetShape::Section,
         "Trades",
         {"datadiscriminator", "asset category", "symbol", "date/time", "quantity", "t price"},
         {{F::Instrument, "asset category"},
          {F::Symbol, "symbol"},
          {F::OpenTime, "date/time"},
          {F::Quantity, "quantity"},
          {F::Entry, "t price"},
          {F::Fees, "comm/fee"}},
         "Interactive Brokers Activity Statement, CSV (the Trades section's executions; a negative "
         "quantity is a sale; times Eastern; forex quantities in units of the base currency)",
         true},
    };
    return table;
}

std::vector<std::string> normalisedCells(const CsvRecord& record)
{
    // Gives one name per cell, blank cells included, so an index into the result is also the
    // cell's index in the record. The column lookups depend on that.
    std::vector<std::string> cells;
    cells.reserve(record.size());
    for (const std::string& cell : record) {
        cells.push_back(normaliseHeader(cell));
    }
    return cells;
}

bool hasSignature(const ImportPreset& preset, std::span<const std::string> normalised)
{
    // The order of the columns and further columns in the file make no difference; a single
    // missing signature header rules the layout out. An empty signature would fit every record, so
    // a layout needs at least one entry here.
    return std::all_of(preset.signature.begin(), preset.signature.end(), [&](std::string_view wanted) {
        return std::find(normalised.begin(), normalised.end(), wanted) != normalised.end();
    });
}

// The cells of a statement line after its section and line kind.
std::span<const std::string> sectionCells(const CsvRecord& record)
{
    // The size test comes first because subspan(2) is undefined on a shorter span. The result
    // points into the record, which must outlive it unchanged.
    // "Trades,Header,DataDiscriminator,Symbol" gives the two cells from DataDiscriminator on, so
    // index 0 here is cell 2 of the line.
    return record.size() > 2 ? std::span<const std::string>(record).subspan(2) : std::span<const std::string>();
}

bool isSectionLine(const CsvRecord& record, std::string_view section, std::string_view kind)
{
    // The comparison is case-sensitive once blanks are trimmed. Asking for more than two cells
    // also lets callers read record[2] after a match.
    return record.size() > 2 && trimCell(record[0]) == section && trimCell(record[1]) == kind;
}

// Whether the record, read as the layout, is its header row.
bool isPresetHeader(const ImportPreset& preset, const CsvRecord& record)
{
    // In a statement the first two cells name the section and the line kind, so they are tested as
    // they stand and only the remaining cells are held against the signature. Other shapes use the
    // whole record.
    if (preset.shape == PresetShape::Section) {
        if (!isSectionLine(record, preset.section, "Header")) {
            return false;
        }
        const std::span<const std::string> cells = sectionCells(record);
        return hasSignature(preset, normalisedCells(CsvRecord(cells.begin(), cells.end())));
    }
    return hasSignature(preset, normalisedCells(record));
}

// How many records the recognition looks at for a header row.
constexpr std::size_t kHeaderSearchLines = 40;

// A line that ends a layout's rows: a section title alone in its first cell, or nothing at all.
bool endsSection(const CsvRecord& record)
{
    // A blank first cell does not make a row blank: ",,5" has a value further on and is kept as
    // data, while ",," counts as an end. Testing for an empty record first keeps record[0] and the
    // begin() + 1 below within bounds.
    if (record.empty() || trimCell(record[0]).empty()) {
        return std::all_of(record.begin(), record.end(), [](const std::string& c) { return trimCell(c).empty(); });
    }
    // A record of one filled cell leaves nothing to test here, so it counts as a title too.
    return std::all_of(record.begin() + 1, record.end(), [](const std::string& c) { return trimCell(c).empty(); });
}

std::optional<std::size_t> columnNamed(std::span<const std::string> normalised, std::string_view name, int nth = 0)
{
    // Counts matches from zero, and the && advances the count only on a matching name. With the
    // headers time, position, symbol, type, volume, price, s / l, t / p, time, price, asking for
    // "time" with nth 1 passes index 0 and returns 8; nth 2 finds nothing.
    int seen = 0;
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        if (normalised[i] == name && seen++ == nth) {
            return i;
        }
    }
    return std::nullopt;
}

std::string_view cellAt(const CsvRecord& record, std::optional<std::size_t> column)
{
    // A column the file lacks and a record too short to reach it both read as empty text, so
    // callers need no bounds checks of their own.
    return column && *column < record.size() ? trimCell(record[*column]) : std::string_view();
}

// A round trip with its bought and sold sides turned into one trade row: the earlier side opened
// it. Equal or unreadable times leave the direction empty, so the row is refused, not guessed.
void turnBoughtSold(ImportTable& table)
{
    // These are the export's own headers. The preset's column list can't be used for the lookup,
    // because for this shape it names the columns of the table written at the end.
    const std::vector<std::string> names = normalisedCells(table.headers);
    const auto col = [&](std::string_view name) { return columnNamed(names, name); };
    const auto symbol = col("symbol");
    const auto qty = col("qty");
    const auto buyPrice = col("buyprice");
    const auto sellPrice = col("sellprice");
    const auto pnl = col("pnl");
    const auto bought = col("boughttimestamp");
    const auto sold = col("soldtimestamp");
    const auto buyId = col("buyfillid");
    const auto sellId = col("sellfillid");
    std::vector<CsvRecord> rows;
    rows.reserve(table.rows.size());
    for (const CsvRecord& record : table.rows) {
        const std::string_view boughtAt = cellAt(record, bought);
        const std::string_view soldAt = cellAt(record, sold);
        // Both sides are read with the same zone and date order merely to find out which came
        // first. The row receives the original text of the times, so the UTC used here does not
        // reach the result.
        const ImportDate buyTime = readImportDate(boughtAt, "UTC", DateOrder::MonthFirst);
        const ImportDate sellTime = readImportDate(soldAt, "UTC", DateOrder::MonthFirst);
        std::string direction;
        bool shortTrade = false;
        if (buyTime.iso && sellTime.iso && *buyTime.iso != *sellTime.iso) {
            // Bought 09:45 and sold 09:31 on the same day makes a short: the sell price becomes
            // the entry, the buy price the exit, and 09:31 the open time. The iso values are
            // compared directly, which relies on them sorting in time order.
            shortTrade = *sellTime.iso < *buyTime.iso;
            direction = shortTrade ? "Short" : "Long";
        }
        // The two fill ids together identify the round trip: "12" and "34" become "12/34". If one
        // is missing the other stands alone, without the slash.
        std::string id(cellAt(record, buyId));
        if (const std::string_view other = cellAt(record, sellId); !other.empty()) {
            id += id.empty() ? "" : "/";
            id += other;
        }
        // The order of these cells must match the header list assigned after the loop. When no
        // direction was found, shortTrade is still false, so the bought side fills the entry
        // columns beside an empty direction.
        rows.push_back(CsvRecord{
            std::string(cellAt(record, symbol)),
            direction,
            std::string(cellAt(record, shortTrade ? sellPrice : buyPrice)),
            std::string(cellAt(record, shortTrade ? buyPrice : sellPrice)),
            std::string(cellAt(record, qty)),
            std::string(shortTrade ? soldAt : boughtAt),
            std::string(shortTrade ? boughtAt : soldAt),
            std::string(cellAt(record, pnl)),
            id,
        });
    }
    // Normalised, these headers have to equal the names in the tradovate-performance column list,
    // or presetMapping won't find them. The rows are replaced only after the loop, because the
    // cell views taken in it point into the old ones.
    table.headers = {"Symbol", "Direction", "Entry Price", "Exit Price", "Quantity",
                     "Open Time", "Close Time", "P&L", "Broker Trade ID"};
    table.rows = std::move(rows);
}

// Statement lines of the layout's section: the first header's columns, each later header's data
// lines rearranged to them by name; only execution lines ("Order", "Trade") are kept.
void readSection(ImportTable& table, std::vector<CsvRecord>& records, std::size_t headerAt, const ImportPreset& preset)
{
    // The forex lines of a statement come under a header of their own whose commission column is
    // named for the base currency ("Comm in USD"): the same column as "Comm/Fee".
    const auto sectionNames = [](std::span<const std::string> cells) {
        std::vector<std::string> names = normalisedCells(CsvRecord(cells.begin(), cells.end()));
        // Renaming happens on the normalised names, so a later header's currency-named commission
        // column finds its place under the first header's commission column, whichever of the two
        // spellings came first.
        for (std::string& name : names) {
            if (name.starts_with("comm in ")) {
                name = "comm/fee";
            }
        }
        return names;
    };
    const std::span<const std::string> first = sectionCells(records[headerAt]);
    // These names fix the columns of the finished table; headers further down are only translated
    // to them.
    const std::vector<std::string> names = sectionNames(first);
    table.headers.clear();
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Writing the common spelling even when the first header is a forex one lets presetMapping
        // find "comm/fee" in the result. The other headers keep their own text, trimmed.
        table.headers.emplace_back(names[i] == "comm/fee" ? std::string_view("Comm/Fee") : trimCell(first[i]));
    }
    const std::optional<std::size_t> dateColumn = columnNamed(names, "date/time");
    std::vector<std::optional<std::size_t>> placeOf; // current header column -> first header column
    // Lines directly below the first header are already in the right order, so each column starts
    // out mapped to itself.
    for (std::size_t i = 0; i < names.size(); ++i) {
        placeOf.emplace_back(i);
    }
    for (std::size_t r = headerAt + 1; r < records.size(); ++r) {
        CsvRecord& record = records[r];
        if (isSectionLine(record, preset.section, "Header")) {
            const std::vector<std::string> current = sectionNames(sectionCells(record));
            // The previous header's places no longer apply. If the first header has symbol,
            // quantity and this one quantity, symbol, placeOf becomes {1, 0}. A column the first
            // header doesn't have gets no place, and its cells are dropped.
            placeOf.clear();
            for (const std::string& name : current) {
                placeOf.push_back(columnNamed(names, name));
            }
            continue;
        }
        // Lines of other sections, and lines of this one with another second cell, such as totals,
        // are passed over without ending the loop, so data that resumes further down is still
        // read.
        if (!isSectionLine(record, preset.section, "Data")) {
            continue;
        }
        // isSectionLine has made sure that this cell exists. It is taken by position, as the first
        // cell after the section and the line kind.
        const std::string_view discriminator = trimCell(record[2]);
        if (discriminator != "Order" && discriminator != "Trade") {
            continue;
        }
        // Sized by the first header, so every row has as many cells as the table has headers;
        // columns the current header lacks stay empty.
        CsvRecord row(names.size());
        // Cell i belongs to header column i - 2, because the section and line kind come before the
        // data. The second bound ignores cells beyond the current header. Moving the cells out
        // empties the text behind discriminator, which must not be read after this.
        for (std::size_t i = 2; i < record.size() && i - 2 < placeOf.size(); ++i) {
            if (const std::optional<std::size_t> to = placeOf[i - 2]) {
                row[*to] = std::move(record[i]);
            }
        }
        // "2025-01-28, 09:31:02": the statement's comma between date and time.
        if (dateColumn) {
            // Only the first comma goes; the blank after it stays as the separator, giving
            // "2025-01-28 09:31:02".
            std::string& when = row[*dateColumn];
            if (const std::size_t comma = when.find(','); comma != std::string::npos) {
                when.erase(comma, 1);
            }
        }
        table.rows.push_back(std::move(row));
    }
}

} // namespace

const std::vector<ImportPreset>& importPresets()
{
    return presetTable();
}

const ImportPreset* findImportPreset(std::string_view key)
{
    // Keys are matched exactly, including case. The pointer leads into the static table, so
    // callers neither own nor free it; null means an unknown key.
    for (const ImportPreset& preset : presetTable()) {
        if (preset.key == key) {
            return &preset;
        }
    }
    return nullptr;
}

const ImportPreset* recognizeImportPreset(std::string_view text)
{
    // Only the first lines are read: the header row is near the top.
    std::size_t cut = 0;
    // Moves cut past at most 40 line ends. A last line without one sets cut to the text's size,
    // which ends the loop, so a short text is taken whole. Lines are counted before parsing, so a
    // line break inside a quoted cell counts as well.
    for (std::size_t lines = 0; cut < text.size() && lines < kHeaderSearchLines; ++lines) {
        const std::size_t end = text.find('\n', cut);
        cut = end == std::string_view::npos ? text.size() : end + 1;
    }
    const ImportTable all = readImportTable(text.substr(0, cut));
    // Other statuses are not a reason to stop: a title line above the real header can make the
    // plain parse look wrong although the layout is there.
    if (all.status == ImportTextStatus::Blank) {
        return nullptr;
    }
    // The parser takes the first record as headers, which may be a mere title line, so it is
    // tested along with the rows. The pointers refer into the local table and are not kept beyond
    // this call.
    std::vector<const CsvRecord*> records;
    records.push_back(&all.headers);
    for (std::size_t i = 0; i < all.rows.size() && records.size() < kHeaderSearchLines; ++i) {
        records.push_back(&all.rows[i]);
    }
    const ImportPreset* found = nullptr;
    // The search goes on after a fit so that a second one is noticed; the order of the layouts
    // therefore doesn't affect the answer.
    for (const ImportPreset& preset : presetTable()) {
        const bool fits = std::any_of(records.begin(), records.end(),
                                      [&](const CsvRecord* record) { return isPresetHeader(preset, *record); });
        if (fits) {
            if (found) {
                return nullptr; // two layouts fit: the trader chooses
            }
            found = &preset;
        }
    }
    return found;
}

ImportTable readPresetTable(std::string_view text, const ImportPreset& preset)
{
    ImportTable table = readImportTable(text);
    if (table.status == ImportTextStatus::Blank) {
        return table;
    }
    // Puts the parser's header record back in front of the rows, since the layout's real header
    // may be any of them.
    std::vector<CsvRecord> records;
    records.reserve(table.rows.size() + 1);
    records.push_back(std::move(table.headers));
    for (CsvRecord& row : table.rows) {
        records.push_back(std::move(row));
    }
    // The moved-from records have to go, or the rows appended below would come after a run of
    // hollow ones.
    table.headers.clear();
    table.rows.clear();
    std::optional<std::size_t> headerAt;
    // Takes the first fitting record and searches the whole file, not just the lines recognition
    // looks at, so a layout chosen by hand still works with a long preamble.
    for (std::size_t i = 0; i < records.size() && !headerAt; ++i) {
        if (isPresetHeader(preset, records[i])) {
            headerAt = i;
        }
    }
    if (!headerAt) {
        // A header that is found but has no rows below it ends with the same status; the warning
        // added here is what tells the two apart.
        table.status = ImportTextStatus::NoHeaderAndRow;
        table.warnings.push_back("This file is not a " + std::string(preset.name) +
                                 " export: its header row was not found.");
        return table;
    }
    if (preset.shape == PresetShape::Section) {
        readSection(table, records, *headerAt, preset);
    } else {
        for (const std::string& cell : records[*headerAt]) {
            table.headers.emplace_back(trimCell(cell));
        }
        const std::vector<std::string> names = normalisedCells(table.headers);
        for (std::size_t r = *headerAt + 1; r < records.size(); ++r) {
            CsvRecord& record = records[r];
            if (endsSection(record)) {
                // A blank line inside the rows is passed over; a section title ends them.
                if (!record.empty() && !trimCell(record[0]).empty()) {
                    // What follows a title belongs to another table whose columns mean something
                    // else, so the rest of the file is left unread.
                    break;
                }
                continue;
            }
            // The row has to equal the header in every cell and in length, so a data row that
            // merely shares a word with it is kept.
            if (normalisedCells(record) == names) {
                continue; // the header repeated (a page break of the export)
            }
            table.rows.push_back(std::move(record));
        }
        // Needs the headers and rows complete, as it looks up columns in the former and replaces
        // both.
        if (preset.shape == PresetShape::BoughtSold) {
            turnBoughtSold(table);
        }
    }
    // Replaces the parser's status, which judged the raw text with its first record as the header.
    table.status = table.rows.empty() ? ImportTextStatus::NoHeaderAndRow : ImportTextStatus::Ok;
    return table;
}

ColumnMapping presetMapping(const ImportPreset& preset, std::span<const std::string> headers)
{
    std::vector<std::string> names;
    names.reserve(headers.size());
    for (const std::string& header : headers) {
        names.push_back(normaliseHeader(header));
    }
    ColumnMapping mapping;
    for (const PresetColumn& column : preset.columns) {
        // The first of a field's columns the file has (further fee columns add to it, see below).
        if (!mapping[column.field]) {
            // A failed lookup leaves the field unset, so the next column listed for it gets its
            // turn. For TopstepX, Fees goes to "fees" if the file has it, otherwise to
            // "commissions".
            mapping[column.field] = columnNamed(names, column.header, column.nth);
        }
    }
    return mapping;
}

void applyPresetRules(ImportRules& rules, const ImportPreset& preset, std::span<const std::string> headers,
                      const ColumnMapping& mapping)
{
    // This and the clearing below happen before the early return, so nothing from a layout applied
    // earlier stays in the rules.
    rules.unitQuantities = preset.unitQuantities;
    rules.moreFeeColumns.clear();
    const ColumnMapping own = presetMapping(preset, headers);
    // If the fees field was pointed at another column or unmapped, the layout's further fee
    // columns are left out, since they belong with its own choice. The first test covers a file
    // with none of the fee columns, where two empty mappings would otherwise compare equal.
    if (!own[ImportField::Fees] || mapping[ImportField::Fees] != own[ImportField::Fees]) {
        return;
    }
    std::vector<std::string> names;
    names.reserve(headers.size());
    for (const std::string& header : headers) {
        names.push_back(normaliseHeader(header));
    }
    for (const PresetColumn& column : preset.columns) {
        const std::optional<std::size_t> found =
            column.field == ImportField::Fees ? columnNamed(names, column.header, column.nth) : std::nullopt;
        // Leaves out the column already mapped, so that its amount isn't listed twice. With
        // "commission" in column 10 and "clearing fee" in 11, Fees maps to 10 and only 11 is
        // added.
        if (found && found != own[ImportField::Fees]) {
            rules.moreFeeColumns.push_back(*found);
        }
    }
}

std::string presetListLabel(const ImportPreset& preset)
{
    // Gives, for example, "Tradovate — Orders (fills)".
    return std::string(preset.name) + (preset.kind == ImportKind::Fills ? " (fills)" : " (trades)");
}

} // namespace qm
