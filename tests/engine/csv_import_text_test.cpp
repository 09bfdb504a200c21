/*
 * Checks the path from raw import text to mapped trade columns: bad bytes are replaced, a
 * delimiter is chosen, records are split by the quote rules, and headers are matched to import
 * fields. The tests take these steps one at a time and then run readImportTable, which reports a
 * status, warnings and the resulting table together. Header normalisation matters to the mapping
 * tests, because aliases are compared in their normalised form. The tests share no state and can
 * run in any order.
 */
#include "engine/csv_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Records = std::vector<std::vector<std::string>>;

// The result is lower case, with runs of spaces, underscores and hyphens folded into one space and
// the ends trimmed. Ampersands and slashes survive because aliases such as "p/l" need them, while
// brackets, currency signs and apostrophes go.
TEST(ImportHeaders, NormaliseAsTheAliasesAreWritten)
{
    // The French header is written as two adjacent literals because a hex escape takes in as many
    // hex digits as follow it: "\xA9e" would be read as one escape and not as a byte followed by
    // the letter e.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Entry Price ($)", "entry price"},
        {"open_time", "open time"},
        {"  Open__-__Time  ", "open time"},
        {"P&L", "p&l"},
        {"Buy/Sell", "buy/sell"},
        {"Realized  P/L (USD)", "realized p/l usd"},
        {"\xEF\xBB\xBFSymbol", "symbol"}, // a byte-order mark that stuck to the first header
        {"Qty\xC2\xA0", "qty"},           // a trailing no-break space
        {"Prix d'entr\xC3\xA9"
         "e",
         "prix dentre"}, // letters outside a-z are dropped
        {"", ""},
    };
    for (const auto& [header, expected] : cases) {
        EXPECT_EQ(normaliseHeader(header), expected) << header;
    }
}

TEST(ImportDelimiter, ScoresEvenLinesAboveWideOnes)
{
    // The third line holds a semicolon but still has nine comma fields, so the comma stays even on
    // all five lines. A semicolon would cut that line in two and leave the others whole.
    std::string nineCommaFields;
    for (int i = 0; i < 5; ++i) {
        nineCommaFields += i == 2 ? "a,b;c,d,e,f,g,h,i,j\n" : "a,b,c,d,e,f,g,h,i\n";
    }
    // Tabs give three fields on all four lines. Commas give 1, 2, 3 and 4 fields, so the last line
    // is wider by comma than by tab, yet the uneven counts must lose.
    const std::string tabsWithCommas = "sym\tnotes\tqty\n"
                                       "ES\tfast, clean\t1\n"
                                       "NQ\tlate, chased, sized up\t2\n"
                                       "CL\tno, no, no, no\t3\n";
    // With no delimiter to find, as in the single column and the empty text, the answer falls back
    // to a comma.
    const std::vector<std::pair<std::string, char>> cases{
        {nineCommaFields, ','},          {tabsWithCommas, '\t'},
        {"a;b;c\r\n1;2;3\r\n", ';'},     {"a|b\n\n\n1|2\n", '|'},
        {"\"x,y\";z\n\"1,2\";3\n", ';'}, // commas inside quotes do not count
        {"single column\nvalue\n", ','}, {"", ','},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(detectDelimiter(text), expected) << text;
    }
}

TEST(ImportDelimiter, OnlyTheFirstFiveNonBlankLinesCount)
{
    // Five even comma lines, then lines that would make the semicolon win.
    std::string text = "a,b\n\n1,2\n3,4\n5,6\n7,8\n";
    // Scored over the whole text, the semicolon would have twenty even lines of four fields
    // against five comma lines of two. The cut after five lines is what keeps the comma ahead.
    for (int i = 0; i < 20; ++i) {
        text += "x;y;z;w\n";
    }
    EXPECT_EQ(detectDelimiter(text), ',');
}

TEST(ImportParser, SplitsRecordsWithTheQuoteRules)
{
    struct Case {
        std::string text;
        char delimiter;
        Records expected;
    };
    // The last case shows that a lone quoted empty cell counts as a blank line and gives no
    // record, whereas ",\n" has two empty cells and is kept. A carriage return is dropped and does
    // not end a record, so "b\r1" joins into "b1". A final record needs no line break.
    const std::vector<Case> cases{
        {"a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,2\r\n", ',', {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
        {"n,\"two\nlines\"\n1,2\n", ',', {{"n", "two\nlines"}, {"1", "2"}}},
        {"\"say \"\"hi\"\"\",x\n", ',', {{"say \"hi\"", "x"}}},
        {"\"a,b\";c\n", ';', {{"a,b", "c"}}},
        {"a,b,\n1,2,\n", ',', {{"a", "b", ""}, {"1", "2", ""}}}, // trailing delimiters
        {"a,b\n\n   \n1,2\n\n", ',', {{"a", "b"}, {"1", "2"}}},  // blank lines
        {"a,b\r1,2\r", ',', {{"a", "b1", "2"}}},                 // carriage returns alone
        {"x,y\n,\n", ',', {{"x", "y"}, {"", ""}}},               // a row of empty cells stays
        {"ab\"c\"d,e\n", ',', {{"abcd", "e"}}},                  // quotes inside a field
        {"\"open", ',', {{"open"}}},                             // unclosed quote
        {" a , b \n", ',', {{" a ", " b "}}},                    // cells are not trimmed
        {"\"\"\n", ',', {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseDelimited(c.text, c.delimiter), c.expected) << c.text;
    }
}

TEST(ImportParser, SingleLineSplitterKeepsTheLastField)
{
    EXPECT_EQ(splitDelimitedLine("a,\"b,c\",", ','), (std::vector<std::string>{"a", "b,c", ""}));
    // An empty line is one empty field here, whereas parseDelimited leaves blank lines out of its
    // records.
    EXPECT_EQ(splitDelimitedLine("", ','), (std::vector<std::string>{""}));
}

TEST(ImportTableText, HeaderRowAndDataRows)
{
    // The byte-order mark has to go before the header is trimmed, or " Symbol " would keep its
    // leading space behind the mark.
    const ImportTable table = readImportTable("\xEF\xBB\xBF Symbol ;Side\r\nES;Buy\r\nNQ;Sell\r\n");
    EXPECT_EQ(table.status, ImportTextStatus::Ok);
    EXPECT_EQ(table.delimiter, ';');
    EXPECT_EQ(table.headers, (std::vector<std::string>{"Symbol", "Side"}));
    EXPECT_EQ(table.rows, (Records{{"ES", "Buy"}, {"NQ", "Sell"}}));

    EXPECT_EQ(readImportTable("\xEF\xBB\xBF  \n\t\n").status, ImportTextStatus::Blank);
    EXPECT_EQ(readImportTable("symbol,side\n").status, ImportTextStatus::NoHeaderAndRow);
}

TEST(ImportTableText, UnclosedQuoteNamesTheRowAndLineWhereItOpened)
{
    const ImportTable table =
        readImportTable("symbol,notes\nES,fine\nNQ,\"never closed\nMNQ,lost\nGC,lost\n");
    ASSERT_TRUE(table.unclosedQuote);
    EXPECT_EQ(table.unclosedQuote->record, 2u);
    EXPECT_EQ(table.unclosedQuote->line, 3u);
    ASSERT_EQ(table.warnings.size(), 1u);
    EXPECT_EQ(table.warnings[0],
              "A quote that opens in row 2 (line 3) is never closed, so everything after it was "
              "read into one cell.");
    // ES is one row; NQ is the other, with the MNQ and GC lines swallowed into its notes cell.
    EXPECT_EQ(table.rows.size(), 2u);

    // A quoted cell may span lines without a warning, provided that its quote closes.
    const ImportTable closed = readImportTable("symbol,notes\nES,\"a\nb\"\nNQ,c\n");
    EXPECT_FALSE(closed.unclosedQuote);
    EXPECT_TRUE(closed.warnings.empty());
}

TEST(ImportTableText, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    // One replacement character stands for one bad byte: the cut-off pair E2 82 gives two, and the
    // encoded surrogate ED A0 80 gives three. Valid two-byte and four-byte sequences pass through
    // unchanged.
    EXPECT_EQ(replaceInvalidUtf8("ok \xC3\xA9 \xFF x \xE2\x82 \xED\xA0\x80 \xF0\x9F\x98\x80"),
              "ok \xC3\xA9 \xEF\xBF\xBD x \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
              "\xF0\x9F\x98\x80");
    // E9 would start a three-byte sequence, but the line break after it must survive or the row
    // would not end.
    const ImportTable table = readImportTable("symbol,notes\nES,caf\xE9\n");
    EXPECT_EQ(table.rows, (Records{{"ES", "caf\xEF\xBF\xBD"}}));
}

TEST(ImportMapping, AliasesInFieldOrderLeftmostFirst)
{
    const std::vector<std::string> headers{"Side",     "Qty",   "Open Time",  "Close Time",
                                           "P/L",      "Open",  "Open Price", "Instrument",
                                           "Strategy", "Notes", "ID"};
    const ColumnMapping mapping = autoMapColumns(headers);
    EXPECT_EQ(mapping[ImportField::Direction], 0u);
    EXPECT_EQ(mapping[ImportField::Quantity], 1u);
    EXPECT_EQ(mapping[ImportField::OpenTime], 2u);
    EXPECT_EQ(mapping[ImportField::CloseTime], 3u);
    EXPECT_EQ(mapping[ImportField::Pnl], 4u);
    EXPECT_EQ(mapping[ImportField::Entry], 5u); // "Open" stands left of "Open Price"
    EXPECT_EQ(mapping[ImportField::Symbol], 7u);
    EXPECT_EQ(mapping[ImportField::Setup], 8u);
    EXPECT_EQ(mapping[ImportField::Notes], 9u);
    EXPECT_EQ(mapping[ImportField::BrokerId], 10u);
    // The "Instrument" and "Strategy" columns were already taken by Symbol and Setup, and a column
    // serves one field, so the fields bearing those names stay empty.
    EXPECT_FALSE(mapping[ImportField::Instrument]);
    EXPECT_FALSE(mapping[ImportField::Strategy]);
    EXPECT_FALSE(mapping[ImportField::Exit]);
    EXPECT_EQ(unmappedRequiredFields(mapping), std::vector<ImportField>{ImportField::Exit});
}

TEST(ImportMapping, AColumnGoesToTheFirstFieldThatWantsIt)
{
    // "Position" is a direction alias; "Position Size" a quantity one; "Close" an exit alias that
    // the close time must not take.
    const std::vector<std::string> headers{"Position", "Position Size", "Close", "closed_at"};
    const ColumnMapping mapping = autoMapColumns(headers);
    EXPECT_EQ(mapping[ImportField::Direction], 0u);
    EXPECT_EQ(mapping[ImportField::Quantity], 1u);
    EXPECT_EQ(mapping[ImportField::Exit], 2u);
    EXPECT_EQ(mapping[ImportField::CloseTime], 3u);
}

TEST(ImportFields, LabelsAndRequiredInTableOrder)
{
    const auto& fields = importFields();
    EXPECT_EQ(fields.front().label, "Symbol");
    EXPECT_EQ(importFieldInfo(ImportField::Quantity).label, "Quantity / Position Size");
    EXPECT_EQ(importFieldInfo(ImportField::BrokerId).label, "Broker Trade ID");
    EXPECT_TRUE(importFieldInfo(ImportField::Pnl).recommended);
    int required = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The table position must equal the enum value, so adding or moving a field means changing
        // both in step.
        EXPECT_EQ(static_cast<std::size_t>(fields[i].field), i);
        required += fields[i].required ? 1 : 0;
    }
    EXPECT_EQ(required, 7);
}

} // namespace
} // namespace qm
