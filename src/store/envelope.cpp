#include "store/envelope.h"
#include "store/json_text_check.h"

#include "model/json_codec.h"
#include "model/json_writer.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

namespace od = simdjson::ondemand;

// Documents nested deeper than this are not JSON texts we accept.
constexpr std::size_t kMaxDepth = 1024;
// The parser keeps a start position for each depth below its own limit, and a document's root
// already stands at depth 1: it is given room beyond ours, so that our depth check is always the
// one that stops a deep document (the parser's own is an assertion in checked builds and an
// unchecked write past its table in optimised ones).
constexpr std::size_t kParserDepth = kMaxDepth + 2;

void appendHeader(std::string& out, const EnvelopeHeader& header)
{
    out += "{\n  \"app\": ";
    appendJsonString(out, kEnvelopeApp);
    out += ",\n  \"schemaVersion\": 1,\n  \"appVersion\": ";
    appendJsonString(out, header.appVersion);
    out += ",\n  \"createdAt\": ";
    appendJsonString(out, header.createdAt);
    out += ",\n  \"updatedAt\": ";
    appendJsonString(out, header.updatedAt);
    out += ",\n  \"journal\": ";
}

void appendPreferences(std::string& out, const Preferences& prefs)
{
    out += ",\n  \"localPrefs\": ";
    if (prefs.empty()) {
        out += "{}";
    } else {
        out += "{";
        for (std::size_t i = 0; i < prefs.size(); ++i) {
            out += i == 0 ? "\n    " : ",\n    ";
            appendJsonString(out, prefs[i].first);
            out += ": ";
            appendJsonString(out, prefs[i].second);
        }
        out += "\n  }";
    }
    out += "\n}";
}

// JSON's number grammar, for numbers too large for a double (which JSON still allows).
bool isNumberToken(std::string_view t)
{
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r' || t.back() == '\t')) {
        t.remove_suffix(1);
    }
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
        }
        return i > start;
    };
    if (i < t.size() && t[i] == '-') {
        ++i;
    }
    if (i < t.size() && t[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == t.size();
}

bool walk(od::value value, std::size_t depth);

bool walkContainer(od::value& value, od::json_type type, std::size_t depth)
{
    if (depth > kMaxDepth) {
        return false;
    }
    if (type == od::json_type::object) {
        od::object object;
        if (value.get_object().get(object)) {
            return false;
        }
        for (auto field : object) {
            std::string_view key;
            od::value inner;
            if (field.unescaped_key().get(key) || field.value().get(inner) || !walk(inner, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    od::array array;
    if (value.get_array().get(array)) {
        return false;
    }
    for (auto element : array) {
        od::value inner;
        if (element.get(inner) || !walk(inner, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool walk(od::value value, std::size_t depth)
{
    od::json_type type;
    if (value.type().get(type)) {
        return false;
    }
    switch (type) {
    case od::json_type::object:
    case od::json_type::array:
        return walkContainer(value, type, depth);
    case od::json_type::string: {
        std::string_view text;
        return !value.get_string().get(text);
    }
    case od::json_type::number: {
        double number = 0;
        return !value.get_double().get(number) || isNumberToken(value.raw_json_token());
    }
    case od::json_type::boolean: {
        bool flag = false;
        return !value.get_bool().get(flag);
    }
    case od::json_type::null: {
        bool isNull = false;
        return !value.is_null().get(isNull) && isNull;
    }
    }
    return false;
}

bool atEnd(od::document& doc)
{
    return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// Parses a document and walks every value in it. A scalar at the root is checked as the one
// element of an array around it, where the reader handles every kind of value alike.
bool validDocument(od::parser& parser, simdjson::padded_string_view padded)
{
    const std::string_view text(padded);
    od::document doc;
    od::json_type type;
    if (parser.iterate(padded).get(doc) || doc.type().get(type)) {
        return false;
    }
    if (type == od::json_type::object || type == od::json_type::array) {
        od::value root;
        return !doc.get_value().get(root) && walkContainer(root, type, 1) && atEnd(doc);
    }
    std::string wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped += '[';
    wrapped += text;
    wrapped += ']';
    const simdjson::padded_string paddedWrapped(wrapped);
    od::array array;
    if (parser.iterate(paddedWrapped).get(doc) || doc.get_array().get(array)) {
        return false;
    }
    std::size_t count = 0;
    for (auto element : array) {
        od::value inner;
        if (element.get(inner) || !walk(inner, 1) || ++count > 1) {
            return false;
        }
    }
    return count == 1 && atEnd(doc);
}

} // namespace

std::string buildEnvelope(const EnvelopeHeader& header, const Journal& journal, const Preferences& prefs)
{
    std::string out;
    out.reserve(journal.trades.size() * 4096 + 8192);
    appendHeader(out, header);
    appendJournal(out, journal, JsonStyle::Indented, 1);
    appendPreferences(out, prefs);
    return out;
}

std::string buildEnvelopeAround(const EnvelopeHeader& header, std::string_view compactJournal,
                                const Preferences& prefs)
{
    std::string out;
    out.reserve(compactJournal.size() * 2 + 4096);
    appendHeader(out, header);
    appendIndented(out, compactJournal, 1);
    appendPreferences(out, prefs);
    return out;
}

bool writeEnvelopePieces(const EnvelopeHeader& header, const Journal& journal, const Preferences& prefs,
                         const PieceSink& put, std::size_t pieceSize)
{
    std::string piece;
    const auto handOver = [&] {
        const bool taken = piece.empty() || put(piece);
        piece.clear();
        return taken;
    };
    const auto& trades = journal.trades;
    if (trades.empty()) {
        piece = buildEnvelope(header, journal, prefs);
        return handOver();
    }
    // In the envelope the journal stands one level deep, so its trades stand three levels deep.
    constexpr int kTradeDepth = 3;
    piece.reserve(pieceSize + 64 * 1024);
    appendHeader(piece, header);
    const CompactFrame frame = encodeJournalFrame(journal);
    appendIndented(piece, frame.head, 1); // ends with the line break and indent of the first trade
    std::string separator(",\n");
    separator.append(kTradeDepth * 2, ' ');
    // A record's compact text when it keeps one; else encoded here and not kept, so that a write
    // leaves no text behind in the records.
    std::string scratch;
    for (std::size_t i = 0; i < trades.size(); ++i) {
        if (i > 0) {
            piece += separator;
        }
        appendIndented(piece, compactTradeJsonOnce(*trades[i], scratch), kTradeDepth);
        if (piece.size() >= pieceSize && !handOver()) {
            return false;
        }
    }
    appendIndented(piece, frame.tail, kTradeDepth);
    appendPreferences(piece, prefs);
    return handOver();
}

namespace {

// A reader for the few plain fields in front of an envelope's journal. It accepts only what it
// fully understands (strings without escapes, numbers, literals) and gives up on anything else.
class EnvelopeStartReader
{
public:
    explicit EnvelopeStartReader(std::string_view text) : text_(text) {}

    std::optional<EnvelopeStart> read()
    {
        EnvelopeStart start;
        bool sawUpdated = false;
        if (!take('{')) {
            return std::nullopt;
        }
        for (;;) {
            std::string_view key;
            if (!string(key) || !take(':')) {
                return std::nullopt;
            }
            skipSpace();
            if (key == "journal") {
                // Only the journal object itself ends the header; anything else is unusual.
                if (at_ >= text_.size() || text_[at_] != '{' || !sawUpdated) {
                    return std::nullopt;
                }
                return start;
            }
            if (key == "createdAt" || key == "updatedAt") {
                std::string_view value;
                if (!string(value)) {
                    return std::nullopt;
                }
                if (key == "updatedAt") {
                    start.updatedAt = std::string(value);
                    sawUpdated = true;
                } else {
                    start.createdAt = std::string(value);
                }
            } else if (!scalar()) {
                return std::nullopt;
            }
            if (!take(',')) {
                return std::nullopt;
            }
        }
    }

private:
    void skipSpace()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    bool take(char c)
    {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool string(std::string_view& out)
    {
        if (!take('"')) {
            return false;
        }
        const std::size_t end = text_.find_first_of("\"\\", at_);
        if (end == std::string_view::npos || text_[end] != '"') {
            return false;
        }
        for (std::size_t i = at_; i < end; ++i) {
            if (static_cast<unsigned char>(text_[i]) < 0x20) {
                return false;
            }
        }
        out = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    bool scalar()
    {
        std::string_view ignored;
        if (at_ < text_.size() && text_[at_] == '"') {
            return string(ignored);
        }
        const std::size_t begin = at_;
        while (at_ < text_.size() &&
               std::string_view("0123456789+-.eEtruefalsn").find(text_[at_]) != std::string_view::npos) {
            ++at_;
        }
        return at_ > begin && at_ < text_.size();
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Lists opened at most this deep (the document itself is 1) have their items checked one by one:
// a journal file's trades list lies at depth 3 (the envelope, the journal, the list).
constexpr std::size_t kItemListDepth = 3;

// One item of such a list, as validDocument checks it where it lies in the whole document: its
// containers at the depth they have there, a scalar as the element of a list.
bool validItem(od::parser& parser, std::string& buffer, std::string_view text, std::size_t depth)
{
    const bool scalar = [&] {
        const auto first = text.find_first_not_of(" \t\n\r");
        return first == std::string_view::npos || (text[first] != '{' && text[first] != '[');
    }();
    buffer.clear();
    buffer.reserve(text.size() + 2 + simdjson::SIMDJSON_PADDING);
    if (scalar) {
        buffer += '[';
    }
    buffer += text;
    if (scalar) {
        buffer += ']';
    }
    if (buffer.size() > parser.capacity() || parser.max_depth() != kParserDepth) {
        if (parser.allocate(std::max<std::size_t>(buffer.size(), 64 << 10), kParserDepth)) {
            return false;
        }
    }
    const simdjson::padded_string_view padded(buffer.data(), buffer.size(), buffer.capacity());
    od::document doc;
    od::json_type type;
    if (parser.iterate(padded).get(doc) || doc.type().get(type)) {
        return false;
    }
    if (!scalar) {
        od::value root;
        return (type == od::json_type::object || type == od::json_type::array) && !doc.get_value().get(root) &&
               walkContainer(root, type, depth) && atEnd(doc);
    }
    od::array array;
    if (doc.get_array().get(array)) {
        return false;
    }
    std::size_t count = 0;
    for (auto element : array) {
        od::value inner;
        if (element.get(inner) || !walk(inner, depth) || ++count > 1) {
            return false;
        }
    }
    return count == 1 && atEnd(doc);
}

} // namespace

// The text is followed with a small scanner that knows only strings and brackets (enough to find
// the items of a list in any valid document); each item is checked as it ends and the rest of the
// document, with those lists left empty, at the end. The document is valid exactly when that rest
// and every item are: where the scanner meets brackets that do not match, the text is no JSON.
struct JsonTextCheck::State {
    std::string rest;      // the document without the items of the lists below
    std::string item;      // the item being gathered
    std::vector<char> open; // the brackets open at this point
    std::size_t list = 0;   // depth of the list whose items are gathered (0: none)
    bool itemEnded = false; // an item of that list ended with a comma
    bool inString = false;
    bool escaped = false;
    bool broken = false;
    std::uint64_t bytes = 0;
    od::parser parser;
    std::string buffer;

    void endItem(bool last)
    {
        const bool blank = item.find_first_not_of(" \t\n\r") == std::string::npos;
        // `[]` (or blanks only) is an empty list; any other blank item is a missing value.
        if (!(last && blank && !itemEnded) && !validItem(parser, buffer, item, list + 1)) {
            broken = true;
        }
        item.clear();
    }

    void add(std::string_view piece)
    {
        bytes += piece.size();
        const char* s = piece.data();
        const std::size_t n = piece.size();
        std::size_t run = 0; // the first byte not yet copied to `rest` or `item`
        const auto copy = [&](std::size_t end) {
            (list != 0 ? item : rest).append(s + run, end - run);
            run = end;
        };
        for (std::size_t i = 0; i < n && !broken; ++i) {
            if (inString) {
                if (escaped) {
                    escaped = false; // this byte is the escaped one
                    continue;
                }
                // On to the closing quote: the next quote that no backslash escapes.
                std::size_t from = i;
                std::size_t quote = n;
                bool searched = false;
                for (;;) {
                    if (!searched || quote < from) {
                        const void* q = from < n ? std::memchr(s + from, '"', n - from) : nullptr;
                        quote = q ? static_cast<std::size_t>(static_cast<const char*>(q) - s) : n;
                        searched = true;
                    }
                    const void* b = from < quote ? std::memchr(s + from, '\\', quote - from) : nullptr;
                    if (!b) {
                        break;
                    }
                    from = static_cast<std::size_t>(static_cast<const char*>(b) - s) + 2;
                    if (from > n) {
                        escaped = true; // the piece ends with the backslash
                        quote = n;
                        break;
                    }
                }
                if (quote == n) {
                    i = n - 1; // the piece ends inside the string
                } else {
                    i = quote;
                    inString = false;
                }
                continue;
            }
            const char c = s[i];
            switch (c) {
            case '"':
                inString = true;
                break;
            case '{':
            case '[':
                open.push_back(c);
                if (c == '[' && list == 0 && open.size() <= kItemListDepth) {
                    copy(i + 1);
                    list = open.size();
                    itemEnded = false;
                }
                break;
            case '}':
            case ']':
                if (open.empty() || open.back() != (c == '}' ? '{' : '[')) {
                    broken = true;
                    break;
                }
                if (open.size() == list) {
                    copy(i);
                    endItem(true);
                    list = 0;
                }
                open.pop_back();
                break;
            case ',':
                if (open.size() == list) {
                    copy(i);
                    ++run; // the comma separates items: it belongs to neither
                    endItem(false);
                    itemEnded = true;
                }
                break;
            default:
                break;
            }
        }
        if (!broken) {
            copy(n);
        }
    }
};

JsonTextCheck::JsonTextCheck() : state_(std::make_unique<State>()) {}

JsonTextCheck::~JsonTextCheck() = default;

void JsonTextCheck::add(std::string_view piece)
{
    if (!state_->broken) {
        state_->add(piece);
    }
}

bool JsonTextCheck::finish()
{
    const State& s = *state_;
    // A text the parser would refuse for its size, or one that ends inside a string or a bracket.
    if (s.broken || s.inString || !s.open.empty() || s.list != 0 || s.bytes + 2 > simdjson::SIMDJSON_MAXSIZE_BYTES) {
        return false;
    }
    return isJsonText(s.rest);
}

std::optional<EnvelopeStart> readEnvelopeStart(std::string_view start)
{
    return EnvelopeStartReader(start).read();
}

bool isJsonText(std::string_view text)
{
    od::parser parser(std::max<std::size_t>(text.size() + 2, 4096));
    if (parser.allocate(std::max<std::size_t>(text.size() + 2, 4096), kParserDepth)) {
        return false;
    }
    const simdjson::padded_string padded(text);
    return validDocument(parser, padded);
}

Expected<UnwrappedFile> unwrapJournalFile(std::string text)
{
    const Failure notJson{"The journal file is not JSON."};
    // Read in place when the reader left room for the padding (a journal file is tens of MB).
    simdjson::padded_string copy;
    const bool inPlace = text.capacity() >= text.size() + simdjson::SIMDJSON_PADDING;
    if (!inPlace) {
        copy = simdjson::padded_string(text);
    }
    const simdjson::padded_string_view padded =
        inPlace ? simdjson::padded_string_view(text.data(), text.size(), text.capacity())
                : simdjson::padded_string_view(copy);
    od::parser parser(std::max<std::size_t>(text.size() + 2, 4096));
    if (parser.allocate(std::max<std::size_t>(text.size(), 4096), kParserDepth) ||
        !validDocument(parser, padded)) {
        return notJson;
    }

    UnwrappedFile file;
    file.journalLength = text.size();
    od::document doc;
    od::object root;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(root)) {
        file.text = std::move(text);
        return file; // valid JSON, but not an object: a bare journal
    }
    // Later duplicates win, as they do for every JSON reader the file may have come from.
    for (auto field : root) {
        std::string_view key;
        od::value value;
        if (field.unescaped_key().get(key) || field.value().get(value)) {
            return notJson;
        }
        od::json_type type;
        if (value.type().get(type)) {
            return notJson;
        }
        if (key == "journal") {
            file.isEnvelope = type == od::json_type::object;
            std::string_view raw;
            if (file.isEnvelope) {
                od::object journal;
                if (value.get_object().get(journal) || journal.raw_json().get(raw)) {
                    return notJson;
                }
                file.journalBegin = static_cast<std::size_t>(raw.data() - padded.data());
                file.journalLength = raw.size();
            }
        } else if (key == "createdAt" || key == "updatedAt") {
            std::optional<std::string>& slot = key == "createdAt" ? file.createdAt : file.updatedAt;
            std::string_view time;
            slot.reset();
            if (type == od::json_type::string && !value.get_string().get(time)) {
                slot = std::string(time);
            }
        } else if (key == "schemaVersion") {
            double version = 0;
            file.schemaVersion.reset();
            if (type == od::json_type::number && !value.get_double().get(version)) {
                file.schemaVersion = version;
            }
        } else if (key == "localPrefs") {
            file.localPrefs.clear();
            od::object prefs;
            if (type != od::json_type::object || value.get_object().get(prefs)) {
                continue;
            }
            for (auto pref : prefs) {
                std::string_view name;
                od::value prefValue;
                std::string_view prefText;
                if (pref.unescaped_key().get(name) || pref.value().get(prefValue)) {
                    return notJson;
                }
                if (prefValue.get_string().get(prefText) == simdjson::SUCCESS) {
                    std::erase_if(file.localPrefs, [&](const auto& p) { return p.first == name; });
                    file.localPrefs.emplace_back(std::string(name), std::string(prefText));
                }
            }
        }
    }
    if (!file.isEnvelope) {
        file.journalBegin = 0;
        file.journalLength = text.size();
        file.createdAt.reset();
        file.updatedAt.reset();
        file.schemaVersion.reset();
        file.localPrefs.clear();
    }
    file.text = std::move(text);
    return file;
}

} // namespace qm
