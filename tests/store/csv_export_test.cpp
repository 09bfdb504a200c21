/*
 * Writes trades with tradesCsv and checks the result in two ways: as literal text, for quoting,
 * column order and line ends, and by reading it back with the import's own parser. Through
 * readBack the tests look at cells by column name, so they do not depend on column positions. One
 * test goes further and runs the whole import over an export, expecting closed trades to be
 * recognised as already known.
 */
#include "store/csv_export.h"

#include "engine/csv_import.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <unordered_set>

namespace qm {
namespace {

using namespace std::chrono;

// The exported file read back with the import's parser, each line as column name -> value.
std::vector<std::map<std::string, std::string>> readBack(const std::string& csv)
{
    const std::vector<CsvRecord> records = parseDelimited(csv, ',');
    std::vector<std::map<std::string, std::string>> lines;
    // Record 0 is the header and supplies the keys, so the lines start at 1 and a file with only a
    // header gives an empty list.
    for (std::size_t r = 1; r < records.size(); ++r) {
        EXPECT_EQ(records[r].size(), records[0].size()) << "line " << r;
        std::map<std::string, std::string> line;
        // Bounded by both lengths, so a short line is reported by the check above without reading
        // past its end.
        for (std::size_t c = 0; c < records[0].size() && c < records[r].size(); ++c) {
            line[records[0][c]] = records[r][c];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A complete closed trade that the tests alter as needed. The profit is set by hand, not computed:
// a short from 5000.25 to 4990.5 gains 9.75 points, and 2 contracts at 50 a point make 975.
Trade closedTrade(std::string id)
{
    Trade t;
    t.id = std::move(id);
    t.symbol = "ES";
    t.direction = Direction::Short;
    t.entryPrice = 5000.25;
    t.exitPrice = 4990.5;
    t.positionInput = 2;
    t.openedAt = "2026-07-09T13:30:00.000Z";
    t.closedAt = "2026-07-09T14:15:00.000Z";
    t.createdAt = t.openedAt;
    t.updatedAt = *t.closedAt;
    t.pnl = 975;
    return t;
}

Account account(std::string id, std::string name)
{
    Account a;
    a.id = std::move(id);
    a.name = std::move(name);
    return a;
}

TEST(TradesCsv, HeaderThenOneQuotedLinePerTrade)
{
    Trade t = closedTrade("trade_1");
    t.notes = "He said \"go\", then\nleft";
    t.mistakeTags = {"FOMO", "Late \"entry\""};
    t.stopLoss = 5010;
    t.confidenceScore.reset();
    const std::vector<TradePtr> trades{std::make_shared<const Trade>(t)};
    const std::string csv = tradesCsv(trades, {});

    // The first line feed ends the header, since column names hold none; a later one may lie
    // inside a quoted cell.
    const std::string header = csv.substr(0, csv.find('\n'));
    EXPECT_EQ(header.substr(0, 36), "openedAt,closedAt,symbol,direction,e");
    EXPECT_TRUE(header.ends_with(",contractAssumptionLabel,setups"));
    // Fifty commas separate 51 columns. A new column changes this number, and the checks on the
    // header's two ends show whether it was put in the middle.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 50);
    EXPECT_NE(csv.find("\"He said \"\"go\"\", then\nleft\""), std::string::npos);
    // Tags are joined with a bar first and the joined text is quoted once, so the quotes inside a
    // tag are doubled like those in any other text.
    EXPECT_NE(csv.find("\"FOMO|Late \"\"entry\"\"\""), std::string::npos);
    // Every cell is quoted, numbers too, and a missing value is an empty pair of quotes, so the
    // columns after it keep their places.
    EXPECT_TRUE(csv.starts_with(header +
                                "\n\"2026-07-09T13:30:00.000Z\",\"2026-07-09T14:15:00.000Z\",\"ES\","
                                "\"SHORT\",\"5000.25\",\"4990.5\",\"5010\",\"\",\"2\",\"1\",\"975\""));
    EXPECT_EQ(csv.back(), '"'); // no line feed after the last line
}

TEST(TradesCsv, ValueRulesOfTheColumns)
{
    Trade plain = closedTrade("trade_plain"); // no fees, no accountId, no setups
    plain.setup = "Breakout";
    Trade rich = closedTrade("trade_rich");
    // Zero fees and no fees are different: the first is written as 0, the second as an empty cell.
    rich.fees = 0;
    rich.accountId = "acct_b";
    rich.setups = std::vector<std::string>{"Breakout", "VWAP"};
    rich.setupFitStatus = "needs_review";
    rich.setupFitWarnings = std::vector<std::string>{"Session", "Symbol"};
    rich.screenshotFile = "trade_rich.png";
    rich.manualViolation = true;
    rich.optionStrike = 150;
    rich.contractMultiplierUsed = 50;
    const auto check = [](std::string name, bool passed) {
        RuleCheck c;
        c.ruleName = std::move(name);
        c.passed = passed;
        return c;
    };
    // Three of these checks failed, but failedRules is expected to name only two: "Max Consecutive
    // Losses" is left out along with the rule that passed.
    rich.ruleChecks = {check("Max Risk Per Trade", false), check("Max Consecutive Losses", false),
                       check("Minimum R:R", true), check("Trading Plan", false)};
    Trade stray = closedTrade("trade_stray");
    stray.accountId = "acct_gone";
    stray.exitPrice.reset();
    stray.closedAt.reset();
    // An image held in the record as a data URL counts as a screenshot even without a file name.
    stray.screenshotUrl = "data:image/png;base64,AAAA";

    const std::vector<TradePtr> trades{std::make_shared<const Trade>(plain),
                                       std::make_shared<const Trade>(rich),
                                       std::make_shared<const Trade>(stray)};
    // The order matters, because the first account stands in when a trade names none or an unknown
    // one.
    const std::vector<Account> accounts{account("acct_a", "Alpha"), account("acct_b", "Beta")};
    const auto lines = readBack(tradesCsv(trades, accounts));
    ASSERT_EQ(lines.size(), 3u);

    EXPECT_EQ(lines[0].at("fees"), "");
    EXPECT_EQ(lines[1].at("fees"), "0");
    EXPECT_EQ(lines[0].at("accountId"), "");
    EXPECT_EQ(lines[0].at("accountName"), "Alpha"); // no accountId: the first account
    EXPECT_EQ(lines[1].at("accountName"), "Beta");
    EXPECT_EQ(lines[2].at("accountName"), "Alpha"); // an unknown id: the first account
    // With no setups list the single setup is written instead; the stray trade has neither, so its
    // cell is empty.
    EXPECT_EQ(lines[0].at("setups"), "Breakout");
    EXPECT_EQ(lines[1].at("setups"), "Breakout|VWAP");
    EXPECT_EQ(lines[2].at("setups"), "");
    EXPECT_EQ(lines[1].at("failedRules"), "Max Risk Per Trade|Trading Plan");
    EXPECT_EQ(lines[0].at("manualViolation"), "false");
    EXPECT_EQ(lines[1].at("manualViolation"), "true");
    EXPECT_EQ(lines[0].at("hasScreenshot"), "false");
    EXPECT_EQ(lines[1].at("hasScreenshot"), "true");
    EXPECT_EQ(lines[2].at("hasScreenshot"), "true");
    EXPECT_EQ(lines[0].at("setupFitStatus"), "");
    EXPECT_EQ(lines[1].at("setupFitWarnings"), "Session|Symbol");
    EXPECT_EQ(lines[1].at("optionStrike"), "150");
    EXPECT_EQ(lines[0].at("optionStrike"), "");
    EXPECT_EQ(lines[1].at("contractMultiplierUsed"), "50");
    EXPECT_EQ(lines[2].at("exitPrice"), "");
    EXPECT_EQ(lines[2].at("closedAt"), "");
    EXPECT_EQ(lines[0].at("confidenceScore"), "");
    // Nothing above sets these three, so they show the defaults of a new Trade in their written
    // form.
    EXPECT_EQ(lines[0].at("instrumentProfile"), "FUTURES");
    EXPECT_EQ(lines[0].at("positionMode"), "CONTRACT");
    EXPECT_EQ(lines[0].at("followedPlan"), "true");

    EXPECT_EQ(readBack(tradesCsv(trades, {}))[1].at("accountName"), ""); // no accounts at all
}

TEST(TradesCsv, ReimportedClosedTradesAreAllDuplicates)
{
    std::vector<TradePtr> trades;
    // Very small, fractional and large prices, because a digit lost in writing or reading could
    // give the trade another fingerprint.
    const std::vector<std::pair<double, double>> prices{
        {4100, 4400}, {0.000123, 0.0002}, {1.1, 1.105}, {19500, 19520}, {123456789.5, 123456790}};
    for (std::size_t i = 0; i < prices.size(); ++i) {
        Trade t = closedTrade("trade_" + std::to_string(i));
        // The space and the lower case are deliberate: the fingerprint of the stored trade and
        // that of the imported row must agree on such a symbol too.
        t.symbol = i % 2 ? " mnq" : "XAUUSD";
        t.direction = i % 2 ? Direction::Short : Direction::Long;
        t.entryPrice = prices[i].first;
        t.exitPrice = prices[i].second;
        t.positionInput = 0.02 * static_cast<double>(i + 1);
        // Each trade spans two lines of the file, so a reader that split at every line feed would
        // find too many rows.
        t.notes = "line one\nline, \"two\"";
        trades.push_back(std::make_shared<const Trade>(t));
    }
    Trade open = closedTrade("trade_open");
    open.exitPrice.reset();
    open.closedAt.reset();
    trades.push_back(std::make_shared<const Trade>(open));

    const ImportTable table = readImportTable(tradesCsv(trades, {}));
    ASSERT_EQ(table.status, ImportTextStatus::Ok);
    ASSERT_EQ(table.delimiter, ',');
    // An unknown name gives headers.size(), one past the last column, so a renamed column does not
    // turn into a valid index.
    const auto column = [&](std::string_view name) {
        return static_cast<std::size_t>(std::find(table.headers.begin(), table.headers.end(), name) -
                                        table.headers.begin());
    };
    ColumnMapping mapping;
    mapping[ImportField::Symbol] = column("symbol");
    mapping[ImportField::Direction] = column("direction");
    mapping[ImportField::Entry] = column("entryPrice");
    mapping[ImportField::Exit] = column("exitPrice");
    mapping[ImportField::Quantity] = column("positionInput");
    mapping[ImportField::OpenTime] = column("openedAt");
    mapping[ImportField::CloseTime] = column("closedAt");
    mapping[ImportField::Pnl] = column("pnl");

    std::unordered_set<std::string> known;
    for (const TradePtr& t : trades) {
        known.insert(tradeFingerprint(*t));
    }
    // The times in the file end in Z. Tokyo is nine hours ahead of UTC, so reading them as local
    // times would move each by nine hours.
    std::vector<ImportRow> rows = checkImportRows(table.rows, mapping, "Asia/Tokyo");
    markDuplicateRows(rows, known);
    ASSERT_EQ(rows.size(), trades.size());
    // Stops before the last row, which is the open trade. Writing i + 1 < size also avoids the
    // wrap-around that size - 1 would have on an empty list.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        // The message is evaluated only when the check fails, and then errors is not empty, so
        // front() is valid.
        EXPECT_TRUE(rows[i].errors.empty()) << rows[i].errors.front();
        EXPECT_TRUE(rows[i].isDuplicate) << rows[i].fingerprint;
    }
    // The open trade is reported as incomplete, with the exit price named before the close time.
    const std::vector<std::string> openTradeErrors{"Missing exit price.", "Missing close date/time."};
    EXPECT_EQ(rows.back().errors, openTradeErrors);
}

TEST(TradesCsv, TextThatASpreadsheetWouldRunIsGuardedAndReadBackUnchanged)
{
    Trade t = closedTrade("trade_formula");
    t.notes = "=HYPERLINK(\"http://evil.example\",\"x\")";
    t.setup = "+cmd|' /C calc'!A0";
    t.strategy = "-2+3";
    t.emotionalState = "@SUM(A1)";
    t.timeframe = "\t5m";
    t.symbol = "\rES";
    // The tags are guarded after joining, so a single quote goes before the whole cell and not
    // before each tag.
    t.mistakeTags = {"=1+1", "late"};
    // This text has a leading quote of its own. It must come back whole, so the parser may not
    // strip every leading quote, only one that serves as a guard.
    t.session = "'plain quote stays";
    t.pnl = -58.5;
    const TradePtr trade = std::make_shared<const Trade>(t);
    const std::string csv = tradesCsv(std::span(&trade, 1), {});

    // The patterns below include the commas on both sides, so they match a whole cell and would
    // miss one with something extra before or after it.
    const auto cell = [&csv](std::string_view expected) { return csv.find(expected) != std::string::npos; };
    EXPECT_TRUE(cell(",\"'=HYPERLINK(\"\"http://evil.example\"\",\"\"x\"\")\",")) << csv;
    EXPECT_TRUE(cell(",\"'+cmd|' /C calc'!A0\",")) << csv;
    EXPECT_TRUE(cell(",\"'-2+3\",")) << csv;
    EXPECT_TRUE(cell(",\"'@SUM(A1)\",")) << csv;
    EXPECT_TRUE(cell(",\"'\t5m\",")) << csv;
    EXPECT_TRUE(cell(",\"'\rES\",")) << csv;
    EXPECT_TRUE(cell(",\"'=1+1|late\",")) << csv;
    // A negative number also begins with a minus sign, yet only texts are guarded: "-2+3" gets the
    // quote and -58.5 does not.
    EXPECT_TRUE(cell(",\"-58.5\",")) << csv; // a number stays a number

    // The import takes the guard off again: the same texts come back.
    const auto lines = readBack(csv);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("notes"), t.notes);
    EXPECT_EQ(lines[0].at("setup"), t.setup);
    EXPECT_EQ(lines[0].at("strategy"), t.strategy);
    EXPECT_EQ(lines[0].at("emotionalState"), t.emotionalState);
    EXPECT_EQ(lines[0].at("timeframe"), t.timeframe);
    // The carriage return lies inside quotes, so the parser must keep it and not take it for the
    // end of a line.
    EXPECT_EQ(lines[0].at("symbol"), t.symbol);
    EXPECT_EQ(lines[0].at("mistakeTags"), "=1+1|late");
    EXPECT_EQ(lines[0].at("session"), t.session);
    EXPECT_EQ(lines[0].at("pnl"), "-58.5");
}

TEST(TradesCsv, FileName)
{
    const Instant now = sys_days{2026y / 7 / 9} + 13h + 5min + 9s;
    // Single digits are padded to two, so 13:05:09 UTC becomes 13-05-09 and names sort by time.
    EXPECT_EQ(tradesCsvFileName(now), "quellmark-trades-2026-07-09-13-05-09.csv");
}

} // namespace
} // namespace qm
