/*
 * Checks that journals and single trades pass through decoding and encoding without losing what
 * was stored. Several tests take a fixture or a journal built in code, run it through the codec
 * and compare values, bytes or chosen pieces of the text. decodeJournalRaw serves where the stored
 * form itself is examined, decodeJournal, which also takes the time, where a loaded journal must
 * stay stable over further rounds. The other tests cover rejected documents, escaped texts and the
 * frame into which separately encoded trades are spliced.
 */
#include "model/journal_ops.h"
#include "model/json_codec.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <fstream>
#include <sstream>

namespace qm {
namespace {

const Instant kNow = *parseIso("2026-12-15T10:00:00.000Z");

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string, which then shows up as a failed decode in the calling test.
std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(QM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// True when every member and element of `in` is present in `out` with an equal value (objects
// may hold more keys in `out`, in any order).
bool contains(simdjson::dom::element out, simdjson::dom::element in, std::string path, std::string& why)
{
    using simdjson::dom::element_type;
    if (in.type() == element_type::OBJECT) {
        if (out.type() != element_type::OBJECT) {
            why = path + ": not an object";
            return false;
        }
        for (auto [key, value] : in.get_object()) {
            simdjson::dom::element match;
            // get returns an error code, so a true result here means that the key was not found.
            if (out.get_object()[key].get(match)) {
                why = path + "." + std::string(key) + ": missing";
                return false;
            }
            if (!contains(match, value, path + "." + std::string(key), why)) {
                return false;
            }
        }
        return true;
    }
    if (in.type() == element_type::ARRAY) {
        // Unlike objects, arrays may not grow: the length must match and elements are compared
        // position by position. Objects inside them may still hold extra keys.
        if (out.type() != element_type::ARRAY || out.get_array().size() != in.get_array().size()) {
            why = path + ": array differs";
            return false;
        }
        for (std::size_t i = 0; i < in.get_array().size(); ++i) {
            if (!contains(out.get_array().at(i).value(), in.get_array().at(i).value(),
                          path + "[" + std::to_string(i) + "]", why)) {
                return false;
            }
        }
        return true;
    }
    // Numbers are compared by value, so 3 and 3.0 count as equal although their texts differ.
    if (in.is_number() && out.is_number()) {
        if (double(in) != double(out)) {
            why = path + ": number differs";
            return false;
        }
        return true;
    }
    // Reached by strings, booleans, null and mismatched types. Comparing the serialised form keeps
    // the types apart, since the string "5" carries quotes and the number 5 does not.
    if (simdjson::to_string(in) != simdjson::to_string(out)) {
        why = path + ": " + std::string(simdjson::to_string(out)) +
              " != " + std::string(simdjson::to_string(in));
        return false;
    }
    return true;
}

TEST(JournalCodec, EveryStoredValueSurvivesLoadAndSave)
{
    const std::string text = readFixture("journal_extras.json");
    const DecodedJournal decoded = decodeJournalRaw(text);
    ASSERT_TRUE(decoded.journal) << decoded.error;
    for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Indented}) {
        const std::string saved = encodeJournal(*decoded.journal, style);
        // Each element points into the document owned by its parser, and a second parse with the
        // same parser would invalidate the first, so two parsers are needed.
        simdjson::dom::parser p1, p2;
        simdjson::dom::element in = p1.parse(text);
        simdjson::dom::element out = p2.parse(saved);
        std::string why;
        // The comparison runs one way only: everything in the fixture must be in the saved text,
        // while the saved text may have additional keys.
        EXPECT_TRUE(contains(out, in, "$", why)) << why << "\n" << saved;
    }
}

TEST(JournalCodec, WrongTypesReadAsDefaultsAndAreWrittenBackAsStored)
{
    const DecodedJournal decoded = decodeJournalRaw(readFixture("journal_extras.json"));
    ASSERT_TRUE(decoded.journal);
    const Journal& j = *decoded.journal;
    EXPECT_EQ(j.settings.themeMode, ThemeMode::Dark);
    EXPECT_EQ(j.settings.riskMode, RiskMode::Lock);
    EXPECT_EQ(j.account.startingBalance, 0);
    EXPECT_EQ(j.account.accountType, AccountType::Personal);
    EXPECT_TRUE(j.trades[0]->mistakeTags.empty());
    EXPECT_FALSE(j.trades[1]->setups.has_value());
    // The values read above are defaults, yet the stored ones must come out: themeMode reads as
    // Dark but is written as 5, and startingBalance reads as 0 but is written as the string
    // "50000". Saving a journal must not overwrite what the reader could not use.
    const std::string saved = encodeJournal(j, JsonStyle::Compact);
    EXPECT_NE(saved.find(R"("themeMode":5)"), std::string::npos);
    EXPECT_NE(saved.find(R"("startingBalance":"50000")"), std::string::npos);
    EXPECT_NE(saved.find(R"("mistakeTags":["late",3,"fomo"])"), std::string::npos);
    EXPECT_NE(saved.find(R"("fees":null)"), std::string::npos);
    EXPECT_NE(saved.find(R"("weeklyReviewReminderDay":"FRIDAY")"), std::string::npos);

    // A value changed since loading is written as changed.
    Journal edited = j;
    edited.settings.themeMode = ThemeMode::Dim;
    const std::string resaved = encodeJournal(edited, JsonStyle::Compact);
    EXPECT_NE(resaved.find(R"("themeMode":"DIM")"), std::string::npos);
    // The stored 5 has to give way to the new value; written beside it, the key would appear
    // twice.
    EXPECT_EQ(resaved.find(R"("themeMode":5)"), std::string::npos);
}

TEST(JournalCodec, LoadSaveLoadIsEqualAndSaveLoadSaveIsByteIdentical)
{
    for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Indented}) {
        const DecodedJournal first = decodeJournal(readFixture("journal_extras.json"), kNow);
        ASSERT_TRUE(first.journal) << first.error;
        // The first load may fill in or normalise values, so the saved text is not compared with
        // the fixture. From here on nothing may change: loading this text gives an equal journal,
        // and saving that gives the same bytes.
        const std::string saved = encodeJournal(*first.journal, style);
        const DecodedJournal second = decodeJournal(saved, kNow);
        ASSERT_TRUE(second.journal) << second.error;
        EXPECT_TRUE(*first.journal == *second.journal);
        EXPECT_EQ(encodeJournal(*second.journal, style), saved);
    }
}

// A loaded journal keeps a rule check text that many checks repeat once: the checks share it,
// and the journal is written back byte for byte as it was read.
TEST(JournalCodec, RepeatedCheckTextsAreSharedAndWrittenBackAsRead)
{
    Journal j = freshJournal(kNow);
    for (const char* id : {"trade_1", "trade_2"}) {
        auto trade = std::make_shared<Trade>();
        trade->id = id;
        // Two trades with the same two rules make four checks. Rule name and message repeat across
        // the trades, the trade id repeats within one trade, and the creation time is the same in
        // all four.
        for (const char* rule : {"Max Risk Per Trade", "Minimum R:R"}) {
            RuleCheck c;
            c.id = std::string("check_") + id + rule;
            c.tradeId = std::string(id);
            c.ruleName = std::string(rule);
            c.message = std::string("Within the plan \"") + rule + "\"";
            c.createdAt = std::string("2025-03-04T14:30:00.000Z");
            trade->ruleChecks.push_back(c);
        }
        j.trades.push_back(trade);
    }
    for (JsonStyle style : {JsonStyle::Compact, JsonStyle::Indented}) {
        // One round through the codec first lets loading make its additions, so that the second
        // round can be compared for equality and identical bytes.
        const DecodedJournal normalised = decodeJournal(encodeJournal(j, style), kNow);
        ASSERT_TRUE(normalised.journal) << normalised.error;
        const std::string saved = encodeJournal(*normalised.journal, style);
        const DecodedJournal decoded = decodeJournal(saved, kNow);
        ASSERT_TRUE(decoded.journal) << decoded.error;
        const Journal& back = *decoded.journal;
        ASSERT_EQ(back.trades.size(), 2u);
        const RuleCheck& a = back.trades[0]->ruleChecks[1];
        const RuleCheck& b = back.trades[1]->ruleChecks[1];
        EXPECT_EQ(a.ruleName, "Minimum R:R");
        // Equal text would not be enough here: sharesWith tells whether the two checks hold the
        // same stored text. The trade ids of a and b differ, so those must not be shared.
        EXPECT_TRUE(a.ruleName.sharesWith(b.ruleName));
        EXPECT_TRUE(a.message.sharesWith(b.message));
        EXPECT_TRUE(a.createdAt.sharesWith(back.trades[0]->ruleChecks[0].createdAt));
        EXPECT_TRUE(a.tradeId.sharesWith(back.trades[0]->ruleChecks[0].tradeId));
        EXPECT_FALSE(a.tradeId.sharesWith(b.tradeId));
        EXPECT_TRUE(back == *normalised.journal);
        EXPECT_EQ(encodeJournal(back, style), saved);
    }
}

TEST(JournalCodec, FieldsAreWrittenInStoredOrderAndOptionalOnesLeftOut)
{
    Journal j = freshJournal(kNow);
    auto trade = std::make_shared<Trade>();
    trade->id = "trade_x";
    trade->entryPrice = 1.1;
    trade->positionInput = 500;
    j.trades.push_back(trade);
    const std::string text = encodeJournal(j, JsonStyle::Compact);
    // Searching backwards from position 0 can match at the start only, so this tests a prefix and
    // thereby the order of the first keys.
    EXPECT_EQ(text.rfind(R"({"version":3,"account":{"setupComplete":false,"name":"Main Trading Account")", 0),
              0u);
    EXPECT_NE(text.find(R"("id":"trade_x","tradingPlanId":null,"symbol":"NQ")"), std::string::npos);
    EXPECT_NE(text.find(R"("entryPrice":1.1,"stopLoss":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("positionInput":500,)"), std::string::npos);
    // Two kinds of absent value are told apart: tradingPlanId and stopLoss are written as null,
    // while these keys are left out altogether. The search is case sensitive, so activeAccountId
    // would not count as accountId.
    EXPECT_EQ(text.find("fees"), std::string::npos);
    EXPECT_EQ(text.find("playbooks"), std::string::npos);
    EXPECT_EQ(text.find("accountId"), std::string::npos);
}

TEST(JournalCodec, CompactFrameSplicesTheTrades)
{
    DecodedJournal decoded = decodeJournal(readFixture("journal_extras.json"), kNow);
    ASSERT_TRUE(decoded.journal);
    const Journal& j = *decoded.journal;
    const CompactFrame frame = encodeJournalFrame(j);
    // The head has to end just inside the trades array and the tail has to begin with its closing
    // bracket, because the loop adds nothing but the trades and the commas between them.
    std::string spliced = frame.head;
    for (std::size_t i = 0; i < j.trades.size(); ++i) {
        spliced += (i ? "," : "") + compactTradeJson(*j.trades[i]);
    }
    spliced += frame.tail;
    EXPECT_EQ(spliced, encodeJournal(j, JsonStyle::Compact));
}

TEST(JournalCodec, RejectsDocumentsThatAreNotJournals)
{
    const struct {
        std::string text;
        const char* reasonPart;
    } cases[] = {
        {R"({"version":2,"trades":[],"plans":[{}]})", "version"},
        {R"({"version":"3","trades":[],"plans":[{}]})", "version"},
        {R"({"trades":[],"plans":[{}]})", "version"},
        {R"({"version":3,"plans":[{}]})", "trades"},
        {R"({"version":3,"trades":{},"plans":[{}]})", "trades"},
        {R"({"version":3,"trades":[],"plans":[]})", "plan"},
        {R"({"version":3,"trades":[]})", "plan"},
        {R"([1,2,3])", "object"},
        {R"("journal")", "object"},
        {"", "empty"},
        {"{\"version\":3,", "JSON"},
        {R"({"version":3,"trades":[],"plans":[{}]} trailing)", "end"},
        {std::string(100000, '[') + std::string(100000, ']'), "object"},
        {"{\"version\":3,\"trades\":[],\"plans\":[{}],\"x\":" + std::string(5000, '[') +
             std::string(5000, ']') + "}",
         "deep"},
    };
    // Each reason must be named in the error, not just any failure. The 100000 nested arrays are
    // refused for not being an object, whereas 5000 levels under the unknown key x are refused for
    // depth. The printed text is cut to 80 characters because of these long inputs.
    for (const auto& c : cases) {
        const DecodedJournal d = decodeJournal(c.text, kNow);
        EXPECT_FALSE(d.journal.has_value()) << c.text.substr(0, 80);
        EXPECT_NE(d.error.find(c.reasonPart), std::string::npos) << d.error;
    }
    // The version is compared as a number, so 3.0 passes, while the string "3" in the cases above
    // does not.
    EXPECT_TRUE(decodeJournal(R"({"version":3.0,"trades":[],"plans":[{}]})", kNow).journal.has_value());
}

TEST(JournalCodec, SingleTradeRoundTrip)
{
    const DecodedJournal d = decodeJournalRaw(readFixture("journal_extras.json"));
    ASSERT_TRUE(d.journal);
    const std::string text = encodeTrade(*d.journal->trades[0]);
    const auto back = decodeTrade(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *d.journal->trades[0]);
    EXPECT_FALSE(decodeTrade("[1]").has_value());
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(JournalCodec, TextsReadTheSameWithAndWithoutEscapes)
{
    // Plain texts are taken where they lie in the document, escaped ones are unescaped; both
    // must give the text the trader typed, spaces around the value ignored.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("plain setup")", "plain setup"},
        {R"(  "spaced"   )", "spaced"},
        {R"("")", ""},
        {R"("line\nbreak and \"quotes\" and \\ slash")", "line\nbreak and \"quotes\" and \\ slash"},
        {R"("caf\u00e9 \ud83d\ude00")", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {"\"caf\xc3\xa9\"", "caf\xc3\xa9"},
        {R"("trailing backslash-quote \\")", "trailing backslash-quote \\"},
    };
    for (const auto& [json, text] : cases) {
        // The value is inserted as raw JSON between two other fields. Checking symbol afterwards
        // shows that the reader went on at the right place after the text, for example after an
        // escaped backslash right before the closing quote.
        const auto trade = decodeTrade(R"({"id":"t1","notes":)" + json + R"(,"symbol":"NQ"})");
        ASSERT_TRUE(trade) << json;
        EXPECT_EQ(trade->notes, text) << json;
        EXPECT_EQ(trade->symbol, "NQ") << json;
    }
}

} // namespace
} // namespace qm
