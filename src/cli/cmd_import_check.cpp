// import-check: a dry run of the CSV import. The broker file is read, mapped and checked row by
// row exactly as the import wizard's preview does it; nothing is imported.

#include "cli/commands.h"
#include "cli/json_output.h"

#include "engine/csv_import.h"
#include "engine/import_fills.h"
#include "engine/import_presets.h"
#include "engine/trading_time.h"
#include "model/journal_ops.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace qm::cli {
namespace {

// Turns a broker's CSV text into a JSON report of how its rows would be imported. The registration
// function at the end binds the options and stores an action; when that action runs, the text is
// read, a layout is settled, headers are mapped to fields, --map overrides are applied, and the
// zone and date order are chosen. Each step feeds the next, so the mapping has to be final before
// the date evidence and the row rules are derived from it. Rows are then checked one by one or
// grouped from fills, compared with the active account's trades, and written out.
struct ImportFlags {
    std::string path;
    std::vector<std::string> maps;
    std::string dateOrder; // "mdy", "dmy" or empty for the file's own evidence
    std::string sourceZone;
    std::size_t headerRow = 1;
    bool fills = false;
    std::string preset; // a layout's key; empty: recognised from the header row when it can be
    bool listPresets = false;
};

// Date order and zone are null for a layout that does not fix them; an import with such a layout
// falls back on the file's own date evidence and the journal's zone.
int listPresets(const Session& session)
{
    JsonOutput out(session);
    JsonWriter& w = out.writer();
    w.beginArray();
    for (const ImportPreset& preset : importPresets()) {
        w.beginObject();
        w.key("key").value(preset.key);
        w.key("name").value(preset.name);
        w.key("kind").value(preset.kind == ImportKind::Fills ? "fills" : "trades");
        w.key("dateOrder");
        if (preset.order) {
            w.value(*preset.order == DateOrder::DayFirst ? "dmy" : "mdy");
        } else {
            w.null();
        }
        w.key("sourceZone");
        if (preset.zone.empty()) {
            w.null();
        } else {
            w.value(preset.zone);
        }
        w.key("source").value(preset.source);
        w.endObject();
    }
    w.endArray();
    out.print();
    return 0;
}

// The comparison is exact, so letter case counts. An unknown key gives nullopt and leaves the
// wording of the error to applyOverrides.
std::optional<ImportField> fieldNamed(std::string_view key)
{
    for (const ImportFieldInfo& info : importFields()) {
        if (info.key == key) {
            return info.field;
        }
    }
    return std::nullopt;
}

// Built from the same table that fieldNamed searches, so the list shown in the error cannot differ
// from the keys that are accepted.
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
    // The number must use up the whole text: "2" is column 2, while "2nd leg" stops after the
    // digit and is looked up as a header. Digits alone count as an index even when a header has
    // the same text. The index is not range-checked here; applyOverrides does that.
    if (error == std::errc() && end == column.data() + column.size()) {
        return index;
    }
    // The exact pass runs over the whole header row before the looser one, so with headers
    // "symbol" and "Symbol" the text "Symbol" picks column 1, not column 0. Among identical
    // headers the first wins.
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (headers[i] == column) {
            return i;
        }
    }
    const std::string wanted = normaliseHeader(column);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        // Without the empty test, a name that normalises to nothing would match the first header
        // that also normalises to nothing, such as a blank one.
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
        // Only the first '=' splits, so a header may contain one itself: "pnl=Net=USD" gives the
        // key "pnl" and the column "Net=USD".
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
        // This comes before columnNamed, so an empty column means "unmap" and is not reported as a
        // column that cannot be found.
        if (column.empty()) {
            mapping[*field].reset();
            continue;
        }
        const std::optional<std::size_t> index = columnNamed(column, headers);
        // Catches both a name that matched no header and an index past the end: with 5 headers, 4
        // is the last one accepted. It is a Failure, not a UsageError, because the answer depends
        // on the file and not on how the option was written.
        if (!index || *index >= headers.size()) {
            throw Failure("--map " + std::string(key) + ": the file has no column \"" + std::string(column) +
                          "\" (it has " + std::to_string(headers.size()) + " columns)");
        }
        // A later override of the same field replaces the earlier one, so "pnl=3" followed by
        // "pnl=" leaves pnl unmapped.
        mapping[*field] = *index;
    }
}

// A null fills pointer means the row came straight from the file, and the "fills" key is then left
// out altogether. Other absent values keep their key and are written through the optional helpers,
// so the set of keys is the same from row to row within a run.
void writeRow(JsonWriter& w, const ImportRow& row, const std::vector<int>* fills)
{
    w.beginObject();
    w.key("rowNumber").value(row.rowNumber);
    if (fills) {
        w.key("fills").beginArray();
        for (const int fill : *fills) {
            w.value(fill);
        }
        w.endArray();
    }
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
    optionalNumber(w.key("fees"), row.fees);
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
void writeSummary(JsonWriter& w, const std::vector<ImportRow>& rows, const FillGrouping* grouped)
{
    // Each row lands in exactly one of the first three counts, tested in the order errors,
    // duplicate, import, so those three add up to "rows". Five rows with one faulty, one duplicate
    // and three others, one of which has a warning, give willImport 3, duplicates 1, errors 1,
    // warnings 1.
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
            // Counts rows, not messages: a row with three warnings adds 1. A duplicate's warnings
            // are not counted, since this branch is not reached for it.
            warnings += row.warnings.empty() ? 0 : 1;
        }
    }
    w.beginObject();
    w.key("rows").value(static_cast<double>(rows.size()));
    w.key("willImport").value(willImport);
    w.key("duplicates").value(duplicates);
    w.key("errors").value(errors);
    w.key("warnings").value(warnings);
    if (grouped) {
        w.key("fills").value(grouped->fillCount);
        w.key("skipped").value(grouped->skipped);
        w.key("open").value(static_cast<double>(grouped->open.size()));
    }
    w.endObject();
}

// Returns 0 whenever a report was printed, even if rows have errors; a script has to read the
// summary to learn of them. Bad options and unreadable tables leave by exception.
int runImportCheck(const Session& session, const ImportFlags& f)
{
    // Answered before the path is required, since listing the layouts needs neither a file nor a
    // journal.
    if (f.listPresets) {
        return listPresets(session);
    }
    if (f.path.empty()) {
        throw UsageError("a file is required (or - for standard input)");
    }
    session.applyZone();
    // May be null: the check also works without a journal, so every later use of it tests the
    // pointer first.
    const LoadedJournal* const loaded = session.loadJournalIfAny();
    const std::string text = readInput(f.path);
    const ImportPreset* preset = nullptr;
    if (!f.preset.empty()) {
        preset = findImportPreset(f.preset);
        if (!preset) {
            throw UsageError("--preset: unknown layout \"" + f.preset + "\" (see --list-presets)");
        }
    } else if (f.headerRow == 1) {
        // Recognition is tried only while the header row is the default 1. Naming another line
        // turns it off, and the file is then read with the automatic mapping unless --preset is
        // given.
        preset = recognizeImportPreset(text);
    }
    // The flag can turn grouping on, but leaving it out does not turn it off for a layout whose
    // kind is fills.
    const bool fills = f.fills || (preset && preset->kind == ImportKind::Fills);

    if (!f.sourceZone.empty() && !isImportZone(f.sourceZone)) {
        throw UsageError("--source-tz: unknown time zone \"" + f.sourceZone +
                         "\" (give a tz database name such as Europe/Berlin, UTC or UTC+02:00)");
    }
    if (f.headerRow == 0) {
        throw UsageError("--header-row: the first line is 1");
    }
    // With a layout the table is read by that layout's own rules, and --header-row is not passed
    // on.
    ImportTable table = preset ? readPresetTable(text, *preset) : readImportTable(text, f.headerRow);
    if (table.status == ImportTextStatus::Blank) {
        throw Failure("This file appears to be empty.");
    }
    if (table.status == ImportTextStatus::NoHeaderAndRow) {
        // When the reader left warnings, the last one replaces the general text, as it says more
        // about this particular file.
        throw Failure(table.warnings.empty() ? std::string("Could not find a header row and at least one data row. "
                                                           "Check the file format and try again.")
                                             : table.warnings.back());
    }
    ColumnMapping mapping = preset  ? presetMapping(*preset, table.headers)
                            : fills ? autoMapFillColumns(table.headers)
                                    : autoMapColumns(table.headers);
    // Overrides go on top of whichever mapping was chosen, a layout's included, and must come
    // before the date columns are taken from the mapping below.
    applyOverrides(mapping, f.maps, table.headers);

    // The first source that names a zone wins: the option, the layout, the journal's trading time
    // zone, and without a journal the "AUTO" setting.
    const std::string zone =
        !f.sourceZone.empty()           ? f.sourceZone
        : preset && !preset->zone.empty() ? std::string(preset->zone)
                                          : resolveTradingZone(loaded ? loaded->journal.settings.tradingTimezone : "AUTO");
    // Only the columns now mapped to date fields are examined, so remapping a date with --map also
    // changes the evidence.
    const DateOrderEvidence evidence = detectDateOrder(table.rows, importDateColumns(mapping));
    // The option beats the layout, and the layout beats the file. Parsing admits only "dmy", "mdy"
    // or nothing, so no other text reaches this choice.
    const DateOrder order = f.dateOrder == "dmy"        ? DateOrder::DayFirst
                            : f.dateOrder == "mdy"      ? DateOrder::MonthFirst
                            : preset && preset->order ? *preset->order
                                                        : suggestedDateOrder(evidence);
    // The notice is worked out from the order actually used, including one forced by option or
    // layout, and joins the warnings about the whole file instead of those of a row.
    if (std::string notice = dateOrderNotice(evidence, order); !notice.empty()) {
        table.warnings.push_back(std::move(notice));
    }
    ImportRules dates = importRules(table.headers, mapping, zone, order);
    if (preset) {
        applyPresetRules(dates, *preset, table.headers, mapping);
    }
    // The journal's own instrument assumptions replace those in the rules, and must be in place
    // before the rows are checked.
    if (loaded && loaded->journal.instrumentAssumptions) {
        dates.assumptions = *loaded->journal.instrumentAssumptions;
    }
    std::vector<ImportRow> rows;
    FillGrouping grouped;
    if (fills) {
        grouped = groupFills(table.rows, mapping, dates);
        // Only the rows are moved out; the fill lists, counts and open positions stay in grouped
        // and are still needed for the output.
        rows = std::move(grouped.rows);
    } else {
        // Consumes table.rows, which must not be read after this. The table's headers, delimiter
        // and warnings are untouched and are used below.
        rows = checkImportRows(std::move(table.rows), mapping, dates);
    }
    std::unordered_set<std::string> known;
    if (loaded) {
        // Only the active account counts, so a trade already logged in another account does not
        // make a row a duplicate.
        for (const TradePtr& trade : tradesOfAccount(loaded->journal, loaded->journal.activeAccountId)) {
            known.insert(tradeFingerprint(*trade));
        }
    }
    markDuplicateRows(rows, std::move(known));

    JsonOutput out(session);
    JsonWriter& w = out.writer();
    w.beginObject();
    w.key("preset");
    if (preset) {
        w.value(preset->key);
    } else {
        w.null();
    }
    w.key("kind").value(fills ? "fills" : "trades");
    w.key("delimiter").value(std::string(1, table.delimiter));
    textList(w.key("headers"), table.headers);
    w.key("dateOrder").value(order == DateOrder::DayFirst ? "dmy" : "mdy");
    w.key("sourceZone").value(zone);
    w.key("mapping").beginObject();
    for (const ImportFieldInfo& info : importFields()) {
        w.key(info.key);
        // Every import field is listed, null when unmapped. The number is the 0-based column, the
        // same form --map accepts, so a reported mapping can be fed back in.
        if (const auto& column = mapping[info.field]) {
            w.value(static_cast<double>(*column));
        } else {
            w.null();
        }
    }
    w.endObject();
    w.key("rows").beginArray();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // grouped.fills runs parallel to the rows: entry i holds the fills of row i. Sorting or
        // filtering rows before this point would attach fills to the wrong trade.
        writeRow(w, rows[i], fills ? &grouped.fills[i] : nullptr);
    }
    w.endArray();
    if (fills) {
        w.key("open").beginArray();
        for (const OpenFillPosition& open : grouped.open) {
            w.beginObject();
            w.key("account").value(open.account);
            w.key("symbol").value(open.symbol);
            w.key("direction").value(toString(open.direction));
            w.key("quantity").value(open.quantity);
            w.key("fills").beginArray();
            for (const int row : open.fills) {
                w.value(row);
            }
            w.endArray();
            w.endObject();
        }
        w.endArray();
    }
    textList(w.key("warnings"), table.warnings);
    w.key("summary");
    writeSummary(w, rows, fills ? &grouped : nullptr);
    w.endObject();
    out.print();
    return 0;
}

} // namespace

// Only declares the command. Parsing stores the action in the session, and the check itself
// happens when that action is called.
void addImportCheckCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("import-check", "Check a broker CSV file the way the import would");
    // CLI11 writes to these fields during parsing, after this function has returned, so they live
    // in a shared object that the callback keeps alive.
    auto flags = std::make_shared<ImportFlags>();
    // Not marked as required, because --list-presets works without it; runImportCheck asks for the
    // path once it knows that one is needed.
    sub->add_option("file", flags->path, "A .csv, .tsv or .txt file, or - for standard input");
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
    sub->add_flag("--fills", flags->fills,
                  "Rows are single executions: group them into trades per account and contract, flat to "
                  "flat (rows of the output are the grouped trades, each with its fills' row numbers)");
    sub->add_option("--preset", flags->preset,
                    "Read the file as a known export layout (its header row, columns, date order, zone and "
                    "kind); by default a layout is recognised from the header row when exactly one fits")
        ->option_text("NAME");
    sub->add_flag("--list-presets", flags->listPresets, "List the known layouts as JSON and exit");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    addZoneOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer(
        "Bytes that are not UTF-8 text are read as U+FFFD. Dates without a zone are read in the journal's "
        "trading time zone (or --source-tz); a date that names its zone or offset, or sits in a column "
        "whose header names one (\"Time (UTC)\"), is that exact instant. With a journal (--journal, else the data folder's journal.json when there is "
        "one) rows that repeat the active account's trades are marked isDuplicate.\n"
        "Writes {\"preset\": the layout's key or null, \"kind\": trades or fills, \"delimiter\", \"headers\", \"dateOrder\", \"sourceZone\", \"mapping\": {field: column or null}, \"rows\": [checked "
        "rows], \"warnings\": [about the file as a whole, such as a quote never closed], \"summary\": "
        "{rows, willImport, duplicates, errors, warnings, and with fills: fills, skipped, open}}; with fills each row "
        "has \"fills\" (its row numbers) and \"open\" lists the positions still open at the end.\n\n"
        "Example:\n"
        "  quellmark-cli import-check broker.csv --map pnl=\"Net P/L\" --map setup=");
    // The session is captured by reference and must outlive both parsing and the action. The flags
    // are captured by shared pointer, so the action holds its own share of them.
    sub->callback([&session, flags] {
        session.action = [&session, flags] { return runImportCheck(session, *flags); };
    });
}

} // namespace qm::cli
