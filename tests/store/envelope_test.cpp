/*
 * Pins the journal file format from both sides: building an envelope of header, journal and local
 * preferences, and taking one apart again. The writers (whole, around compact text, or in pieces)
 * must agree byte for byte, so the tests compare full strings. The readers come in two kinds:
 * unwrapJournalFile parses the complete document, while readEnvelopeStart takes just the times
 * from the first bytes and returns nothing when in doubt. The last test covers the time stamps in
 * backup file names, which depend on the process time zone.
 */
#include "model/journal_ops.h"
#include "store/backup_names.h"
#include "store/envelope.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace qm::test;

// The expected text is spelled out by hand, so field order, two-space indents and the absence of a
// final newline are all part of the format.
TEST(Envelope, WritesItsFieldsInOrderAroundTheIndentedJournal)
{
    const Journal journal = journalWithTrades(2);
    const EnvelopeHeader header{"1.11.2", "2026-01-01T00:00:00.000Z", "2026-03-02T09:00:00.000Z"};
    // The preferences are given out of alphabetical order on purpose of the check below: they must
    // come out in the order given. The second value is itself JSON, yet it is stored as a string
    // with its quotes escaped, not as a nested object.
    const std::string text =
        buildEnvelope(header, journal,
                      {{"quellmark_onboarding_seen", "yes"}, {"quellmark_dashboard_layout_v1", "{\"a\":1}"}});
    std::string expected =
        "{\n  \"app\": \"Quellmark\",\n  \"schemaVersion\": 1,\n  \"appVersion\": \"1.11.2\",\n"
        "  \"createdAt\": \"2026-01-01T00:00:00.000Z\",\n  \"updatedAt\": \"2026-03-02T09:00:00.000Z\",\n"
        "  \"journal\": ";
    // The depth of 1 shifts the journal's inner lines one level to the right, because it sits
    // inside the envelope object.
    expected += encodeJournal(journal, JsonStyle::Indented, 1);
    expected += ",\n  \"localPrefs\": {\n    \"quellmark_onboarding_seen\": \"yes\",\n"
                "    \"quellmark_dashboard_layout_v1\": \"{\\\"a\\\":1}\"\n  }\n}";
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(text.ends_with("\"journal\": " + encodeJournal(journal, JsonStyle::Indented, 1) +
                               ",\n  \"localPrefs\": {\n    \"quellmark_onboarding_seen\": \"yes\",\n    "
                               "\"quellmark_dashboard_layout_v1\": \"{\\\"a\\\":1}\"\n  }\n}"));
    // Around the mirror's compact text the result is the same document.
    EXPECT_EQ(buildEnvelopeAround(
                  header, compact(journal),
                  {{"quellmark_onboarding_seen", "yes"}, {"quellmark_dashboard_layout_v1", "{\"a\":1}"}}),
              text);
    // With no preferences the key is still written, as an empty object on one line.
    EXPECT_TRUE(buildEnvelope(header, journal, {}).ends_with(",\n  \"localPrefs\": {}\n}"));
}

// The journal file is written in pieces, each trade indented from its compact text on the way; joined,
// the pieces are the text buildEnvelope makes, whatever the piece size and whatever the texts hold.
TEST(Envelope, PiecesJoinedAreTheWholeEnvelope)
{
    const EnvelopeHeader header{"1.11.2", "c", "u"};
    const Preferences prefs{{"quellmark_onboarding_seen", "yes"}, {"quellmark_filters", "{\"q\":\"a\\\\b\"}"}};
    Journal journal = journalWithTrades(3);
    // These steps build on one another, since they all change the same journal. The trade count
    // runs 3, 4, 4, 5, 5, 4, 0, 1, which keeps indexes 1 and 2 valid where they are used.
    // Reordering the steps could index past the end.
    const std::vector<std::function<void(Journal&)>> changes{
        [](Journal&) {},
        [](Journal& j) {
            // Escapes, control characters, separators JSON leaves alone, non-ASCII text and a
            // text that looks like JSON punctuation: the indenting must pass through all of them.
            j.trades.insert(j.trades.begin(),
                            makeTrade(4, j.activeAccountId,
                                      "line\nbreak {[\"x\"]}, \"q\": [1,{}] \\ \t\x01\x1f \u00e9 \u2028 "
                                      "\xf0\x9f\x93\x88 }]"));
        },
        [](Journal& j) {
            // Trades are shared as const records, so an edit copies the record, changes the copy
            // and puts a new one in its place.
            Trade t = *makeTrade(2, j.activeAccountId, "edited");
            t.mistakeTags = {"FOMO", "", "a,b:c"};
            // An extra field is kept as raw JSON text. Empty containers, an escaped quote and a
            // number in exponent form must all survive the indenting.
            t.kept.extras.push_back({"unknownField", R"({"nested":[[],{},{"k":"v\"w"}],"n":1e+21})"});
            j.trades[2] = std::make_shared<const Trade>(std::move(t));
        },
        [](Journal& j) { j.trades.push_back(j.trades.front()); }, // the same record twice
        [](Journal& j) { std::swap(j.trades[0], j.trades[2]); },
        [](Journal& j) { j.trades.erase(j.trades.begin() + 1); },
        [](Journal& j) { j.trades.clear(); },
        [](Journal& j) { j.trades.push_back(makeTrade(9, j.activeAccountId)); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i](journal);
        const std::string whole = buildEnvelope(header, journal, prefs);
        // Size 1 forces the most frequent hand-over, 700 puts the breaks at unrelated places, and
        // the last is the size constant of the envelope code.
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{700}, kEnvelopePieceSize}) {
            std::string joined;
            std::size_t pieces = 0;
            ASSERT_TRUE(writeEnvelopePieces(header, journal, prefs,
                                            [&](std::string_view piece) {
                                                joined += piece;
                                                ++pieces;
                                                return true;
                                            },
                                            pieceSize));
            EXPECT_EQ(joined, whole) << i << " " << pieceSize;
            if (pieceSize == 1) {
                // Guards against a writer that ignores the piece size and delivers everything in
                // one go, which would still pass the comparison above. After the clear step it
                // holds trivially.
                EXPECT_GE(pieces, journal.trades.size()) << i;
            }
        }
    }
    // A refused piece ends the writing.
    std::size_t offered = 0;
    // The callback accepts the first piece and refuses the second. A count of exactly 2 shows that
    // nothing more was offered after the refusal, although five trades would fill more pieces.
    EXPECT_FALSE(writeEnvelopePieces(header, journalWithTrades(5), prefs,
                                     [&](std::string_view) { return ++offered < 2; }, 1));
    EXPECT_EQ(offered, 2u);
}

// What makes a document an envelope is a "journal" key holding an object. Otherwise the full text
// is the journal, surrounding spaces included, and no header fields are reported even if keys such
// as updatedAt are present.
TEST(Envelope, UnwrapsEnvelopesAndTakesAnyOtherDocumentAsABareJournal)
{
    struct Case {
        std::string text;
        bool envelope;
        std::string journal;
        std::optional<std::string> createdAt, updatedAt;
        std::optional<double> schemaVersion;
        Preferences prefs;
    };
    // Inside an envelope, fields of the wrong type are dropped without an error: updatedAt 5,
    // schemaVersion "1" and the preference "x":1 all vanish. The journal text is returned exactly
    // as written, inner spaces included. With a repeated key the last one decides, so an object
    // followed by a string is no envelope.
    const std::vector<Case> cases{
        {R"({"app":"Quellmark","schemaVersion":1,"createdAt":"c","updatedAt":"u","journal":{"version":3},"localPrefs":{"quellmark_onboarding_seen":"yes","x":1}})",
         true,
         R"({"version":3})",
         "c",
         "u",
         1,
         {{"quellmark_onboarding_seen", "yes"}}},
        {R"({"journal":{ "a" : [1, 2] },"updatedAt":5,"schemaVersion":"1"})",
         true,
         R"({ "a" : [1, 2] })",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {}},
        {R"({"journal":[],"updatedAt":"u"})",
         false,
         R"({"journal":[],"updatedAt":"u"})",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {}},
        {R"({"journal":{"v":1},"journal":"later wins","updatedAt":"u"})",
         false,
         R"({"journal":{"v":1},"journal":"later wins","updatedAt":"u"})",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {}},
        {R"({"version":3,"trades":[],"plans":[{}]})",
         false,
         R"({"version":3,"trades":[],"plans":[{}]})",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {}},
        {"[1,2]", false, "[1,2]", std::nullopt, std::nullopt, std::nullopt, {}},
        {"  12  ", false, "  12  ", std::nullopt, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        auto file = unwrapJournalFile(c.text);
        ASSERT_TRUE(file.ok()) << c.text;
        EXPECT_EQ(file->isEnvelope, c.envelope) << c.text;
        EXPECT_EQ(file->journalText(), c.journal) << c.text;
        EXPECT_EQ(file->createdAt, c.createdAt) << c.text;
        EXPECT_EQ(file->updatedAt, c.updatedAt) << c.text;
        EXPECT_EQ(file->schemaVersion, c.schemaVersion) << c.text;
        EXPECT_EQ(file->localPrefs, c.prefs) << c.text;
    }
}

// The quick reader must never guess: a wrong time is worse than none, as nothing simply means the
// caller has no answer from the first bytes.
TEST(Envelope, ReadsTheTimesInFrontOfTheJournalOrGivesUp)
{
    const EnvelopeHeader header{"1.11.2", "2025-01-01T00:00:00.000Z", "2025-02-01T10:00:00.000Z"};
    // The header takes about 160 characters with these values, so a cut at 300 includes the start
    // of the journal.
    const std::string written = buildEnvelope(header, freshJournal(kStart), {});
    // The first bytes of a file this program wrote are enough.
    const auto start = readEnvelopeStart(std::string_view(written).substr(0, 300));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->createdAt, "2025-01-01T00:00:00.000Z");
    EXPECT_EQ(start->updatedAt, "2025-02-01T10:00:00.000Z");

    const std::string cases[] = {
        R"({"journal":{"version":3},"updatedAt":"2025-02-01T10:00:00.000Z"})", // times after the journal
        R"({"app":"Quellmark","journal":{"version":3}})",                      // no time at all
        R"({"updatedAt":"2025-02-01T10:00:00.000Z","journal":[]})",            // no journal object
        R"({"updatedAt":"2025-02-\u00301T10:00:00.000Z","journal":{}})",       // an escape
        R"({"extra":{"a":1},"updatedAt":"2025-02-01T10:00:00.000Z","journal":{}})",
        R"({"updatedAt":"2025-02-01T10:00:00.000Z")", // cut short before the journal
        R"([{"updatedAt":"2025-02-01T10:00:00.000Z","journal":{}}])",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(readEnvelopeStart(text)) << text;
    }

    // Cut anywhere (a file read only in part, or cut short on disk): either nothing, or the very
    // times written, never a piece of them.
    const std::size_t journalAt = written.find("\"journal\"");
    ASSERT_NE(journalAt, std::string::npos);
    // The extra 40 characters carry the cut past the key, which is 9 characters with its quotes,
    // and into the journal, so both sides of the turning point are tried.
    for (std::size_t size = 0; size < journalAt + 40; ++size) {
        const std::string cut = written.substr(0, size);
        if (const auto partial = readEnvelopeStart(cut)) {
            EXPECT_EQ(partial->updatedAt, "2025-02-01T10:00:00.000Z") << size;
            EXPECT_EQ(partial->createdAt, "2025-01-01T00:00:00.000Z") << size;
            EXPECT_GT(size, journalAt) << "times taken before the journal was reached";
        }
    }
}

// Both functions must give the same verdict on each text, since a text that is not JSON cannot be
// taken as a bare journal either.
TEST(Envelope, TellsJsonFromEverythingElse)
{
    // Validity is a matter of grammar, not range: 1e400 does not fit a double and the 30-digit
    // integer fits no built-in type, yet both pass. A leading zero, single quotes, an unknown
    // escape and the byte 0xff, which is never valid UTF-8, all fail.
    const std::vector<std::pair<std::string, bool>> cases{
        {R"({"a":[1,-2.5e3,true,false,null,"x\n"]})", true},
        {"1e400", true},
        {R"({"big":123456789012345678901234567890})", true},
        {"\"text\"", true},
        {"", false},
        {"   ", false},
        {"{\"journal\":{\"version\":3,", false}, // cut short
        {R"({"a":1} trailing)", false},
        {R"({"a":tru})", false},
        {R"({"a":"bad \q escape"})", false},
        {R"({"a":01})", false},
        {"{'a':1}", false},
        {std::string("{\"a\":\"\xff\"}"), false},
    };
    for (const auto& [text, json] : cases) {
        EXPECT_EQ(isJsonText(text), json) << text;
        EXPECT_EQ(unwrapJournalFile(text).ok(), json) << text;
    }
}

// Stamps are in local time and whole seconds. At 20:00:01 UTC on 31 December it is 01:30:01 on 1
// January in Kolkata (UTC+5:30), so even the year changes. Reading the name back gives the instant
// with its milliseconds cut off.
TEST(BackupNames, StampsAndReadsBackLocalTime)
{
    struct Case {
        const char* tz;
        const char* instant;
        const char* stamp;
    };
    const std::vector<Case> cases{
        {"UTC", "2026-03-02T09:05:07.900Z", "2026-03-02-090507"},
        {"America/New_York", "2026-07-04T03:00:00.000Z", "2026-07-03-230000"},
        {"Asia/Kolkata", "2026-12-31T20:00:01.000Z", "2027-01-01-013001"},
    };
    for (const auto& c : cases) {
        ScopedEnv tz("TZ", c.tz);
        // Changing TZ alone is not enough; tzset makes the C library read it again.
        tzset();
        const Instant t = *parseIso(c.instant);
        const std::string stamp = localFileStamp(t);
        EXPECT_EQ(stamp, c.stamp) << c.tz;
        const auto name = stampedFileName(kBackupPrefix, stamp);
        EXPECT_EQ(parseBackupName(name), std::chrono::floor<std::chrono::seconds>(t)) << name;
    }
    // The last override has gone out of scope by now, so this reloads the zone for the tests that
    // follow.
    tzset();

    // The stamp must fill the name exactly. A number after it, as stampedFileName adds when given
    // a third argument, makes the time unreadable too.
    const std::vector<std::string> unparsed{
        "journal-backup-2026-03-02-090507-123.json", "journal-backup-2026-03-02-0905.json",
        "journal-corrupt-2026-03-02-090507.json",    "journal-backup-2026-03-02-090507.json.tmp",
        "journal-backup-2026-03-0x-090507.json",     "journal-backup-2026_03-02-090507.json",
    };
    for (const auto& name : unparsed) {
        EXPECT_FALSE(parseBackupName(name)) << name;
    }
    EXPECT_EQ(stampedFileName(kCorruptPrefix, "2026-03-02-090507", 123),
              "journal-corrupt-2026-03-02-090507-123.json");
    // This check is looser than parsing: a prefix and extension suffice, with no real stamp
    // between them.
    EXPECT_TRUE(isBackupFileName("journal-backup-x.json"));
    EXPECT_FALSE(isBackupFileName("journal-corrupt-x.json"));
}

} // namespace
} // namespace qm
