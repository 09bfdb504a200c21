/*
 * Turns JSON text into the loosely typed values, trades and instrument assumptions that the
 * commands work on, and reports bad input as a Failure. parseObject lets simdjson parse the text;
 * only when that fails does a second, hand-written scan look for the byte offset to put in the
 * message. The other readers take elements of the parsed document, which belong to the parser, so
 * the parser must stay alive and unused for other text until they are done. Nested records are
 * written back to JSON text and handed to the journal's own decoders.
 */
#include "cli/json_input.h"

#include "cli/session.h"
#include "model/json_codec.h"

#include <cctype>
#include <iostream>
#include <memory>

namespace qm::cli {
namespace {

namespace dom = simdjson::dom;

// Walks the text once by the JSON grammar and stops at the first byte that cannot continue it. It
// builds no values and keeps only a position, so one object serves for one scan. Nesting is held
// in a vector instead of recursion, so deep input does not use up the call stack.
class SyntaxScan
{
public:
    explicit SyntaxScan(std::string_view text) : t_(text) {}

    std::optional<std::size_t> firstError()
    {
        // The state says what must come next: a value, an object key with its colon, or whatever
        // may follow a finished value. Example: in [1,] the comma asks for a value again, the
        // bracket is not one, and the answer is offset 3.
        enum class Want { Value, Key, After };
        Want want = Want::Value;
        std::vector<char> open; // '{' or '[' of every container not yet closed
        for (;;) {
            skipBlanks();
            if (want == Want::Key) {
                if (!string()) {
                    return i_;
                }
                skipBlanks();
                if (!take(':')) {
                    return i_;
                }
                want = Want::Value;
                continue;
            }
            if (want == Want::Value) {
                if (take('{')) {
                    // Empty containers are closed at once. Otherwise the state after '{' is Key,
                    // where a closing brace is refused; this is also what rejects the trailing
                    // comma in {"a":1,} at offset 7.
                    skipBlanks();
                    if (take('}')) {
                        want = Want::After;
                    } else {
                        open.push_back('{');
                        want = Want::Key;
                    }
                    continue;
                }
                if (take('[')) {
                    skipBlanks();
                    if (take(']')) {
                        want = Want::After;
                    } else {
                        // The state is still Value, which is right for the first element, so it is
                        // not set again.
                        open.push_back('[');
                    }
                    continue;
                }
                if (!scalar()) {
                    return i_;
                }
                want = Want::After;
                continue;
            }
            // The outermost value is finished, so only the end of the text may follow the blanks.
            // For {} x the result is 3, the offset of the x.
            if (open.empty()) {
                return i_ == t_.size() ? std::nullopt : std::optional(i_);
            }
            if (take(',')) {
                // The innermost open container decides what a comma leads to and which closing
                // character fits, so [1} is refused at the brace.
                want = open.back() == '{' ? Want::Key : Want::Value;
            } else if (take(open.back() == '{' ? '}' : ']')) {
                open.pop_back();
            } else {
                return i_;
            }
        }
    }

private:
    // Only the four blanks of JSON are skipped; std::isspace would also accept form feeds and
    // vertical tabs.
    void skipBlanks()
    {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) {
            ++i_;
        }
    }
    // Moves on only when the character matches, so callers can try alternatives in turn. At the
    // end of the text it returns false, and a text cut short is reported at its length: "[1" gives
    // 2.
    bool take(char c)
    {
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool digits()
    {
        const std::size_t start = i_;
        while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') {
            ++i_;
        }
        return i_ > start;
    }
    // On failure the position stays at the offending byte, which firstError then returns. For a
    // string that is never closed this is the end of the text.
    bool string()
    {
        if (!take('"')) {
            return false;
        }
        while (i_ < t_.size()) {
            const auto c = static_cast<unsigned char>(t_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            // Control characters must be escaped inside a JSON string. The cast to unsigned
            // matters here: with a signed char, the bytes of non-ASCII text would be negative and
            // wrongly fall below 0x20.
            if (c < 0x20) {
                return false;
            }
            if (c != '\\') {
                ++i_;
                continue;
            }
            ++i_;
            if (i_ >= t_.size()) {
                return false;
            }
            if (t_[i_] == 'u') {
                ++i_;
                for (int k = 0; k < 4; ++k, ++i_) {
                    if (i_ >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[i_]))) {
                        return false;
                    }
                }
            } else if (std::string_view("\"\\/bfnrt").find(t_[i_]) != std::string_view::npos) {
                ++i_;
            } else {
                return false;
            }
        }
        return false;
    }
    bool scalar()
    {
        if (i_ < t_.size() && t_[i_] == '"') {
            return string();
        }
        // Only the start of the word is compared. In "truex" the word true is accepted and the x
        // is then refused by the caller as something that cannot follow a value.
        for (const std::string_view word : {"true", "false", "null"}) {
            if (t_.substr(i_).starts_with(word)) {
                i_ += word.size();
                return true;
            }
        }
        take('-');
        // A leading zero stands alone. In 01 the number ends after the 0, and the 1 is refused at
        // offset 1 because a comma, a closing bracket or the end was due.
        if (!take('0') && !digits()) {
            return false;
        }
        if (take('.') && !digits()) {
            return false;
        }
        if (take('e') || take('E')) {
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        return true;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

} // namespace

std::optional<std::size_t> jsonErrorOffset(std::string_view text)
{
    return SyntaxScan(text).firstError();
}

// Gives the offset as a suffix for an error message, counted from 0. It is empty when the scan
// finds no fault in the grammar, which happens when the parser refused the text for another
// reason, such as invalid UTF-8.
std::string atByte(std::string_view text)
{
    const std::optional<std::size_t> offset = jsonErrorOffset(text);
    return offset ? " (at byte " + std::to_string(*offset) + ")" : std::string();
}

// The returned object points into the parser's memory. It becomes invalid when the parser is
// destroyed or parses another text. The argument what names the input at the start of both
// messages.
dom::object parseObject(dom::parser& parser, const std::string& text, std::string_view what)
{
    dom::element root;
    if (const auto error = parser.parse(text).get(root)) {
        throw Failure(std::string(what) + " is not valid JSON" + atByte(text) + ": " +
                      simdjson::error_message(error));
    }
    dom::object object;
    if (root.get_object().get(object)) {
        throw Failure(std::string(what) + " must be one JSON object");
    }
    return object;
}

Loose looseOf(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::NULL_VALUE:
        return Loose(nullptr);
    case dom::element_type::BOOL:
        return Loose(value.get_bool().value());
    // All numbers become double, so integers beyond 2^53 may lose their last digits. simdjson
    // reports UINT64 only for integers too large for a signed 64-bit value.
    case dom::element_type::INT64:
        return Loose(static_cast<double>(value.get_int64().value()));
    case dom::element_type::UINT64:
        return Loose(static_cast<double>(value.get_uint64().value()));
    case dom::element_type::DOUBLE:
        return Loose(value.get_double().value());
    case dom::element_type::STRING:
        return Loose(std::string(value.get_string().value()));
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
        break;
    }
    // A list or an object has no loose form and yields a default Loose, not the null one that a
    // JSON null gives above.
    return Loose();
}

LooseList looseListOf(dom::element value)
{
    dom::array array;
    // Anything but an array, null included, gives no list at all, which is distinct from the empty
    // list that [] gives.
    if (value.get_array().get(array)) {
        return std::nullopt;
    }
    std::vector<Loose> items;
    for (dom::element item : array) {
        items.push_back(looseOf(item));
    }
    return items;
}

std::string rawJson(dom::element value)
{
    return simdjson::minify(value);
}

// A null counts as an empty list, while any other value that is not an array is an error. One bad
// item refuses the whole list, so the caller never works with a part of it.
std::vector<InstrumentAssumption> assumptionsOf(dom::element value, std::string_view what)
{
    std::vector<InstrumentAssumption> out;
    if (value.is_null()) {
        return out;
    }
    dom::array array;
    if (value.get_array().get(array)) {
        throw Failure(std::string(what) + " must be a list of instrument assumptions");
    }
    for (dom::element item : array) {
        std::optional<InstrumentAssumption> assumption;
        if (item.is_object()) {
            // The item goes back to text because the decoder takes JSON text, not a parsed
            // element.
            assumption = decodeAssumption(rawJson(item));
        }
        if (!assumption) {
            throw Failure(std::string(what) + " holds something that is not an instrument assumption");
        }
        out.push_back(std::move(*assumption));
    }
    return out;
}

// Follows the same rules as assumptionsOf: null gives no trades and one bad item refuses all. The
// trades are shared as const, so holders of a pointer cannot change them.
std::vector<TradePtr> tradesOf(dom::element value, std::string_view what)
{
    std::vector<TradePtr> out;
    if (value.is_null()) {
        return out;
    }
    dom::array array;
    if (value.get_array().get(array)) {
        throw Failure(std::string(what) + " must be a list of trades");
    }
    for (dom::element item : array) {
        std::optional<Trade> trade;
        if (item.is_object()) {
            trade = decodeTrade(rawJson(item));
        }
        if (!trade) {
            throw Failure(std::string(what) + " holds something that is not a trade");
        }
        out.push_back(std::make_shared<const Trade>(std::move(*trade)));
    }
    return out;
}

// Fills input from the fields of the object and returns the names that nothing recognised, for
// warnIgnoredKeys. Fields that are absent leave input as it was, and if a key occurs twice the
// later one wins.
std::vector<std::string> readTradeInput(dom::object object, TradeInput& input)
{
    std::vector<std::string> ignored;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        if (Loose* slot = looseField(input, key)) {
            *slot = looseOf(field.value);
        } else if (LooseList* list = looseListField(input, key)) {
            *list = looseListOf(field.value);
        } else if (key == "checklist" || key == "setupChecklist") {
            // The nested records are read as the journal reads them inside a trade.
            const std::optional<Trade> holder =
                decodeTrade("{\"" + std::string(key) + "\":" + rawJson(field.value) + "}");
            // The record was decoded inside a small trade made for the purpose, such as
            // {"checklist":{...}}, and only that one member is taken over. If the decoding gives
            // no trade, input keeps what it had.
            if (holder && key == "checklist") {
                input.checklist = holder->checklist;
            } else if (holder) {
                input.setupChecklist = holder->setupChecklist;
            }
        } else {
            // Stores a copy of the name, since the key itself is a view into the parser's memory
            // and the returned list may outlive it.
            ignored.emplace_back(key);
        }
    }
    return ignored;
}

void warnIgnoredKeys(const std::vector<std::string>& keys, std::string_view where)
{
    // Goes to standard error, so that the warnings do not mix with the result on standard output.
    // An unknown field is no reason to stop.
    for (const std::string& key : keys) {
        std::cerr << "quellmark-cli: ignoring unknown field \"" << key << "\" in " << where << "\n";
    }
}

} // namespace qm::cli
