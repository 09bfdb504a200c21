// Reading a broker export: parse, auto-map and check every row, on generated files with the forms
// real exports carry (byte-order mark, CRLF, trailing delimiters, blank lines, quoted line breaks
// and quotes, thousands separators, parenthesised losses, 12-hour times, exact instants).
//
// Set QM_IMPORT_BENCH_DIR to also write the generated files there (import-<rows>.csv), so that
// other CSV readers can be timed on the very same bytes.
#include "engine/csv_import.h"
#include "engine/import_batch.h"
#include "engine/import_preview.h"
#include "engine/trade_builder.h"
#include "engine/trading_time.h"

#include "journal_generator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

// Writes two decimals, either plain or with a dollar sign and thousands commas. Callers pass
// values of zero or more: grouping counts every character before the point as a digit, so a minus
// sign would misplace the commas.
std::string money(double value, bool grouped)
{
    char digits[64];
    const int length = std::snprintf(digits, sizeof digits, "%.2f", value);
    if (!grouped) {
        return digits;
    }
    // "$1,234.56", quoted because of the comma.
    const int whole = length - 3;
    std::string text = "\"$";
    for (int i = 0; i < length; ++i) {
        // For 1234.56 the length is 7 and whole is 4, so the one comma falls at i = 1, where 4 - 1
        // divides by 3. The test against whole keeps commas out of the decimals, and i > 0 keeps
        // one from leading.
        if (i > 0 && i < whole && (whole - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    text.push_back('"');
    return text;
}

// Builds the file text row by row, with the awkward forms spread at random so that they occur in
// many combinations.
std::string brokerCsv(std::size_t rows)
{
    // The fixed seed repeats the same draws in every run, so timings of one build compare like
    // with like.
    std::mt19937 random(20260709);
    // Gives 0 to n - 1, so n must be at least 1. The division is done unsigned, which keeps the
    // remainder from going negative.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const kSymbols[] = {"ES", "NQ", "AAPL", "MSFT", "XAUUSD", "EURUSD", "CL", "TSLA"};
    static const char* const kSides[] = {"BOT", "SLD", "Buy", "Sell", "Long", "Short"};
    static const char* const kSetups[] = {"Breakout", "Liquidity Sweep", "VWAP Reclaim", "", "Opening Drive"};
    static const char* const kSessions[] = {"NY", "London", "Asia", "New York PM", ""};

    // The byte-order mark stands directly before "Trade ID", so a reader that leaves it in place
    // gets a first header that does not match.
    std::string csv = "\xEF\xBB\xBF";
    // The closing comma makes a seventeenth, unnamed column. Every row below ends in a comma too,
    // which keeps the field counts equal.
    csv += "Trade ID,Symbol,Side,Qty,Entry Price ($),Exit Price ($),Open Time,Close Time,Realized P/L,"
           "Commission,Stop,Target,Setup,Session,Notes,Account,\r\n";
    char line[512];
    for (std::size_t i = 0; i < rows; ++i) {
        // Entries run from 50.00 to 5049.99 and exits lie within about ten of them, so prices and
        // the stops derived from them stay positive, as money() needs.
        const double entry = 50 + pick(500000) / 100.0;
        const double exit = entry + (pick(2000) - 1000) / 100.0;
        const int qty = 1 + pick(2500);
        // Stopping at 28 makes the day valid in every month.
        const int day = 1 + pick(28);
        const int month = 1 + pick(12);
        // From 1 to 12, which suits the 12-hour form. The other forms add 8 to 10, reaching 22 at
        // most, so their times stay within the same day.
        const int hour = 1 + pick(12);
        const int minute = pick(60);
        std::string open;
        std::string close;
        switch (pick(3)) {
        case 0:
            std::snprintf(line, sizeof line, "%d/%d/2026 %d:%02d %s", month, day, hour, minute,
                          pick(2) ? "PM" : "AM");
            open = line;
            std::snprintf(line, sizeof line, "%d/%d/2026 %d:%02d PM", month, day, hour == 12 ? 12 : hour,
                          (minute + 7) % 60);
            close = line;
            break;
        case 1:
            // A 24-hour form without a zone, unlike the Z form below. The close is one hour on
            // with its seconds at zero, so it still follows the open: 13:20:45 closes at 14:20:00.
            std::snprintf(line, sizeof line, "2026-%02d-%02d %02d:%02d:%02d", month, day, hour + 8, minute,
                          pick(60));
            open = line;
            std::snprintf(line, sizeof line, "2026-%02d-%02d %02d:%02d:00", month, day, hour + 9, minute);
            close = line;
            break;
        default:
            std::snprintf(line, sizeof line, "2026-%02d-%02dT%02d:%02d:00Z", month, day, hour + 8, minute);
            open = line;
            std::snprintf(line, sizeof line, "2026-%02d-%02dT%02d:%02d:00Z", month, day, hour + 10, minute);
            close = line;
            break;
        }
        const double pnl = (exit - entry) * qty;
        // A loss is written as its absolute value in parentheses, so -37.5 becomes (37.50). Gains
        // are split at random between the grouped and the plain form.
        const std::string pnlText =
            pnl < 0 ? "(" + money(-pnl, false) + ")" : (pick(2) ? money(pnl, true) : money(pnl, false));
        // Adding 1000 and dropping the first digit keeps leading zeros: 2045 gives "2", then 1045
        // cut to "045", hence "2,045" in quotes. Quantities end at 2500, so one comma is enough.
        const std::string qtyText =
            qty >= 1000 && pick(2)
                ? "\"" + std::to_string(qty / 1000) + "," + std::to_string(1000 + qty % 1000).substr(1) + "\""
                : std::to_string(qty);
        std::string notes;
        switch (pick(4)) {
        case 0:
            // Doubled quotes stand for one quote inside a quoted field, and the line break belongs
            // to the note. A quarter of the rows thus span two physical lines, so counting lines
            // does not count rows.
            notes = "\"Chased the \"\"breakout\"\"\r\nfelt rushed, sized up\"";
            break;
        case 1:
            notes = "Followed plan";
            break;
        default:
            break;
        }
        // The pick arguments must equal the lengths of the arrays they index. Prices from 1000
        // take the grouped form. About a quarter of the stops read "N/A" and a third of the
        // targets are empty, so missing values occur in both spellings.
        csv += "T-" + std::to_string(100000 + i) + "," + kSymbols[pick(8)] + "," + kSides[pick(6)] + "," +
               qtyText + "," + money(entry, entry >= 1000) + "," + money(exit, exit >= 1000) + "," + open +
               "," + close + "," + pnlText + "," + money(pick(500) / 100.0, false) + "," +
               (pick(4) ? money(entry - 5, false) : "N/A") + "," + (pick(3) ? money(entry + 10, false) : "") +
               "," + kSetups[pick(5)] + "," + kSessions[pick(5)] + "," + notes + "," +
               (pick(2) ? "Main" : "") + ",\r\n";
        // Puts a blank line after every 500th row, first after i = 499.
        if (i % 500 == 499) {
            csv += "\r\n";
        }
    }
    return csv;
}

// Does nothing when the variable is unset or empty. The folder must already exist, because an
// output stream creates no directories.
void writeForOtherReaders(const std::string& csv, std::size_t rows)
{
    const char* dir = std::getenv("QM_IMPORT_BENCH_DIR");
    if (dir == nullptr || *dir == '\0') {
        return;
    }
    // Binary mode keeps the bytes exact: text mode on Windows would turn each line feed into CRLF
    // and spoil the comparison.
    std::ofstream(std::string(dir) + "/import-" + std::to_string(rows) + ".csv", std::ios::binary) << csv;
}

template <bool Copy> void importPipeline(benchmark::State& state)
{
    // Generating the text, writing it out and resolving the zone all happen before the loop and
    // are not timed.
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string csv = brokerCsv(rows);
    writeForOtherReaders(csv, rows);
    const std::string zone = qm::resolveTradingZone("America/New_York");
    std::size_t valid = 0;
    for (auto _ : state) {
        // Parsed again in each pass, which the moving variant depends on, since it gives the
        // table's rows away.
        qm::ImportTable table = qm::readImportTable(csv);
        const qm::ColumnMapping mapping = qm::autoMapColumns(table.headers);
        // Copy picks the argument form: an lvalue leaves the table whole, while std::move lets the
        // rows take over its cells. The mapping is made first and reads only the headers.
        const std::vector<qm::ImportRow> checked =
            Copy ? qm::checkImportRows(table.rows, mapping, zone)
                 : qm::checkImportRows(std::move(table.rows), mapping, zone);
        // Reset so that the counter reports the valid rows of one pass and not a running total.
        valid = 0;
        for (const qm::ImportRow& row : checked) {
            valid += row.errors.empty() ? 1 : 0;
        }
        benchmark::DoNotOptimize(valid);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["valid"] = static_cast<double>(valid);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}

// One pass: the parsed cells move into the rows' `raw`.
void BM_ImportParseMapCheck(benchmark::State& state)
{
    importPipeline<false>(state);
}
BENCHMARK(BM_ImportParseMapCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The wizard's re-check: the parsed table stays and the rows copy their cells.
void BM_ImportParseMapCheckKeepTable(benchmark::State& state)
{
    importPipeline<true>(state);
}
BENCHMARK(BM_ImportParseMapCheckKeepTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Parsing alone. Set against BM_ImportParseMapCheck at the same size, the difference is the cost
// of mapping and checking.
void BM_ImportParseOnly(benchmark::State& state)
{
    const std::string csv = brokerCsv(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qm::readImportTable(csv));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ImportParseOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The import itself: the valid rows of a broker file built into trades on top of a journal of
// 100,000 trades (each row's loss streak counts the whole journal and the rows before it).
void BM_ImportBuildBatch(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string zone = qm::resolveTradingZone("America/New_York");
    const qm::ImportTable table = qm::readImportTable(brokerCsv(rows));
    std::vector<qm::ImportRow> valid;
    // The loop runs over a temporary result that nothing else uses, so valid rows can be moved out
    // of it instead of copied.
    for (qm::ImportRow& row : qm::checkImportRows(table.rows, qm::autoMapColumns(table.headers), zone)) {
        if (row.errors.empty()) {
            valid.push_back(std::move(row));
        }
    }
    const std::vector<qm::TradeInput> inputs = qm::importTradeInputs(valid);
    qm::bench::GeneratorOptions options;
    options.trades = 100000;
    const qm::Journal journal = qm::bench::generateJournal(options);
    const qm::Instant now = *qm::parseIso("2026-12-15T12:00:00.000Z");
    for (auto _ : state) {
        // The journal is const and the batch is discarded, so every pass builds on the same
        // 100,000 trades. The empty span supplies no instrument assumptions.
        benchmark::DoNotOptimize(qm::buildImportBatch(inputs, qm::activePlan(journal.plans), journal.trades,
                                                      std::span<const qm::InstrumentAssumption>(), "acct_main", now));
    }
    // Counts the inputs built from rows that passed the checks, which can be fewer than the rows
    // in the file.
    state.counters["rows"] = static_cast<double>(inputs.size());
}
BENCHMARK(BM_ImportBuildBatch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
