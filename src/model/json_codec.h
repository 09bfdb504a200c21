#pragma once
// Reading and writing the journal document and its records as JSON.

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class JsonStyle {
    Compact,  // no whitespace: the local mirror, fingerprints, records embedded elsewhere
    Indented, // two-space indentation: files
};

// Why a document was not accepted as a journal, in words a trader can read.
struct JournalError {
    std::string reason;
};

// An element of the `trades` or `accounts` list that is not a record (a stray null, a number):
// it is left out of the journal, the rest of the list is kept.
struct DroppedElement {
    std::string list;    // "trades" or "accounts"
    std::size_t index;   // 0-based position in the list as stored
    std::string excerpt; // the element's JSON text, cut short when long
};

struct DecodedJournal {
    std::optional<Journal> journal; // validated and normalised
    std::optional<Journal> preMigration;
    std::string error;                   // set when `journal` is empty
    std::vector<DroppedElement> dropped; // elements left out of an accepted journal
};

// "trades[3] (null), accounts[0] (42)": the dropped elements, for a warning.
std::string describeDropped(const std::vector<DroppedElement>& dropped);

// Parses JSON text and validates it as a journal: an object whose `version` is exactly 3, with a
// `trades` array and a non-empty `plans` array. An accepted document is normalised with `now`.
DecodedJournal decodeJournal(std::string_view jsonText, Instant now);

// The same, reading the text in place: no copy of a large document is made when the string has
// room for the parser's padding (a file reader can reserve it: text.reserve(size + 64)).
DecodedJournal decodeOwnedJournal(std::string&& jsonText, Instant now);

// The same, for a journal lying inside a larger buffer (a journal file's envelope): `readable`
// bytes may be read from jsonText.data(). With room for the parser's padding (64 bytes past the
// journal's end) it is read in place; otherwise it is copied.
DecodedJournal decodeJournalWithin(std::string_view jsonText, std::size_t readable, Instant now);

// Parses and validates without normalising (for callers that inspect a document as stored).
DecodedJournal decodeJournalRaw(std::string_view jsonText);

// Encodes the journal; fields in their stored order, optional fields left out, unknown fields
// written back as they were read. `depth` indents the whole document as if it were nested
// `depth` levels deep (for embedding in an envelope).
std::string encodeJournal(const Journal& journal, JsonStyle style, int depth = 0);
void appendJournal(std::string& out, const Journal& journal, JsonStyle style, int depth = 0);

// The compact journal text split around the contents of its `trades` array, so that
// head + (compact trades joined by ",") + tail == encodeJournal(journal, JsonStyle::Compact).
// The store keeps the mirror by record with it.
struct CompactFrame {
    std::string head;
    std::string tail;
};
CompactFrame encodeJournalFrame(const Journal& journal);

// Compact JSON of a trade held by a journal. Journal trades never change once shared, so the
// text is computed once and cached in the record.
const std::string& compactTradeJson(const Trade& trade);
// The same text without keeping it: the cached text when the record has one, else the text
// encoded into `scratch` (its content replaced), valid until `scratch` changes. For passes over
// many records that need each text once, such as a restore's, whose texts would otherwise stay in
// memory beside the records.
std::string_view compactTradeJsonOnce(const Trade& trade, std::string& scratch);

// Small documents (the interface preferences) read one level at a time, each value as compact
// JSON text the way unknown fields are kept: the members of an object in stored order, the items
// of an array, the text of a string. Nothing when the text is not one such JSON value.
std::optional<Extras> decodeJsonObject(std::string_view jsonText);
std::optional<std::vector<std::string>> decodeJsonArray(std::string_view jsonText);
std::optional<std::string> decodeJsonString(std::string_view jsonText);
// The member's value when the object holds that key (the last one, as JSON.parse keeps it).
std::optional<std::string> jsonMember(const Extras& object, std::string_view key);

// Whether `key` names a field of the account record.
bool isKnownAccountField(std::string_view key);

// Single records, for the store's per-record mirror rows and the command-line tools.
std::string encodeTrade(const Trade& trade, JsonStyle style = JsonStyle::Compact);
std::optional<Trade> decodeTrade(std::string_view jsonText);
std::optional<Plan> decodePlan(std::string_view jsonText);
std::optional<InstrumentAssumption> decodeAssumption(std::string_view jsonText);
std::string encodeAccount(const Account& account, JsonStyle style = JsonStyle::Compact);
std::string encodePlan(const Plan& plan, JsonStyle style = JsonStyle::Compact);
std::string encodeSettings(const Settings& settings, JsonStyle style = JsonStyle::Compact);

} // namespace qm
