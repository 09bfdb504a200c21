/*
 * Feeds texts to JsonTextCheck piece by piece and demands the verdict that isJsonText gives for
 * the whole text. Most texts come from one journal file made by buildEnvelope and damaged at a
 * chosen spot; the others are short and written by hand. Each runs through checkedInPieces at four
 * piece sizes. Agreement alone would also hold if both checks gave one answer to everything, so
 * the last lines fix the verdict for four texts.
 */
#include "store/envelope.h"
#include "store/json_text_check.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace qm::test;

// Adds the pieces in order and returns what finish() says. pieceSize must be above zero, or the
// loop never moves on. For an empty text add() is not called, so finish() judges a check that saw
// nothing.
bool checkedInPieces(const std::string& text, std::size_t pieceSize)
{
    JsonTextCheck check;
    for (std::size_t at = 0; at < text.size(); at += pieceSize) {
        check.add(std::string_view(text).substr(at, pieceSize));
    }
    return check.finish();
}

// The check made a piece at a time (lists' items one by one) says what the check of the whole
// text says, for journal files and for texts that are broken in every way near the lists it reads
// item by item, whatever the size of the pieces.
TEST(JsonTextCheck, AgreesWithTheCheckOfTheWholeText)
{
    Journal journal = journalWithTrades(3);
    // Brackets and an escaped quote inside a string must not count as structure. With pieces of
    // one byte the two-byte é is split between two add() calls.
    journal.trades.push_back(makeTrade(9, journal.activeAccountId, "brackets ] } [ { , \" \\ in a note \xc3\xa9"));
    const std::string file =
        buildEnvelope({"1.11.2", "2025-01-01T00:00:00.000Z", "2025-01-01T00:00:00.000Z"}, journal, {{"k", "v"}});
    const auto tradesAt = file.find("\"trades\": [");
    ASSERT_NE(tradesAt, std::string::npos);
    const auto firstTrade = file.find('{', tradesAt);
    // Works on a copy, so each case carries only its own damage. A length of 0 inserts without
    // removing anything.
    const auto replaced = [&](std::size_t at, std::size_t length, const std::string& with) {
        std::string text = file;
        text.replace(at, length, with);
        return text;
    };
    const auto deep = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };

    std::vector<std::pair<std::string, std::string>> cases = {
        {"journal file", file},
        {"trade cut short", replaced(firstTrade, 40, "")},
        {"a bracket too many in a trade", replaced(firstTrade + 1, 0, "[")},
        {"a brace closing a list", replaced(file.find(']', tradesAt), 1, "}")},
        {"missing comma between trades", replaced(file.find("},", firstTrade), 2, "}")},
        {"trailing comma in the list", replaced(file.find("\n    ]", tradesAt), 0, ",")},
        {"empty item", replaced(firstTrade, 0, ",")},
        {"scalars among the trades", replaced(firstTrade, 0, "null, 1.5e3, \"x\", true, [], {}, ")},
        {"bad scalar among the trades", replaced(firstTrade, 0, "nul, ")},
        {"number too large for a double", replaced(firstTrade, 0, "1e999, 123456789012345678901234567890, ")},
        {"bad number", replaced(firstTrade, 0, "01, ")},
        {"deep item within the limit", replaced(firstTrade, 0, deep(1021) + ", ")},
        {"deep item beyond the limit", replaced(firstTrade, 0, deep(1022) + ", ")},
        {"deep object in a trade", replaced(firstTrade + 1, 0, "\"x\": " + deep(1019) + ", ")},
        {"too deep object in a trade", replaced(firstTrade + 1, 0, "\"x\": " + deep(1020) + ", ")},
        {"not UTF-8 in a trade", replaced(firstTrade + 1, 0, "\"x\": \"\xff\", ")},
        {"control character in a string", replaced(firstTrade + 1, 0, "\"x\": \"a\x01b\", ")},
        {"bad escape", replaced(firstTrade + 1, 0, "\"x\": \"\\q\", ")},
        {"unterminated string", file.substr(0, file.find('"', firstTrade) + 3)},
        {"text after the document", file + " {}"},
        {"a second list after the document", file + "[1]"},
        {"stray closing bracket", file + "]"},
        {"empty lists", "{\"a\": [ ], \"b\": {\"c\": []}, \"d\": [[], [ ]]}"},
        {"blank item", "[1, , 2]"},
        {"leading comma", "[,1]"},
        {"bare list", "[1, {\"a\": [2, 3]}, \"]\"]"},
        {"bare scalar", " 42 "},
        {"bare string with brackets", "\"[{,}]\""},
        {"nothing", ""},
        {"blanks", "  \n"},
        {"two scalars", "1 2"},
    };
    // With a file of 2600 bytes the step is 200 and the cuts fall at 1, 201 and so on up to 2401.
    // A file under 13 bytes would give a step of 0 and an endless loop.
    for (std::size_t cut = 1; cut < file.size(); cut += file.size() / 13) {
        cases.push_back({"cut at " + std::to_string(cut), file.substr(0, cut)});
    }
    for (const auto& [name, text] : cases) {
        const bool whole = isJsonText(text);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size() + 1}) {
            EXPECT_EQ(checkedInPieces(text, piece), whole) << name << " in pieces of " << piece;
        }
    }
    // The cases above include both answers.
    EXPECT_TRUE(isJsonText(file));
    // Holds only while the file ends in its closing brace; if a newline came last, the shorter
    // text would still be complete JSON.
    EXPECT_FALSE(isJsonText(file.substr(0, file.size() - 1)));
    EXPECT_TRUE(isJsonText(replaced(firstTrade, 0, deep(1021) + ", ")));
    EXPECT_FALSE(isJsonText(replaced(firstTrade, 0, deep(1022) + ", ")));
}

} // namespace
} // namespace qm
