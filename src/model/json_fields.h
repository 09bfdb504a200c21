#pragma once
// The machinery of the journal's JSON codec, shared by its source files only: capturing any value
// as canonical compact JSON, and the field tables through which each record is read and written
// (see json_records.h for the tables themselves).

#include "model/json_codec.h"
#include "model/json_writer.h"
#include "model/number_text.h"
#include "model/text_sink.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace qm::json_detail {

namespace od = simdjson::ondemand;
using simdjson::error_code;
using Value = od::value;

// Documents nested deeper than this are refused rather than walked.
inline constexpr std::size_t kMaxDepth = 256;
// The parser itself is given more room, so that our own depth check is always the one that stops
// a deep document (the parser's own check is an assertion in checked builds).
inline constexpr std::size_t kParserDepth = 2 * kMaxDepth;

enum class Outcome { Ok, Wrong, Fail };

struct Ctx {
    error_code error = simdjson::SUCCESS;
    std::size_t depth = 0;
    TextPool texts; // one shared text for each text that repeats across records
    // A record's checks repeat its own id and time, and no other record does: such texts are
    // matched against the few read last and kept out of the pool, which then stays as small as the
    // journal's vocabulary (rule names, messages) instead of growing by two entries per trade.
    bool recordLocal = false; // set while such a field is read
    static constexpr std::size_t kRecent = 4;
    std::array<SharedText, kRecent> recent;
    std::size_t nextRecent = 0;
    SharedText shared(std::string_view text)
    {
        if (!recordLocal) {
            return texts.get(text);
        }
        for (const SharedText& r : recent) {
            if (r.size() == text.size() && !text.empty() && std::string_view(r) == text) {
                return r;
            }
        }
        SharedText made{text};
        recent[nextRecent] = made;
        nextRecent = (nextRecent + 1) % kRecent;
        return made;
    }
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

inline bool copyRaw(Value v, std::string& out, Ctx& ctx);

inline bool copyRawNumber(Value& v, std::string& out, Ctx& ctx)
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

inline bool copyRaw(Value v, std::string& out, Ctx& ctx)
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

inline bool atEnd(od::document& doc)
{
    return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

inline Outcome wrong(Value& v, std::string& raw, Ctx& ctx)
{
    raw.clear();
    return copyRaw(v, raw, ctx) ? Outcome::Wrong : Outcome::Fail;
}

inline bool typeOf(Value& v, od::json_type& type, Ctx& ctx)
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
inline bool plainString(Value& v, std::string_view& out)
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
            out = ctx.shared(s);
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

inline bool isNullValue(Value& v, Ctx& ctx, bool& failed)
{
    od::json_type type;
    failed = !typeOf(v, type, ctx);
    return !failed && type == od::json_type::null;
}

// Fields whose text repeats within its own record only (see Ctx::recordLocal); json_records.h
// names them.
template <auto M> inline constexpr bool kRecordLocalText = false;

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
            ctx.recordLocal = kRecordLocalText<M>;
            const Outcome o = decodeValue(r.*M, v, raw, ctx);
            ctx.recordLocal = false;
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

inline constexpr Presence Opt = Presence::Optional;
inline constexpr Presence Null = Presence::Nullable;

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

} // namespace qm::json_detail
