#include "model/json_codec.h"

#include "model/journal_ops.h"
#include "model/json_writer.h"
#include "model/number_text.h"
#include "model/text_sink.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace qm {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using Value = od::value;

// Documents nested deeper than this are refused rather than walked.
constexpr std::size_t kMaxDepth = 256;
// The parser itself is given more room, so that our own depth check is always the one that stops
// a deep document (the parser's own check is an assertion in checked builds).
constexpr std::size_t kParserDepth = 2 * kMaxDepth;

enum class Outcome { Ok, Wrong, Fail };

struct Ctx {
    error_code error = simdjson::SUCCESS;
    std::size_t depth = 0;
    TextPool texts; // one shared text for each repeated text the records share
    Outcome fail(error_code e)
    {
        if (error == simdjson::SUCCESS) {
            error = e;
        }
        return Outcome::Fail;
    }
};

// ---------------------------------------------------------------------------------------------
// Raw capture: any value as canonical compact JSON (what JSON.stringify(JSON.parse(x)) gives).

bool copyRaw(Value v, std::string& out, Ctx& ctx);

bool copyRawNumber(Value& v, std::string& out, Ctx& ctx)
{
    double d = 0;
    if (v.get_double().get(d) == simdjson::SUCCESS && std::isfinite(d)) {
        appendJsNumber(out, d);
        return true;
    }
    // Out of double range: keep the token as written.
    (void)ctx;
    std::string_view token = v.raw_json_token();
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t')) {
        token.remove_suffix(1);
    }
    out += token;
    return true;
}

// Counts nesting while a value is walked, so that a hostile document cannot exhaust the stack.
struct DepthGuard {
    Ctx& ctx;
    explicit DepthGuard(Ctx& c) : ctx(c) { ++ctx.depth; }
    ~DepthGuard() { --ctx.depth; }
    bool tooDeep() const { return ctx.depth > kMaxDepth; }
};

bool copyRaw(Value v, std::string& out, Ctx& ctx)
{
    const DepthGuard guard(ctx);
    if (guard.tooDeep()) {
        ctx.fail(simdjson::DEPTH_ERROR);
        return false;
    }
    od::json_type type;
    if (auto e = v.type().get(type)) {
        ctx.fail(e);
        return false;
    }
    switch (type) {
    case od::json_type::object: {
        od::object obj;
        if (auto e = v.get_object().get(obj)) {
            ctx.fail(e);
            return false;
        }
        out += '{';
        bool first = true;
        for (auto fieldResult : obj) {
            od::field field;
            std::string_view key;
            if (auto e = std::move(fieldResult).get(field)) {
                ctx.fail(e);
                return false;
            }
            if (auto e = field.unescaped_key().get(key)) {
                ctx.fail(e);
                return false;
            }
            if (!first) {
                out += ',';
            }
            first = false;
            appendJsonString(out, key);
            out += ':';
            if (!copyRaw(field.value(), out, ctx)) {
                return false;
            }
        }
        out += '}';
        return true;
    }
    case od::json_type::array: {
        od::array arr;
        if (auto e = v.get_array().get(arr)) {
            ctx.fail(e);
            return false;
        }
        out += '[';
        bool first = true;
        for (auto itemResult : arr) {
            Value item;
            if (auto e = itemResult.get(item)) {
                ctx.fail(e);
                return false;
            }
            if (!first) {
                out += ',';
            }
            first = false;
            if (!copyRaw(item, out, ctx)) {
                return false;
            }
        }
        out += ']';
        return true;
    }
    case od::json_type::string: {
        std::string_view s;
        if (auto e = v.get_string().get(s)) {
            ctx.fail(e);
            return false;
        }
        appendJsonString(out, s);
        return true;
    }
    case od::json_type::number:
        return copyRawNumber(v, out, ctx);
    case od::json_type::boolean: {
        bool b = false;
        if (auto e = v.get_bool().get(b)) {
            ctx.fail(e);
            return false;
        }
        out += b ? "true" : "false";
        return true;
    }
    case od::json_type::null: {
        bool isNull = false;
        if (auto e = v.is_null().get(isNull); e || !isNull) {
            ctx.fail(e ? e : simdjson::INCORRECT_TYPE);
            return false;
        }
        out += "null";
        return true;
    }
    }
    ctx.fail(simdjson::INCORRECT_TYPE);
    return false;
}

bool atEnd(od::document& doc)
{
    return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

Outcome wrong(Value& v, std::string& raw, Ctx& ctx)
{
    raw.clear();
    return copyRaw(v, raw, ctx) ? Outcome::Wrong : Outcome::Fail;
}

bool typeOf(Value& v, od::json_type& type, Ctx& ctx)
{
    if (auto e = v.type().get(type)) {
        ctx.fail(e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Field tables: each record lists its fields in stored order with how each is read and written.

enum class Presence {
    Plain,       // always written
    Optional,    // std::optional: left out when empty
    Nullable,    // std::optional: null when empty
    OptNullable, // OptionalNullable: left out when absent, null when null
    RawText,     // std::string holding JSON text
};

// A field's key as compact JSON writes it, quotes and colon included: `"name":`.
struct KeyText {
    char text[48];
    std::size_t size;
};

constexpr KeyText keyText(std::string_view name)
{
    KeyText k{};
    if (name.size() + 3 > sizeof k.text) {
        throw "field name too long for its key text";
    }
    std::size_t n = 0;
    k.text[n++] = '"';
    for (const char c : name) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            throw "field name needs escapes";
        }
        k.text[n++] = c;
    }
    k.text[n++] = '"';
    k.text[n++] = ':';
    k.size = n;
    return k;
}

// The key of a member after the members before it (a comma first unless it is the first).
[[gnu::always_inline]] inline void writeKey(TextSink& out, const KeyText& key, bool comma)
{
    char* p = out.room(sizeof key.text + 1);
    *p = ',';
    p += comma ? 1 : 0;
    std::memcpy(p, key.text, sizeof key.text);
    out.advanceTo(p + key.size);
}

template <class Rec> struct Field {
    std::string_view name;
    KeyText key;
    Outcome (*decode)(Rec&, Value&, std::string& raw, Ctx&);
    void (*encode)(const Rec&, JsonWriter&);
    // Writes the member in compact JSON (key and value) unless it is left out; says whether it
    // wrote it.
    bool (*compact)(const Rec&, TextSink&, const KeyText&, bool comma);
    bool (*present)(const Rec&);
    bool (*isDefault)(const Rec&);
};

template <class Rec> const Rec& defaults()
{
    static const Rec instance{};
    return instance;
}

template <class Rec> struct Table; // specialised per record below: static constexpr std::array fields

template <class T>
concept Record = requires(T r)
{
    r.kept;
};

template <class T> struct IsVector : std::false_type {
};
template <class T> struct IsVector<std::vector<T>> : std::true_type {
};

template <class Rec> Outcome decodeRecord(Rec& rec, Value& v, std::string& raw, Ctx& ctx);
template <class Rec> void encodeRecord(const Rec& rec, JsonWriter& w);
template <class Rec> void encodeCompact(const Rec& rec, TextSink& out);

// A string without escapes or control characters is taken where it lies in the text; only the
// others go through the parser's string buffer, which a long journal would otherwise fill with a
// second copy of nearly every text it holds.
bool plainString(Value& v, std::string_view& out)
{
    const std::string_view token = v.raw_json_token();
    if (token.size() < 2 || token.front() != '"') {
        return false;
    }
    const std::size_t end = token.find_last_of('"');
    if (end == 0) {
        return false;
    }
    const std::string_view body = token.substr(1, end - 1);
    for (const char c : body) {
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    out = body;
    return true;
}

// Decoding one value of type T (never optional).
template <class T> Outcome decodeValue(T& out, Value& v, std::string& raw, Ctx& ctx)
{
    od::json_type type;
    if (!typeOf(v, type, ctx)) {
        return Outcome::Fail;
    }
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, SharedText>) {
        if (type != od::json_type::string) {
            return wrong(v, raw, ctx);
        }
        std::string_view s;
        if (!plainString(v, s)) {
            if (auto e = v.get_string().get(s)) {
                return ctx.fail(e);
            }
        }
        if constexpr (std::is_same_v<T, SharedText>) {
            out = ctx.texts.get(s);
        } else {
            out.assign(s);
        }
        return Outcome::Ok;
    } else if constexpr (std::is_same_v<T, double>) {
        if (type != od::json_type::number) {
            return wrong(v, raw, ctx);
        }
        double d = 0;
        if (v.get_double().get(d) != simdjson::SUCCESS) {
            return wrong(v, raw, ctx);
        }
        out = d;
        return Outcome::Ok;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (type != od::json_type::boolean) {
            return wrong(v, raw, ctx);
        }
        if (auto e = v.get_bool().get(out)) {
            return ctx.fail(e);
        }
        return Outcome::Ok;
    } else if constexpr (std::is_enum_v<T>) {
        if (type != od::json_type::string) {
            return wrong(v, raw, ctx);
        }
        std::string_view s;
        if (auto e = v.get_string().get(s)) {
            return ctx.fail(e);
        }
        if (auto parsed = parseEnum<T>(s)) {
            out = *parsed;
            return Outcome::Ok;
        }
        raw.clear();
        appendJsonString(raw, s);
        return Outcome::Wrong;
    } else if constexpr (std::is_same_v<T, TradePtr>) {
        if (type != od::json_type::object) {
            return wrong(v, raw, ctx);
        }
        auto trade = std::make_shared<Trade>();
        const Outcome o = decodeRecord(*trade, v, raw, ctx);
        out = std::move(trade);
        return o;
    } else if constexpr (IsVector<T>::value) {
        using Item = typename T::value_type;
        if (type != od::json_type::array) {
            return wrong(v, raw, ctx);
        }
        od::array arr;
        if (auto e = v.get_array().get(arr)) {
            return ctx.fail(e);
        }
        out.clear();
        auto it = arr.begin();
        const auto end = arr.end();
        for (; it != end; ++it) {
            Value item;
            if (auto e = (*it).get(item)) {
                return ctx.fail(e);
            }
            Item decoded{};
            std::string itemRaw;
            const Outcome o = decodeValue(decoded, item, itemRaw, ctx);
            if (o == Outcome::Fail) {
                return o;
            }
            if (o == Outcome::Wrong) {
                // One element of the wrong type: keep the whole list as it was stored. The
                // elements read so far are written back exactly as they read, then the rest
                // is copied as it stands.
                std::string text;
                JsonWriter w(text, JsonStyle::Compact);
                w.beginArray();
                for (const Item& done : out) {
                    if constexpr (std::is_same_v<Item, TradePtr>) {
                        encodeRecord(*done, w);
                    } else if constexpr (Record<Item>) {
                        encodeRecord(done, w);
                    } else if constexpr (std::is_enum_v<Item>) {
                        w.value(toString(done));
                    } else {
                        w.value(done);
                    }
                }
                w.raw(itemRaw);
                w.endArray();
                text.pop_back(); // reopen the array for the remaining elements
                for (++it; it != end; ++it) {
                    Value rest;
                    if (auto e = (*it).get(rest)) {
                        return ctx.fail(e);
                    }
                    text += ',';
                    if (!copyRaw(rest, text, ctx)) {
                        return Outcome::Fail;
                    }
                }
                text += ']';
                raw = std::move(text);
                out.clear();
                return Outcome::Wrong;
            }
            out.push_back(std::move(decoded));
        }
        if constexpr (Record<Item>) {
            // A loaded journal stays in memory for the whole session: no spare record slots.
            out.shrink_to_fit();
        }
        return Outcome::Ok;
    } else {
        static_assert(Record<T>);
        if (type != od::json_type::object) {
            return wrong(v, raw, ctx);
        }
        return decodeRecord(out, v, raw, ctx);
    }
}

template <class T> void encodeValue(const T& value, JsonWriter& w)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, double> || std::is_same_v<T, bool>) {
        w.value(value);
    } else if constexpr (std::is_same_v<T, SharedText>) {
        w.value(value.str());
    } else if constexpr (std::is_enum_v<T>) {
        w.value(toString(value));
    } else if constexpr (std::is_same_v<T, TradePtr>) {
        w.raw(compactTradeJson(*value)); // re-indented at the writer's depth in files
    } else if constexpr (IsVector<T>::value) {
        w.beginArray();
        for (const auto& item : value) {
            encodeValue(item, w);
        }
        w.endArray();
    } else {
        encodeRecord(value, w);
    }
}

template <class T> [[gnu::always_inline]] inline void compactValue(const T& value, TextSink& out)
{
    if constexpr (std::is_same_v<T, std::string>) {
        writeJsonString(out, value);
    } else if constexpr (std::is_same_v<T, SharedText>) {
        writeJsonString(out, value.str());
    } else if constexpr (std::is_same_v<T, double>) {
        char* p = out.room(kMaxJsNumberSize);
        if (std::isfinite(value)) {
            out.advanceTo(writeJsNumber(p, value));
        } else {
            std::memcpy(p, "null", 4);
            out.advanceTo(p + 4);
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        out.put(value ? std::string_view("true") : std::string_view("false"));
    } else if constexpr (std::is_enum_v<T>) {
        writeJsonString(out, toString(value));
    } else if constexpr (std::is_same_v<T, TradePtr>) {
        out.put(compactTradeJson(*value));
    } else if constexpr (IsVector<T>::value) {
        out.put('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first) {
                out.put(',');
            }
            first = false;
            compactValue(item, out);
        }
        out.put(']');
    } else {
        encodeCompact(value, out);
    }
}

template <class T> struct MemberOf;
template <class R, class T> struct MemberOf<T R::*> {
    using Rec = R;
    using Type = T;
};

bool isNullValue(Value& v, Ctx& ctx, bool& failed)
{
    od::json_type type;
    failed = !typeOf(v, type, ctx);
    return !failed && type == od::json_type::null;
}

template <auto M, Presence P = Presence::Plain> constexpr auto field(std::string_view name)
{
    using Rec = typename MemberOf<decltype(M)>::Rec;
    using T = typename MemberOf<decltype(M)>::Type;
    Field<Rec> f{};
    f.name = name;
    f.key = keyText(name);
    f.isDefault = [](const Rec& r) { return r.*M == defaults<Rec>().*M; };
    if constexpr (P == Presence::Plain) {
        f.decode = [](Rec& r, Value& v, std::string& raw, Ctx& ctx) {
            const Outcome o = decodeValue(r.*M, v, raw, ctx);
            if (o == Outcome::Wrong) {
                r.*M = defaults<Rec>().*M;
            }
            return o;
        };
        f.encode = [](const Rec& r, JsonWriter& w) { encodeValue(r.*M, w); };
        f.compact = [](const Rec& r, TextSink& out, const KeyText& key, bool comma) {
            writeKey(out, key, comma);
            compactValue(r.*M, out);
            return true;
        };
        f.present = [](const Rec&) { return true; };
    } else if constexpr (P == Presence::Optional || P == Presence::Nullable) {
        using Inner = typename T::value_type;
        f.decode = [](Rec& r, Value& v, std::string& raw, Ctx& ctx) {
            bool failed = false;
            if (isNullValue(v, ctx, failed)) {
                if constexpr (P == Presence::Nullable) {
                    r.*M = std::nullopt;
                    return Outcome::Ok;
                } else {
                    raw = "null"; // an optional field stored as null: keep it as it was
                    return Outcome::Wrong;
                }
            }
            if (failed) {
                return Outcome::Fail;
            }
            Inner inner{};
            const Outcome o = decodeValue(inner, v, raw, ctx);
            if (o == Outcome::Ok) {
                r.*M = std::move(inner);
            } else {
                r.*M = defaults<Rec>().*M;
            }
            return o;
        };
        f.encode = [](const Rec& r, JsonWriter& w) {
            if ((r.*M).has_value()) {
                encodeValue(*(r.*M), w);
            } else {
                w.null();
            }
        };
        f.compact = [](const Rec& r, TextSink& out, const KeyText& key, bool comma) {
            if ((r.*M).has_value()) {
                writeKey(out, key, comma);
                compactValue(*(r.*M), out);
                return true;
            }
            if constexpr (P == Presence::Nullable) {
                writeKey(out, key, comma);
                out.put(std::string_view("null"));
                return true;
            }
            return false;
        };
        if constexpr (P == Presence::Optional) {
            f.present = [](const Rec& r) { return (r.*M).has_value(); };
        } else {
            f.present = [](const Rec&) { return true; };
        }
    } else if constexpr (P == Presence::OptNullable) {
        using Inner = typename T::value_type::value_type;
        f.decode = [](Rec& r, Value& v, std::string& raw, Ctx& ctx) {
            bool failed = false;
            if (isNullValue(v, ctx, failed)) {
                r.*M = std::optional<Inner>{};
                return Outcome::Ok;
            }
            if (failed) {
                return Outcome::Fail;
            }
            Inner inner{};
            const Outcome o = decodeValue(inner, v, raw, ctx);
            if (o == Outcome::Ok) {
                r.*M = std::optional<Inner>{std::move(inner)};
            } else {
                r.*M = defaults<Rec>().*M;
            }
            return o;
        };
        f.encode = [](const Rec& r, JsonWriter& w) {
            if ((r.*M)->has_value()) {
                encodeValue(**(r.*M), w);
            } else {
                w.null();
            }
        };
        f.compact = [](const Rec& r, TextSink& out, const KeyText& key, bool comma) {
            if (!(r.*M).has_value()) {
                return false;
            }
            writeKey(out, key, comma);
            if ((r.*M)->has_value()) {
                compactValue(**(r.*M), out);
            } else {
                out.put(std::string_view("null"));
            }
            return true;
        };
        f.present = [](const Rec& r) { return (r.*M).has_value(); };
    } else {
        static_assert(P == Presence::RawText);
        f.decode = [](Rec& r, Value& v, std::string&, Ctx& ctx) {
            std::string text;
            if (!copyRaw(v, text, ctx)) {
                return Outcome::Fail;
            }
            r.*M = std::move(text);
            return Outcome::Ok;
        };
        f.encode = [](const Rec& r, JsonWriter& w) { w.raw(r.*M); };
        f.compact = [](const Rec& r, TextSink& out, const KeyText& key, bool comma) {
            writeKey(out, key, comma);
            out.put(r.*M);
            return true;
        };
        f.present = [](const Rec&) { return true; };
    }
    return f;
}

constexpr Presence Opt = Presence::Optional;
constexpr Presence Null = Presence::Nullable;

template <class Rec> int findField(std::string_view key, std::size_t expected)
{
    const auto& fields = Table<Rec>::fields;
    if (expected < fields.size() && fields[expected].name == key) {
        return static_cast<int>(expected);
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Kept values of known fields first, in field order, then unknown fields in document order: the
// order in which they are written, so that a record reads back equal to itself.
template <class Rec> void orderKept(KeptFields& kept)
{
    if (kept.rawKnown == 0) {
        return;
    }
    std::stable_sort(kept.extras.begin(), kept.extras.end(), [](const RawField& a, const RawField& b) {
        const int ia = findField<Rec>(a.key, 0);
        const int ib = findField<Rec>(b.key, 0);
        const int ka = ia < 0 ? 1 << 20 : ia;
        const int kb = ib < 0 ? 1 << 20 : ib;
        return ka < kb;
    });
}

template <class Rec> Outcome decodeRecord(Rec& rec, Value& v, std::string& raw, Ctx& ctx)
{
    od::json_type type;
    if (!typeOf(v, type, ctx)) {
        return Outcome::Fail;
    }
    if (type != od::json_type::object) {
        return wrong(v, raw, ctx);
    }
    od::object obj;
    if (auto e = v.get_object().get(obj)) {
        return ctx.fail(e);
    }
    const auto& fields = Table<Rec>::fields;
    std::size_t expected = 0;
    for (auto fieldResult : obj) {
        od::field f;
        std::string_view key;
        if (auto e = std::move(fieldResult).get(f)) {
            return ctx.fail(e);
        }
        if (auto e = f.unescaped_key().get(key)) {
            return ctx.fail(e);
        }
        Value value = f.value();
        const int index = findField<Rec>(key, expected);
        std::string fieldRaw;
        if (index < 0) {
            if (!copyRaw(value, fieldRaw, ctx)) {
                return Outcome::Fail;
            }
            rec.kept.extras.push_back({std::string(key), std::move(fieldRaw)});
            continue;
        }
        expected = static_cast<std::size_t>(index) + 1;
        const Outcome o = fields[static_cast<std::size_t>(index)].decode(rec, value, fieldRaw, ctx);
        if (o == Outcome::Fail) {
            return o;
        }
        if (o == Outcome::Wrong) {
            rec.kept.rawKnown |= std::uint64_t{1} << index;
            rec.kept.extras.push_back({std::string(key), std::move(fieldRaw)});
        }
    }
    orderKept<Rec>(rec.kept);
    return Outcome::Ok;
}

template <class Rec> const std::string* keptRawOf(const Rec& rec, std::string_view key)
{
    for (const RawField& f : rec.kept.extras) {
        if (f.key == key) {
            return &f.json;
        }
    }
    return nullptr;
}

// One member of a record in compact form. The field is a constant here, so its writer is called
// directly (and inlined) rather than through the table's pointer.
template <class Rec, std::size_t I> inline void compactMember(const Rec& rec, TextSink& out, bool& comma)
{
    constexpr const Field<Rec>& f = Table<Rec>::fields[I];
    if ((rec.kept.rawKnown >> I) & 1U) {
        // Stored with the wrong type: unless the value was changed since, write it back as read.
        if (f.isDefault(rec)) {
            if (const std::string* raw = keptRawOf(rec, f.name)) {
                writeKey(out, f.key, comma);
                out.put(*raw);
                comma = true;
                return;
            }
        }
    }
    constexpr auto write = f.compact;
    comma = write(rec, out, f.key, comma) || comma;
}

// The compact form of a record; the same members in the same order as encodeRecord writes.
template <class Rec> void encodeCompact(const Rec& rec, TextSink& out)
{
    out.put('{');
    bool comma = false;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (compactMember<Rec, I>(rec, out, comma), ...);
    }
    (std::make_index_sequence<Table<Rec>::fields.size()>());
    for (const RawField& extra : rec.kept.extras) {
        if (rec.kept.rawKnown != 0 && findField<Rec>(extra.key, 0) >= 0) {
            continue;
        }
        if (comma) {
            out.put(',');
        }
        comma = true;
        writeJsonString(out, extra.key);
        out.put(':');
        out.put(extra.json);
    }
    out.put('}');
}

template <class Rec> void encodeRecord(const Rec& rec, JsonWriter& w)
{
    if (w.style() == JsonStyle::Compact) {
        std::string& text = w.compactSlot();
        TextSink out(text, text.size(), 256);
        encodeCompact(rec, out);
        out.trim();
        return;
    }
    const auto& fields = Table<Rec>::fields;
    w.beginObject();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field<Rec>& f = fields[i];
        if ((rec.kept.rawKnown >> i) & 1U) {
            // Stored with the wrong type: unless the value was changed since, write it back as read.
            if (f.isDefault(rec)) {
                if (const std::string* raw = keptRawOf(rec, f.name)) {
                    w.key(f.name).raw(*raw);
                    continue;
                }
            }
        }
        if (f.present(rec)) {
            w.key(f.name);
            f.encode(rec, w);
        }
    }
    for (const RawField& extra : rec.kept.extras) {
        if (rec.kept.rawKnown != 0 && findField<Rec>(extra.key, 0) >= 0) {
            continue;
        }
        w.key(extra.key).raw(extra.json);
    }
    w.endObject();
}

// ---------------------------------------------------------------------------------------------
// The records, fields in stored order.

template <> struct Table<CooldownAfterLossRule> {
    using R = CooldownAfterLossRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::minutes, Opt>("minutes")};
};
template <> struct Table<CooldownAfterConsecutiveLossesRule> {
    using R = CooldownAfterConsecutiveLossesRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::losses, Opt>("losses"), field<&R::minutes, Opt>("minutes")};
};
template <> struct Table<PauseAfterRuleBreakingLossRule> {
    using R = PauseAfterRuleBreakingLossRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::requireReview, Opt>("requireReview")};
};
template <> struct Table<RequireReviewAfterLargeLossRule> {
    using R = RequireReviewAfterLargeLossRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::thresholdR, Presence::OptNullable>("thresholdR"),
                                       field<&R::thresholdAmount, Presence::OptNullable>("thresholdAmount")};
};
template <> struct Table<RequireReviewAfterPlaybookMismatchLossRule> {
    using R = RequireReviewAfterPlaybookMismatchLossRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode")};
};
template <> struct Table<TradeCountRule> {
    using R = TradeCountRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::count, Opt>("count")};
};
template <> struct Table<BehaviorRules> {
    using R = BehaviorRules;
    static constexpr std::array fields{
        field<&R::cooldownAfterLoss, Opt>("cooldownAfterLoss"),
        field<&R::cooldownAfterConsecutiveLosses, Opt>("cooldownAfterConsecutiveLosses"),
        field<&R::pauseAfterRuleBreakingLoss, Opt>("pauseAfterRuleBreakingLoss"),
        field<&R::requireReviewAfterLargeLoss, Opt>("requireReviewAfterLargeLoss"),
        field<&R::requireReviewAfterPlaybookMismatchLoss, Opt>("requireReviewAfterPlaybookMismatchLoss"),
        field<&R::dailyMaxTrades, Opt>("dailyMaxTrades"),
        field<&R::sessionMaxTrades, Opt>("sessionMaxTrades")};
};

template <> struct Table<Account> {
    using R = Account;
    static constexpr std::array fields{field<&R::setupComplete>("setupComplete"),
                                       field<&R::name>("name"),
                                       field<&R::accountType>("accountType"),
                                       field<&R::startingBalance>("startingBalance"),
                                       field<&R::equityAdjustment>("equityAdjustment"),
                                       field<&R::currency>("currency"),
                                       field<&R::profitTarget, Null>("profitTarget"),
                                       field<&R::maxDailyLoss, Null>("maxDailyLoss"),
                                       field<&R::maxDailyLossUnit>("maxDailyLossUnit"),
                                       field<&R::dailyLossMode>("dailyLossMode"),
                                       field<&R::maxTotalLoss, Null>("maxTotalLoss"),
                                       field<&R::maxTotalLossUnit>("maxTotalLossUnit"),
                                       field<&R::minimumAllowedEquity, Null>("minimumAllowedEquity"),
                                       field<&R::trailingDrawdown, Null>("trailingDrawdown"),
                                       field<&R::drawdownType>("drawdownType"),
                                       field<&R::maxContracts, Null>("maxContracts"),
                                       field<&R::minTradingDays, Null>("minTradingDays"),
                                       field<&R::consistencyRulePct, Null>("consistencyRulePct"),
                                       field<&R::newsTradingAllowed>("newsTradingAllowed"),
                                       field<&R::id, Opt>("id"),
                                       field<&R::archived, Opt>("archived"),
                                       field<&R::createdAt, Opt>("createdAt"),
                                       field<&R::broker, Opt>("broker"),
                                       field<&R::challengeStartedAt, Opt>("challengeStartedAt"),
                                       field<&R::behaviorRules, Opt>("behaviorRules")};
};

template <> struct Table<Plan> {
    using R = Plan;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::name>("name"),
                                       field<&R::maxRiskPerTradePct>("maxRiskPerTradePct"),
                                       field<&R::maxDailyLossPct>("maxDailyLossPct"),
                                       field<&R::maxTradesPerDay>("maxTradesPerDay"),
                                       field<&R::maxConsecutiveLosses>("maxConsecutiveLosses"),
                                       field<&R::minRiskRewardRatio>("minRiskRewardRatio"),
                                       field<&R::allowedSessions>("allowedSessions"),
                                       field<&R::allowedSetups>("allowedSetups"),
                                       field<&R::newsTradingAllowed>("newsTradingAllowed"),
                                       field<&R::isActive>("isActive"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt")};
};

template <> struct Table<Playbook> {
    using R = Playbook;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::name>("name"),
                                       field<&R::status>("status"),
                                       field<&R::description, Opt>("description"),
                                       field<&R::allowedSymbols>("allowedSymbols"),
                                       field<&R::preferredSessions>("preferredSessions"),
                                       field<&R::preferredTimeframes>("preferredTimeframes"),
                                       field<&R::minimumRR, Null>("minimumRR"),
                                       field<&R::entryRules>("entryRules"),
                                       field<&R::invalidationRules>("invalidationRules"),
                                       field<&R::checklistItems>("checklistItems"),
                                       field<&R::commonMistakes>("commonMistakes"),
                                       field<&R::notes, Opt>("notes"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt")};
};

template <> struct Table<RuleCheck> {
    using R = RuleCheck;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::tradeId>("tradeId"),
                                       field<&R::ruleName>("ruleName"),
                                       field<&R::passed>("passed"),
                                       field<&R::severity>("severity"),
                                       field<&R::message>("message"),
                                       field<&R::createdAt>("createdAt")};
};

template <> struct Table<PreTradeChecklist> {
    using R = PreTradeChecklist;
    static constexpr std::array fields{field<&R::entryTriggerConfirmed>("entryTriggerConfirmed"),
                                       field<&R::stopLossPlacedBeforeEntry>("stopLossPlacedBeforeEntry"),
                                       field<&R::positionSizeMatchesRisk>("positionSizeMatchesRisk"),
                                       field<&R::rrMeetsMinimum>("rrMeetsMinimum"),
                                       field<&R::matchesPlaybook>("matchesPlaybook"),
                                       field<&R::notRevengeTrade>("notRevengeTrade"),
                                       field<&R::willingToAcceptLoss>("willingToAcceptLoss")};
};

template <> struct Table<SetupChecklistEntry> {
    using R = SetupChecklistEntry;
    static constexpr std::array fields{field<&R::item>("item"), field<&R::checked>("checked")};
};

template <> struct Table<Trade> {
    using R = Trade;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::accountId, Opt>("accountId"),
                                       field<&R::tradingPlanId, Null>("tradingPlanId"),
                                       field<&R::symbol>("symbol"),
                                       field<&R::instrumentProfile>("instrumentProfile"),
                                       field<&R::positionMode>("positionMode"),
                                       field<&R::direction>("direction"),
                                       field<&R::entryPrice>("entryPrice"),
                                       field<&R::stopLoss, Null>("stopLoss"),
                                       field<&R::takeProfit, Null>("takeProfit"),
                                       field<&R::exitPrice, Null>("exitPrice"),
                                       field<&R::positionInput>("positionInput"),
                                       field<&R::accountSize, Null>("accountSize"),
                                       field<&R::riskPercent, Null>("riskPercent"),
                                       field<&R::leverage>("leverage"),
                                       field<&R::leverageCap>("leverageCap"),
                                       field<&R::fees, Opt>("fees"),
                                       field<&R::calculatedUnits>("calculatedUnits"),
                                       field<&R::notionalValue>("notionalValue"),
                                       field<&R::marginRequired>("marginRequired"),
                                       field<&R::effectiveLeverage>("effectiveLeverage"),
                                       field<&R::plannedRisk>("plannedRisk"),
                                       field<&R::plannedReward>("plannedReward"),
                                       field<&R::plannedRR>("plannedRR"),
                                       field<&R::plannedRiskPct, Null>("plannedRiskPct"),
                                       field<&R::pnl, Null>("pnl"),
                                       field<&R::rMultiple, Null>("rMultiple"),
                                       field<&R::contractMultiplierUsed, Opt>("contractMultiplierUsed"),
                                       field<&R::contractMultiplierSource, Opt>("contractMultiplierSource"),
                                       field<&R::contractAssumptionLabel, Opt>("contractAssumptionLabel"),
                                       field<&R::optionType, Opt>("optionType"),
                                       field<&R::optionStrike, Opt>("optionStrike"),
                                       field<&R::optionExpiry, Opt>("optionExpiry"),
                                       field<&R::optionPremium, Opt>("optionPremium"),
                                       field<&R::optionContracts, Opt>("optionContracts"),
                                       field<&R::optionNotes, Opt>("optionNotes"),
                                       field<&R::openedAt>("openedAt"),
                                       field<&R::closedAt, Null>("closedAt"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt"),
                                       field<&R::setup>("setup"),
                                       field<&R::setups, Opt>("setups"),
                                       field<&R::strategy>("strategy"),
                                       field<&R::session>("session"),
                                       field<&R::timeframe>("timeframe"),
                                       field<&R::emotionalState>("emotionalState"),
                                       field<&R::confidenceScore, Null>("confidenceScore"),
                                       field<&R::mistakeTags>("mistakeTags"),
                                       field<&R::notes>("notes"),
                                       field<&R::screenshotUrl>("screenshotUrl"),
                                       field<&R::screenshotFile, Opt>("screenshotFile"),
                                       field<&R::isNewsTrade>("isNewsTrade"),
                                       field<&R::ruleChecks>("ruleChecks"),
                                       field<&R::disciplineScore>("disciplineScore"),
                                       field<&R::followedPlan>("followedPlan"),
                                       field<&R::checklist, Null>("checklist"),
                                       field<&R::setupChecklist, Opt>("setupChecklist"),
                                       field<&R::setupFitStatus, Opt>("setupFitStatus"),
                                       field<&R::setupFitWarnings, Opt>("setupFitWarnings"),
                                       field<&R::manualViolation>("manualViolation")};
};

template <> struct Table<TradeTemplate> {
    using R = TradeTemplate;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::name>("name"),
                                       field<&R::symbol>("symbol"),
                                       field<&R::instrumentProfile>("instrumentProfile"),
                                       field<&R::positionMode>("positionMode"),
                                       field<&R::direction>("direction"),
                                       field<&R::setup>("setup"),
                                       field<&R::session>("session"),
                                       field<&R::timeframe>("timeframe"),
                                       field<&R::leverage>("leverage"),
                                       field<&R::positionInput, Null>("positionInput"),
                                       field<&R::optionType, Opt>("optionType"),
                                       field<&R::createdAt>("createdAt")};
};

template <> struct Table<InstrumentAssumption> {
    using R = InstrumentAssumption;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::symbol>("symbol"),
                                       field<&R::instrumentProfile>("instrumentProfile"),
                                       field<&R::multiplier>("multiplier"),
                                       field<&R::multiplierLabel, Opt>("multiplierLabel"),
                                       field<&R::tickSize, Opt>("tickSize"),
                                       field<&R::tickValue, Opt>("tickValue"),
                                       field<&R::notes, Opt>("notes"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt"),
                                       field<&R::archived>("archived")};
};

template <> struct Table<DisciplineReview> {
    using R = DisciplineReview;
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::accountId>("accountId"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::trigger>("trigger"),
                                       field<&R::relatedTradeId, Opt>("relatedTradeId"),
                                       field<&R::whatHappened>("whatHappened"),
                                       field<&R::ruleInvolved>("ruleInvolved"),
                                       field<&R::mistakeTrigger>("mistakeTrigger"),
                                       field<&R::doDifferently>("doDifferently"),
                                       field<&R::nextInPlaybook>("nextInPlaybook"),
                                       field<&R::stopForDay, Null>("stopForDay")};
};

template <> struct Table<Settings> {
    using R = Settings;
    static constexpr std::array fields{
        field<&R::requireChecklistBeforeSave>("requireChecklistBeforeSave"),
        field<&R::warnBelowMinRR>("warnBelowMinRR"),
        field<&R::warnExceedRiskPct>("warnExceedRiskPct"),
        field<&R::warnDailyLossLow>("warnDailyLossLow"),
        field<&R::pauseLoggingAfterDailyLimit>("pauseLoggingAfterDailyLimit"),
        field<&R::requireNoteAfterViolation>("requireNoteAfterViolation"),
        field<&R::requirePlanBreakReview>("requirePlanBreakReview"),
        field<&R::weeklyReviewReminderDay, Presence::RawText>("weeklyReviewReminderDay"),
        field<&R::themeMode>("themeMode"),
        field<&R::numberDisplayMode>("numberDisplayMode"),
        field<&R::dailyResetSchedule>("dailyResetSchedule"),
        field<&R::customDailyResetTime>("customDailyResetTime"),
        field<&R::tradingTimezone>("tradingTimezone"),
        field<&R::riskMode>("riskMode"),
        field<&R::maxRiskEnforcement>("maxRiskEnforcement"),
        field<&R::minRREnforcement>("minRREnforcement"),
        field<&R::dailyLossEnforcement>("dailyLossEnforcement"),
        field<&R::showMainInsight>("showMainInsight"),
        field<&R::mainInsightFocus>("mainInsightFocus"),
        field<&R::showDisciplineConfirmations>("showDisciplineConfirmations")};
};

// The journal itself (`version` is checked on reading and always written as 3).
template <> struct Table<Journal> {
    using R = Journal;
    static constexpr std::array fields{field<&R::account>("account"),
                                       field<&R::accounts>("accounts"),
                                       field<&R::activeAccountId>("activeAccountId"),
                                       field<&R::plans>("plans"),
                                       field<&R::trades>("trades"),
                                       field<&R::settings>("settings"),
                                       field<&R::playbooks, Opt>("playbooks"),
                                       field<&R::tradeTemplates, Opt>("tradeTemplates"),
                                       field<&R::instrumentAssumptions, Opt>("instrumentAssumptions"),
                                       field<&R::disciplineReviews, Opt>("disciplineReviews")};
};

// Journal-level field indexes, for validation.
constexpr int kAccountField = 0;
constexpr int kAccountsField = 1;
constexpr int kPlansField = 3;
constexpr int kTradesField = 4;

// A list of records read element by element: an element that is not an object is left out (and
// noted) instead of turning the whole list into a value of the wrong type, which would hide every
// record in it.
template <class Item>
Outcome decodeRecordList(std::vector<Item>& out, Value& v, std::string_view list,
                         std::vector<DroppedElement>& dropped, Ctx& ctx)
{
    constexpr std::size_t kExcerpt = 40;
    od::array arr;
    if (auto e = v.get_array().get(arr)) {
        return ctx.fail(e);
    }
    out.clear();
    std::erase_if(dropped,
                  [&](const DroppedElement& d) { return d.list == list; }); // a later duplicate key wins
    std::size_t index = 0;
    for (auto element : arr) {
        Value item;
        od::json_type type;
        if (auto e = element.get(item)) {
            return ctx.fail(e);
        }
        if (!typeOf(item, type, ctx)) {
            return Outcome::Fail;
        }
        if (type != od::json_type::object) {
            std::string text;
            if (!copyRaw(item, text, ctx)) {
                return Outcome::Fail;
            }
            if (text.size() > kExcerpt) {
                std::size_t cut = kExcerpt;
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                    --cut; // never inside a UTF-8 sequence
                }
                text.resize(cut);
                text += "...";
            }
            dropped.push_back({std::string(list), index++, std::move(text)});
            continue;
        }
        Item decoded{};
        std::string raw;
        // An object always decodes as a record: fields of a wrong type are kept inside it.
        if (decodeValue(decoded, item, raw, ctx) != Outcome::Ok) {
            return Outcome::Fail;
        }
        out.push_back(std::move(decoded));
        ++index;
    }
    out.shrink_to_fit();
    return Outcome::Ok;
}

std::string describe(error_code e)
{
    switch (e) {
    case simdjson::DEPTH_ERROR:
        return "the document is nested too deeply";
    case simdjson::CAPACITY:
        return "the document is too large";
    case simdjson::UTF8_ERROR:
        return "the document is not valid UTF-8 text";
    case simdjson::EMPTY:
        return "the document is empty";
    default:
        return std::string("the document is not valid JSON (") + simdjson::error_message(e) + ")";
    }
}

DecodedJournal decodeDocument(simdjson::padded_string_view padded)
{
    DecodedJournal result;
    // Small documents reuse one parser per thread; a large one gets a parser of its own whose
    // buffers (several times the document's size) are released as soon as it is read.
    constexpr std::size_t kReusedCapacity = 8 << 20;
    thread_local od::parser reused;
    od::parser own;
    od::parser& parser = padded.size() <= kReusedCapacity ? reused : own;
    if (padded.size() > parser.capacity() || parser.max_depth() != kParserDepth) {
        const std::size_t capacity = &parser == &reused ? kReusedCapacity : padded.size();
        if (auto e = parser.allocate(capacity, kParserDepth)) {
            result.error = describe(e);
            return result;
        }
    }
    od::document doc;
    if (auto e = parser.iterate(padded).get(doc)) {
        result.error = describe(e);
        return result;
    }
    od::json_type type;
    if (auto e = doc.type().get(type)) {
        result.error = describe(e);
        return result;
    }
    if (type != od::json_type::object) {
        result.error = "the document is not a JSON object";
        return result;
    }
    od::object obj;
    if (auto e = doc.get_object().get(obj)) {
        result.error = describe(e);
        return result;
    }

    Journal journal;
    Ctx ctx;
    bool sawVersion = false;
    bool versionOk = false;
    bool sawAccount = false;
    bool tradesOk = false;
    bool plansOk = false;
    std::size_t expected = 0;
    for (auto fieldResult : obj) {
        od::field f;
        std::string_view key;
        if (auto e = std::move(fieldResult).get(f)) {
            result.error = describe(e);
            return result;
        }
        if (auto e = f.unescaped_key().get(key)) {
            result.error = describe(e);
            return result;
        }
        Value value = f.value();
        if (key == "version") {
            sawVersion = true;
            double version = 0;
            od::json_type vt;
            if (auto e = value.type().get(vt)) {
                result.error = describe(e);
                return result;
            }
            versionOk = vt == od::json_type::number && value.get_double().get(version) == simdjson::SUCCESS &&
                        version == 3;
            if (!versionOk) {
                std::string raw;
                if (!copyRaw(value, raw, ctx)) {
                    result.error = describe(ctx.error);
                    return result;
                }
            }
            continue;
        }
        const int index = findField<Journal>(key, expected);
        std::string raw;
        if (index < 0) {
            if (!copyRaw(value, raw, ctx)) {
                result.error = describe(ctx.error);
                return result;
            }
            journal.kept.extras.push_back({std::string(key), std::move(raw)});
            continue;
        }
        expected = static_cast<std::size_t>(index) + 1;
        od::json_type fieldType;
        if (auto e = value.type().get(fieldType)) {
            result.error = describe(e);
            return result;
        }
        const bool recordList =
            (index == kTradesField || index == kAccountsField) && fieldType == od::json_type::array;
        const Outcome o =
            !recordList
                ? Table<Journal>::fields[static_cast<std::size_t>(index)].decode(journal, value, raw, ctx)
            : index == kTradesField
                ? decodeRecordList(journal.trades, value, "trades", result.dropped, ctx)
                : decodeRecordList(journal.accounts, value, "accounts", result.dropped, ctx);
        if (o == Outcome::Fail) {
            result.error = describe(ctx.error);
            return result;
        }
        bool isArray = false;
        if (o == Outcome::Wrong) {
            journal.kept.rawKnown |= std::uint64_t{1} << index;
            isArray = !raw.empty() && raw.front() == '[';
            if (index == kPlansField) {
                plansOk = isArray && raw != "[]";
            }
            journal.kept.extras.push_back({std::string(key), std::move(raw)});
        } else {
            isArray = true;
            if (index == kPlansField) {
                plansOk = !journal.plans.empty();
            }
        }
        if (index == kTradesField) {
            tradesOk = isArray;
        }
        if (index == kAccountField) {
            sawAccount = true;
        }
    }
    orderKept<Journal>(journal.kept);
    if (!atEnd(doc)) {
        result.error = "the document has text after its end";
        return result;
    }
    if (!sawVersion) {
        result.error = "the document has no journal version";
        return result;
    }
    if (!versionOk) {
        result.error = "the journal version is not 3";
        return result;
    }
    if (!tradesOk) {
        result.error = "the document has no trades list";
        return result;
    }
    if (!plansOk) {
        result.error = "the document has no trading plan";
        return result;
    }
    if (!sawAccount) {
        journal.account = defaultAccount();
    }
    result.journal = std::move(journal);
    return result;
}

void appendJournalImpl(std::string& out, const Journal& journal, JsonStyle style, int depth,
                       std::size_t* tradesInsertAt)
{
    JsonWriter w(out, style, depth);
    w.beginObject();
    w.key("version").value(3);
    const auto& fields = Table<Journal>::fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field<Journal>& f = fields[i];
        if ((journal.kept.rawKnown >> i) & 1U) {
            if (f.isDefault(journal)) {
                if (const std::string* raw = keptRawOf(journal, f.name)) {
                    w.key(f.name).raw(*raw);
                    continue;
                }
            }
        }
        if (!f.present(journal)) {
            continue;
        }
        w.key(f.name);
        if (tradesInsertAt != nullptr && static_cast<int>(i) == kTradesField) {
            w.beginArray();
            *tradesInsertAt = out.size();
            w.endArray();
            continue;
        }
        f.encode(journal, w);
    }
    for (const RawField& extra : journal.kept.extras) {
        if (extra.key == "version" || (journal.kept.rawKnown != 0 && findField<Journal>(extra.key, 0) >= 0)) {
            continue;
        }
        w.key(extra.key).raw(extra.json);
    }
    w.endObject();
}

template <class Rec> std::string encodeOne(const Rec& rec, JsonStyle style)
{
    if (style == JsonStyle::Compact) {
        // Written into a buffer kept by the thread, then copied once at its exact size: no
        // growing of the result and no spare capacity kept with a cached text.
        thread_local std::string scratch;
        thread_local bool busy = false;
        if (busy) {
            std::string own;
            TextSink out(own, 0);
            encodeCompact(rec, out);
            out.trim();
            return own;
        }
        struct Hold {
            Hold() { busy = true; }
            ~Hold()
            {
                busy = false;
                if (scratch.size() > (std::size_t{1} << 20)) {
                    scratch = std::string(); // one huge record does not pin its buffer for good
                }
            }
        } hold;
        TextSink out(scratch, 0);
        encodeCompact(rec, out);
        return std::string(out.text());
    }
    std::string out;
    JsonWriter w(out, style);
    encodeRecord(rec, w);
    return out;
}

DecodedJournal decodeDocument(std::string_view text)
{
    const simdjson::padded_string padded(text);
    return decodeDocument(simdjson::padded_string_view(padded));
}

DecodedJournal normalised(DecodedJournal result, Instant now)
{
    if (result.journal) {
        NormaliseResult n = normaliseJournal(std::move(*result.journal), now);
        result.journal = std::move(n.journal);
        result.preMigration = std::move(n.preMigration);
    }
    return result;
}

} // namespace

std::string describeDropped(const std::vector<DroppedElement>& dropped)
{
    std::string out;
    for (const DroppedElement& d : dropped) {
        if (!out.empty()) {
            out += ", ";
        }
        out += d.list + "[" + std::to_string(d.index) + "] (" + d.excerpt + ")";
    }
    return out;
}

DecodedJournal decodeJournalRaw(std::string_view jsonText)
{
    return decodeDocument(jsonText);
}

DecodedJournal decodeOwnedJournal(std::string&& jsonText, Instant now)
{
    if (jsonText.capacity() < jsonText.size() + simdjson::SIMDJSON_PADDING) {
        jsonText.reserve(jsonText.size() + simdjson::SIMDJSON_PADDING);
    }
    return normalised(
        decodeDocument(simdjson::padded_string_view(jsonText.data(), jsonText.size(), jsonText.capacity())),
        now);
}

DecodedJournal decodeJournalWithin(std::string_view jsonText, std::size_t readable, Instant now)
{
    if (readable < jsonText.size() + simdjson::SIMDJSON_PADDING) {
        return decodeJournal(jsonText, now);
    }
    return normalised(
        decodeDocument(simdjson::padded_string_view(jsonText.data(), jsonText.size(), readable)), now);
}

DecodedJournal decodeJournal(std::string_view jsonText, Instant now)
{
    return normalised(decodeDocument(jsonText), now);
}

void appendJournal(std::string& out, const Journal& journal, JsonStyle style, int depth)
{
    appendJournalImpl(out, journal, style, depth, nullptr);
}

std::string encodeJournal(const Journal& journal, JsonStyle style, int depth)
{
    std::string out;
    out.reserve(journal.trades.size() * 4096 + 8192);
    appendJournalImpl(out, journal, style, depth, nullptr);
    return out;
}

CompactFrame encodeJournalFrame(const Journal& journal)
{
    std::string text;
    std::size_t at = 0;
    appendJournalImpl(text, journal, JsonStyle::Compact, 0, &at);
    CompactFrame frame;
    frame.head = text.substr(0, at);
    frame.tail = text.substr(at);
    return frame;
}

const std::string& compactTradeJson(const Trade& trade)
{
    if (const std::string* cached = trade.json.get()) {
        return *cached;
    }
    return *trade.json.store(encodeOne(trade, JsonStyle::Compact));
}

std::string_view compactTradeJsonOnce(const Trade& trade, std::string& scratch)
{
    if (const std::string* cached = trade.json.get()) {
        return *cached;
    }
    TextSink out(scratch, 0);
    encodeCompact(trade, out);
    return out.text();
}

bool isKnownAccountField(std::string_view key)
{
    return findField<Account>(key, 0) >= 0;
}

std::string encodeTrade(const Trade& trade, JsonStyle style)
{
    return encodeOne(trade, style);
}
std::string encodeAccount(const Account& account, JsonStyle style)
{
    return encodeOne(account, style);
}
std::string encodePlan(const Plan& plan, JsonStyle style)
{
    return encodeOne(plan, style);
}
std::string encodeSettings(const Settings& settings, JsonStyle style)
{
    return encodeOne(settings, style);
}

namespace {

// One record from a JSON text holding exactly that object.
template <class Rec> std::optional<Rec> decodeSingle(std::string_view jsonText)
{
    od::parser parser;
    const simdjson::padded_string padded(jsonText);
    od::document doc;
    if (parser.iterate(padded).get(doc)) {
        return std::nullopt;
    }
    Value value;
    if (doc.get_value().get(value)) {
        return std::nullopt;
    }
    Rec rec;
    std::string raw;
    Ctx ctx;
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
    return read(doc) && atEnd(doc);
}

} // namespace

std::optional<std::string> jsonMember(const Extras& object, std::string_view key)
{
    std::optional<std::string> found;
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
            RawField member{std::string(key), {}};
            if (!copyRaw(field.value(), member.json, ctx)) {
                return false;
            }
            members.push_back(std::move(member));
        }
        return true;
    });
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

bool operator==(const Journal& a, const Journal& b)
{
    if (a.trades.size() != b.trades.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.trades.size(); ++i) {
        if (a.trades[i] != b.trades[i] && !(*a.trades[i] == *b.trades[i])) {
            return false;
        }
    }
    return a.account == b.account && a.accounts == b.accounts && a.activeAccountId == b.activeAccountId &&
           a.plans == b.plans && a.settings == b.settings && a.playbooks == b.playbooks &&
           a.tradeTemplates == b.tradeTemplates && a.instrumentAssumptions == b.instrumentAssumptions &&
           a.disciplineReviews == b.disciplineReviews && a.kept == b.kept;
}

} // namespace qm
