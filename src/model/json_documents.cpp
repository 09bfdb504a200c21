// Small JSON documents read on their own: one record, an object's members, a list, a string.

#include "model/json_codec.h"

#include "model/json_records.h"

namespace qm {
using namespace json_detail;

namespace {

// One record from a JSON text holding exactly that object.
template <class Rec> std::optional<Rec> decodeSingle(std::string_view jsonText)
{
    od::parser parser;
    // The parser reads a little past the end of the text, so it works on a padded copy. The values
    // below point into that copy and the parser's buffers, so both must outlive them.
    const simdjson::padded_string padded(jsonText);
    od::document doc;
    if (parser.iterate(padded).get(doc)) {
        return std::nullopt;
    }
    Value value;
    // A bare scalar such as 42 is refused here, since simdjson hands out a whole document as a
    // value when it is an object or array. An array gets through and comes back from decodeRecord
    // as Wrong.
    if (doc.get_value().get(value)) {
        return std::nullopt;
    }
    Rec rec;
    std::string raw;
    Ctx ctx;
    // A known field of the wrong type still gives Ok, with its text retained in rec.kept. The end
    // check must come after decoding has consumed the object; it refuses trailing text, as in "{}
    // 1".
    if (decodeRecord(rec, value, raw, ctx) != Outcome::Ok || !atEnd(doc)) {
        return std::nullopt;
    }
    return rec;
}

// A small document handed to `read`, which answers whether it could use it.
template <class Read> bool readSmallDocument(std::string_view jsonText, Read read)
{
    od::parser parser;
    const simdjson::padded_string padded(jsonText);
    od::document doc;
    if (parser.iterate(padded).get(doc)) {
        return false;
    }
    // The end of the text can be tested only once the callback has consumed the value, so the
    // order matters.
    return read(doc) && atEnd(doc);
}

} // namespace

std::optional<std::string> jsonMember(const Extras& object, std::string_view key)
{
    std::optional<std::string> found;
    // The scan runs on past a match so that the last duplicate wins: {"a":1,"a":2} gives 2 for a.
    for (const RawField& m : object) {
        if (m.key == key) {
            found = m.json;
        }
    }
    return found;
}

std::optional<Extras> decodeJsonObject(std::string_view jsonText)
{
    Extras members;
    const bool ok = readSmallDocument(jsonText, [&](od::document& doc) {
        od::object object;
        if (doc.get_object().get(object)) {
            return false;
        }
        Ctx ctx;
        for (auto fieldResult : object) {
            od::field field;
            std::string_view key;
            if (std::move(fieldResult).get(field) || field.unescaped_key().get(key)) {
                return false;
            }
            // The key is copied because its view points into parser memory that is gone when
            // readSmallDocument returns.
            RawField member{std::string(key), {}};
            if (!copyRaw(field.value(), member.json, ctx)) {
                return false;
            }
            members.push_back(std::move(member));
        }
        return true;
    });
    // Members gathered before a failure are dropped, while {} gives an empty list rather than
    // nothing.
    return ok ? std::optional<Extras>(std::move(members)) : std::nullopt;
}

std::optional<std::vector<std::string>> decodeJsonArray(std::string_view jsonText)
{
    std::vector<std::string> items;
    const bool ok = readSmallDocument(jsonText, [&](od::document& doc) {
        od::array array;
        if (doc.get_array().get(array)) {
            return false;
        }
        Ctx ctx;
        for (auto itemResult : array) {
            Value item;
            if (itemResult.get(item)) {
                return false;
            }
            std::string json;
            if (!copyRaw(item, json, ctx)) {
                return false;
            }
            // String items keep their quotes and escapes: ["x", [1, 2]] yields "x" with quotes,
            // then [1,2].
            items.push_back(std::move(json));
        }
        return true;
    });
    return ok ? std::optional<std::vector<std::string>>(std::move(items)) : std::nullopt;
}

std::optional<std::string> decodeJsonString(std::string_view jsonText)
{
    std::string text;
    const bool ok = readSmallDocument(jsonText, [&](od::document& doc) {
        std::string_view s;
        if (doc.get_string().get(s)) {
            return false;
        }
        // Unescaped text, copied out before the parser goes away.
        text = s;
        return true;
    });
    return ok ? std::optional<std::string>(std::move(text)) : std::nullopt;
}

std::optional<Trade> decodeTrade(std::string_view jsonText)
{
    return decodeSingle<Trade>(jsonText);
}
std::optional<Plan> decodePlan(std::string_view jsonText)
{
    return decodeSingle<Plan>(jsonText);
}
std::optional<InstrumentAssumption> decodeAssumption(std::string_view jsonText)
{
    return decodeSingle<InstrumentAssumption>(jsonText);
}

} // namespace qm
