#include "model/journal_rows.h"
#include "model/json_codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qm {
namespace {

const Instant kRowsNow = *parseIso("2026-12-15T10:00:00.000Z");

std::string rowsFixture(const std::string& name)
{
    std::ifstream in(std::string(QM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A journal with every kind of field: the fixture's (kept unknown fields, values of the wrong type
// kept as stored, nulls, nested records), a trade with non-ASCII and escaped texts, a trade with
// an unknown field holding a deep value, and a copy of a trade (equal texts, separate records).
Journal everyKindOfJournal()
{
    DecodedJournal decoded = decodeJournalRaw(rowsFixture("journal_extras.json"));
    EXPECT_TRUE(decoded.journal) << decoded.error;
    Journal journal = std::move(*decoded.journal);
    Trade noted = *journal.trades[0];
    noted.id = "trade_\xc3\xa9t\xc3\xa9";
    noted.notes = "caf\xc3\xa9 \xf0\x9f\x98\x80 \"quoted\" \\ line\nbreak \x01 control";
    noted.kept.extras.push_back({"fromLaterVersion", "{\"a\":[1,2.5,{\"b\":null}],\"c\":\"\xc3\xa9\"}"});
    journal.trades.push_back(std::make_shared<const Trade>(std::move(noted)));
    journal.trades.push_back(std::make_shared<const Trade>(*journal.trades[1]));
    return journal;
}

struct Rows {
    std::string head;
    std::string tail;
    std::vector<std::string> trades;

    std::string whole() const
    {
        std::string text = head;
        for (std::size_t i = 0; i < trades.size(); ++i) {
            text += (i ? "," : "") + trades[i];
        }
        return text + tail;
    }
};

Rows rowsOf(const Journal& journal)
{
    const CompactFrame frame = encodeJournalFrame(journal);
    Rows rows{frame.head, frame.tail, {}};
    for (const TradePtr& trade : journal.trades) {
        rows.trades.push_back(encodeTrade(*trade));
    }
    return rows;
}

std::optional<DecodedJournal> readRows(const Rows& rows)
{
    JournalRowReader reader;
    for (const std::string& text : rows.trades) {
        reader.addTrade(text);
    }
    return reader.finish(rows.head, rows.tail);
}

// Enough trades that they are decoded in many batches, on two threads.
Journal longJournal(const Journal& from)
{
    Journal journal = from;
    for (int i = 0; i < 3000; ++i) {
        Trade trade = *from.trades[static_cast<std::size_t>(i) % from.trades.size()];
        trade.id = "trade_long_" + std::to_string(i);
        trade.notes = std::string(static_cast<std::size_t>(i % 700), 'n') + "\xc3\xa9";
        journal.trades.push_back(std::make_shared<const Trade>(std::move(trade)));
    }
    return journal;
}

// The mirror's rows read one by one give the journal its whole text gives, record for record and
// byte for byte once written again, with every kind of field and with no trades at all.
TEST(JournalRowReader, GivesTheJournalOfTheWholeText)
{
    Journal empty = everyKindOfJournal();
    empty.trades.clear();
    for (const Journal& journal : {everyKindOfJournal(), empty, longJournal(everyKindOfJournal())}) {
        const Rows rows = rowsOf(journal);
        const DecodedJournal whole = decodeJournalRaw(rows.whole());
        ASSERT_TRUE(whole.journal) << whole.error;
        const auto byRows = readRows(rows);
        ASSERT_TRUE(byRows && byRows->journal);
        EXPECT_TRUE(*byRows->journal == *whole.journal);
        EXPECT_EQ(encodeJournal(*byRows->journal, JsonStyle::Compact), rows.whole());
        EXPECT_EQ(encodeJournal(*byRows->journal, JsonStyle::Indented), encodeJournal(*whole.journal, JsonStyle::Indented));
        ASSERT_EQ(byRows->journal->trades.size(), rows.trades.size());
        for (std::size_t i = 0; i < rows.trades.size(); ++i) {
            EXPECT_EQ(encodeTrade(*byRows->journal->trades[i]), rows.trades[i]) << i;
        }
        EXPECT_TRUE(byRows->dropped.empty());

        // Normalised the way decodeJournal normalises.
        const DecodedJournal normalisedWhole = decodeJournal(rows.whole(), kRowsNow);
        const DecodedJournal normalisedRows = normaliseDecoded(std::move(*byRows), kRowsNow);
        ASSERT_TRUE(normalisedRows.journal);
        EXPECT_EQ(encodeJournal(*normalisedRows.journal, JsonStyle::Compact),
                  encodeJournal(*normalisedWhole.journal, JsonStyle::Compact));
    }
}

// Whatever the reader cannot vouch for is left to the whole text, which decides as it always did:
// a trade text that is not exactly one object (cut short, two objects, a stray value, bytes that
// are not UTF-8, a value nested too deeply), a frame that is not the journal around its one trades
// list, a document that is not an accepted journal.
TEST(JournalRowReader, GivesUpOnAnythingUnusual)
{
    const Rows good = rowsOf(everyKindOfJournal());
    const std::string deep = "{\"x\":" + std::string(300, '[') + std::string(300, ']') + "}";
    const std::vector<std::pair<std::string, std::string>> badTrades = {
        {"cut short", good.trades[0].substr(0, good.trades[0].size() / 2)},
        {"two objects", good.trades[0] + "," + good.trades[1]},
        {"null", "null"},
        {"a number", "42"},
        {"an array", "[" + good.trades[0] + "]"},
        {"empty", ""},
        {"trailing text", good.trades[0] + " x"},
        {"not UTF-8", "{\"id\":\"t\xff\"}"},
        {"too deep", deep},
    };
    const Rows many = rowsOf(longJournal(everyKindOfJournal()));
    for (const auto& [name, text] : badTrades) {
        for (const Rows* base : {&good, &many}) {
            for (std::size_t at : {std::size_t{0}, base->trades.size() / 2, base->trades.size() - 1}) {
                Rows rows = *base;
                rows.trades[at] = text;
                EXPECT_FALSE(readRows(rows)) << name << " at " << at << " of " << rows.trades.size();
            }
        }
    }

    const auto withFrame = [&](std::string head, std::string tail) {
        Rows rows = good;
        rows.head = std::move(head);
        rows.tail = std::move(tail);
        return rows;
    };
    const std::string head = good.head;
    const std::string tail = good.tail;
    const std::string trimmedHead = head.substr(0, head.size() - std::string("\"trades\":[").size());
    const std::vector<std::pair<std::string, Rows>> badFrames = {
        {"head without the list", withFrame(head.substr(0, head.size() - 1), tail)},
        {"tail without the list's end", withFrame(head, tail.substr(1))},
        {"a second trades list", withFrame(head, "]," + std::string(R"("trades":[])") + tail.substr(1))},
        {"the rows in another list", withFrame(trimmedHead + R"("other":[)", R"(],"trades":[])" + tail.substr(1))},
        {"the rows in a nested list", withFrame(trimmedHead + R"("other":{"trades":[)", R"(]},"trades":[])" + tail.substr(1))},
        {"cut short", withFrame(head, "]")},
        {"not a journal", withFrame(R"({"version":2,"plans":[{}],"trades":[)", "]}")},
        {"no plan", withFrame(R"({"version":3,"trades":[)", "]}")},
    };
    for (const auto& [name, rows] : badFrames) {
        EXPECT_FALSE(readRows(rows)) << name;
    }
    // The same frames around the same rows are fine when nothing is amiss.
    EXPECT_TRUE(readRows(withFrame(head, tail)));
}

} // namespace
} // namespace qm
