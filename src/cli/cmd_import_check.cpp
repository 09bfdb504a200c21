// import-check: a dry run of the CSV import. The broker file is read, mapped and checked row by
// row exactly as the import wizard's preview does it; nothing is imported.

#include "cli/commands.h"
#include "cli/json_output.h"

#include "engine/csv_import.h"
#include "engine/trading_time.h"
#include "model/journal_ops.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace qm::cli {
namespace {

struct ImportFlags {
    std::string path;
    std::vector<std::string> maps;
    std::string dateOrder; // "mdy", "dmy" or empty for the file's own evidence
    std::string sourceZone;
    std::size_t headerRow = 1;
};

std::optional<ImportField> fieldNamed(std::string_view key)
{
    for (const ImportFieldInfo& info : importFields()) {
        if (info.key == key) {
            return info.field;
        }
    }
    return std::nullopt;
}

std::string fieldKeys()
{
    std::string keys;
    for (const ImportFieldInfo& info : importFields()) {
        keys += keys.empty() ? "" : ", ";
        keys += info.key;
    }
    return keys;
}

// A column given as a 0-based index, or as a header's text (as written, else as the automatic
// mapping compares headers).
std::optional<std::size_t> columnNamed(std::string_view column, const std::vector<std::string>& headers)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(column.data(), column.data() + column.size(), index);
    if (error == std::errc() && end == column.data() + column.size()) {
        return index;
    }
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (headers[i] == column) {
            return i;
        }
    }
    const std::string wanted = normaliseHeader(column);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (!wanted.empty() && normaliseHeader(headers[i]) == wanted) {
            return i;
        }
    }
    return std::nullopt;
}

// `field=column` overrides, in the order given; an empty column unmaps the field.
void applyOverrides(ColumnMapping& mapping, const std::vector<std::string>& maps,
                    const std::vector<std::string>& headers)
{
    for (const std::string& map : maps) {
        const std::size_t eq = map.find('=');
        if (eq == std::string::npos) {
            throw UsageError("--map \"" + map + "\": write it as field=column");
        }
        const std::string_view key = std::string_view(map).substr(0, eq);
        const std::string_view column = std::string_view(map).substr(eq + 1);
        const std::optional<ImportField> field = fieldNamed(key);
        if (!field) {
            throw UsageError("--map: unknown field \"" + std::string(key) + "\" (fields: " + fieldKeys() +
                             ")");
        }
        if (column.empty()) {
            mapping[*field].reset();
            continue;
        }
        const std::optional<std::size_t> index = columnNamed(column, headers);
        if (!index || *index >= headers.size()) {
            throw Failure("--map " + std::string(key) + ": the file has no column \"" + std::string(column) +
                          "\" (it has " + std::to_string(headers.size()) + " columns)");
        }
        mapping[*field] = *index;
    }
}

void writeRow(JsonWriter& w, const ImportRow& row)
{
    w.beginObject();
    w.key("rowNumber").value(row.rowNumber);
    textList(w.key("raw"), row.raw);
    w.key("symbol").value(row.symbol);
    w.key("direction");
    row.direction ? w.value(toString(*row.direction)) : w.null();
    optionalNumber(w.key("entry"), row.entry);
    optionalNumber(w.key("exit"), row.exit);
    optionalNumber(w.key("quantity"), row.quantity);
    optionalText(w.key("openIso"), row.openIso);
    optionalText(w.key("closeIso"), row.closeIso);
    optionalNumber(w.key("pnl"), row.pnl);
    w.key("pnlEstimated").value(row.pnlEstimated);
    optionalNumber(w.key("stopLoss"), row.stopLoss);
    optionalNumber(w.key("takeProfit"), row.takeProfit);
    w.key("instrumentProfile").value(toString(row.instrumentProfile));
    w.key("setup").value(row.setup);
    w.key("session").value(row.session);
    w.key("notes").value(row.notes);
    textList(w.key("errors"), row.errors);
    w.key("warnings").beginArray();
    for (const std::string_view warning : row.warnings) {
        w.value(warning);
    }
    w.endArray();
    w.key("fingerprint").value(row.fingerprint);
    w.key("isDuplicate").value(row.isDuplicate);
    w.endObject();
}

// The preview's tiles: rows to import, duplicates and rows with warnings count only rows
// without errors.
void writeSummary(JsonWriter& w, const std::vector<ImportRow>& rows)
{
    int willImport = 0;
    int duplicates = 0;
    int errors = 0;
    int warnings = 0;
    for (const ImportRow& row : rows) {
        if (!row.errors.empty()) {
            ++errors;
        } else if (row.isDuplicate) {
            ++duplicates;
        } else {
            ++willImport;
            warnings += row.warnings.empty() ? 0 : 1;
        }
    }
    w.beginObject();
    w.key("rows").value(static_cast<double>(rows.size()));
    w.key("willImport").value(willImport);
    w.key("duplicates").value(duplicates);
    w.key("errors").value(errors);
    w.key("warnings").value(warnings);
    w.endObject();
}

int runImportCheck(const Session& session, const ImportFlags& f)
{
    session.applyZone();
    const LoadedJournal* const loaded = session.loadJournalIfAny();
    const std::string text = readInput(f.path);

    if (!f.sourceZone.empty() && !isImportZone(f.sourceZone)) {
        throw UsageError("--source-tz: unknown time zone \"" + f.sourceZone +
                         "\" (give a tz database name such as Europe/Berlin, UTC or UTC+02:00)");
    }
    if (f.headerRow == 0) {
        throw UsageError("--header-row: the first line is 1");
    }
    ImportTable table = readImportTable(text, f.headerRow);
    if (table.status == ImportTextStatus::Blank) {
        throw Failure("This file appears to be empty.");
    }
    if (table.status == ImportTextStatus::NoHeaderAndRow) {
        throw Failure(
            "Could not find a header row and at least one data row. Check the file format and try again.");
    }
    ColumnMapping mapping = autoMapColumns(table.headers);
    applyOverrides(mapping, f.maps, table.headers);

    const std::string zone = f.sourceZone.empty()
                                 ? resolveTradingZone(loaded ? loaded->journal.settings.tradingTimezone : "AUTO")
                                 : f.sourceZone;
    const DateOrderEvidence evidence = detectDateOrder(table.rows, importDateColumns(mapping));
    const DateOrder order = f.dateOrder == "dmy"   ? DateOrder::DayFirst
                            : f.dateOrder == "mdy" ? DateOrder::MonthFirst
                                                   : suggestedDateOrder(evidence);
    if (std::string notice = dateOrderNotice(evidence, order); !notice.empty()) {
        table.warnings.push_back(std::move(notice));
    }
    const ImportDateRules dates = importDateRules(table.headers, mapping, zone, order);
    std::vector<ImportRow> rows = checkImportRows(std::move(table.rows), mapping, dates);
    std::unordered_set<std::string> known;
    if (loaded) {
        for (const TradePtr& trade : tradesOfAccount(loaded->journal, loaded->journal.activeAccountId)) {
            known.insert(tradeFingerprint(*trade));
        }
    }
    markDuplicateRows(rows, std::move(known));

    JsonOutput out(session);
    JsonWriter& w = out.writer();
    w.beginObject();
    w.key("delimiter").value(std::string(1, table.delimiter));
    textList(w.key("headers"), table.headers);
    w.key("dateOrder").value(order == DateOrder::DayFirst ? "dmy" : "mdy");
    w.key("sourceZone").value(zone);
    w.key("mapping").beginObject();
    for (const ImportFieldInfo& info : importFields()) {
        w.key(info.key);
        if (const auto& column = mapping[info.field]) {
            w.value(static_cast<double>(*column));
        } else {
            w.null();
        }
    }
    w.endObject();
    w.key("rows").beginArray();
    for (const ImportRow& row : rows) {
        writeRow(w, row);
    }
    w.endArray();
    textList(w.key("warnings"), table.warnings);
    w.key("summary");
    writeSummary(w, rows);
    w.endObject();
    out.print();
    return 0;
}

} // namespace

void addImportCheckCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("import-check", "Check a broker CSV file the way the import would");
    auto flags = std::make_shared<ImportFlags>();
    sub->add_option("file", flags->path, "A .csv, .tsv or .txt file, or - for standard input")->required();
    sub->add_option(
           "--map", flags->maps,
           "Map an import field to a column: field=INDEX (0-based) or field=HEADER; field= unmaps it. "
           "Repeatable")
        ->option_text("FIELD=COLUMN");
    sub->add_option("--date-order", flags->dateOrder,
                    "mdy (month first) or dmy (day first) for dates such as 09/03/2026; by default day "
                    "first when the file's dates show it, else month first")
        ->check(CLI::IsMember({"mdy", "dmy"}));
    sub->add_option("--source-tz", flags->sourceZone,
                    "The zone the file's times are written in: a tz database name, UTC or UTC+hh:mm "
                    "(default: the journal's trading time zone)")
        ->option_text("ZONE");
    sub->add_option("--header-row", flags->headerRow,
                    "The line (1-based, blank lines not counted) that holds the column headers, when "
                    "title lines come first")
        ->option_text("N");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    addZoneOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer(
        "Bytes that are not UTF-8 text are read as U+FFFD. Dates without a zone are read in the journal's "
        "trading time zone (or --source-tz); a date that names its zone or offset, or sits in a column "
        "whose header names one (\"Time (UTC)\"), is that exact instant. With a journal (--journal, else the data folder's journal.json when there is "
        "one) rows that repeat the active account's trades are marked isDuplicate.\n"
        "Writes {\"delimiter\", \"headers\", \"dateOrder\", \"sourceZone\", \"mapping\": {field: column or null}, \"rows\": [checked "
        "rows], \"warnings\": [about the file as a whole, such as a quote never closed], \"summary\": "
        "{rows, willImport, duplicates, errors, warnings}}.\n\n"
        "Example:\n"
        "  quellmark-cli import-check broker.csv --map pnl=\"Net P/L\" --map setup=");
    sub->callback([&session, flags] {
        session.action = [&session, flags] { return runImportCheck(session, *flags); };
    });
}

} // namespace qm::cli
