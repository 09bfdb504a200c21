#include "model/json_writer.h"

#include "model/number_text.h"
#include "model/text_sink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm {
namespace {

constexpr char kHex[] = "0123456789abcdef";

inline bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

void appendIndent(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Bit 7 of each byte of the result is set where `w` holds a byte JSON must escape (below 0x20, a
// quote or a backslash). Bytes above the lowest hit can be set wrongly by the borrow, so only the
// lowest set bit is meaningful. A byte >= 0x80 (UTF-8) never counts: `& ~w` drops it.
inline std::uint64_t escapeBits(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t slash = w ^ (ones * '\\');
    return ((w - ones * 0x20) | (quote - ones) | (slash - ones)) & ~w & highs;
}

inline std::uint64_t load8(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline std::uint64_t load4(const char* p)
{
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

#if defined(__SSE2__)
inline unsigned escapeMask16(__m128i v)
{
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
    const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    const __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, slash))));
}
#endif

// The letter of each byte's two-character escape, or 0 for the bytes written as \u00XX.
constexpr auto kShortEscape = [] {
    std::array<char, 256> table{};
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    return table;
}();

// Writes the escape of byte `c` (one that needs one) at `p`; returns the end.
inline char* writeEscape(char* p, unsigned char c)
{
    p[0] = '\\';
    if (const char letter = kShortEscape[c]) {
        p[1] = letter;
        return p + 2;
    }
    p[1] = 'u';
    p[2] = '0';
    p[3] = '0';
    p[4] = kHex[c >> 4];
    p[5] = kHex[c & 0xF];
    return p + 6;
}

// Index of the first byte at or after `from` that a JSON string must escape, or text.size().
// Blocks of 16 bytes, then of 8 and 4; a last short block is read again overlapping bytes already
// known to be plain, so that no byte is ever tested alone unless the text is under four bytes.
std::size_t firstEscape(std::string_view text, std::size_t from)
{
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    if (n - i >= 16) {
        for (; i + 16 <= n; i += 16) {
            if (const unsigned m = escapeMask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)))) {
                return i + static_cast<std::size_t>(std::countr_zero(m));
            }
        }
        if (i < n) {
            const std::size_t j = n - 16;
            if (const unsigned m = escapeMask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j)))) {
                return j + static_cast<std::size_t>(std::countr_zero(m));
            }
        }
        return n;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        if (n - i >= 8) {
            for (; i + 8 <= n; i += 8) {
                if (const std::uint64_t hits = escapeBits(load8(s + i))) {
                    return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
                }
            }
            if (i < n) {
                const std::size_t j = n - 8;
                if (const std::uint64_t hits = escapeBits(load8(s + j))) {
                    return j + static_cast<std::size_t>(std::countr_zero(hits) / 8);
                }
            }
            return n;
        }
        if (n - i >= 4) {
            // Two four-byte reads, overlapping when fewer than eight bytes are left.
            const std::size_t j = n - 4;
            const std::uint64_t w = load4(s + i) | (load4(s + j) << 32);
            if (const std::uint64_t hits = escapeBits(w)) {
                const int at = std::countr_zero(hits) / 8;
                return at < 4 ? i + static_cast<std::size_t>(at) : j + static_cast<std::size_t>(at - 4);
            }
            return n;
        }
    }
    for (; i < n; ++i) {
        if (needsEscape(static_cast<unsigned char>(s[i]))) {
            return i;
        }
    }
    return n;
}

// Copies `n` bytes from `s` to `p` and returns the index of the first byte that needs an escape
// (or n): each block is tested as it is copied. Short texts are copied in two overlapping blocks.
inline std::size_t copyPlain(char* p, const char* s, std::size_t n)
{
#if defined(__SSE2__)
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
            if (const unsigned m = escapeMask16(v)) {
                return i + static_cast<std::size_t>(std::countr_zero(m));
            }
        }
        if (i < n) {
            const std::size_t j = n - 16;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + j), v);
            if (const unsigned m = escapeMask16(v)) {
                return j + static_cast<std::size_t>(std::countr_zero(m));
            }
        }
        return n;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                const std::uint64_t w = load8(s + i);
                std::memcpy(p + i, &w, 8);
                if (const std::uint64_t hits = escapeBits(w)) {
                    return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
                }
            }
            if (i < n) {
                const std::size_t j = n - 8;
                const std::uint64_t w = load8(s + j);
                std::memcpy(p + j, &w, 8);
                if (const std::uint64_t hits = escapeBits(w)) {
                    return j + static_cast<std::size_t>(std::countr_zero(hits) / 8);
                }
            }
            return n;
        }
        if (n >= 4) {
            const std::uint64_t lo = load4(s);
            const std::uint64_t hi = load4(s + n - 4);
            const auto lo32 = static_cast<std::uint32_t>(lo);
            const auto hi32 = static_cast<std::uint32_t>(hi);
            std::memcpy(p, &lo32, 4);
            std::memcpy(p + n - 4, &hi32, 4);
            if (const std::uint64_t hits = escapeBits(lo | (hi << 32))) {
                const auto at = static_cast<std::size_t>(std::countr_zero(hits) / 8);
                return at < 4 ? at : n - 4 + (at - 4);
            }
            return n;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        p[i] = s[i];
        if (needsEscape(static_cast<unsigned char>(s[i]))) {
            return i;
        }
    }
    return n;
}

} // namespace

void writeJsonString(TextSink& out, std::string_view text)
{
    const std::size_t n = text.size();
    char* p = out.room(n + 2);
    *p++ = '"';
    std::size_t i = copyPlain(p, text.data(), n);
    if (i == n) {
        p[n] = '"';
        out.advanceTo(p + n + 1);
        return;
    }
    out.advanceTo(p + i); // the plain bytes before the first escape are in place
    std::size_t runStart = i;
    for (;;) {
        // The plain run before the byte at `i`, then its escape (at most six bytes) or the end.
        const std::size_t run = i - runStart;
        p = out.room(run + 6);
        std::memcpy(p, text.data() + runStart, run);
        p += run;
        if (i == n) {
            *p++ = '"';
            out.advanceTo(p);
            return;
        }
        p = writeEscape(p, static_cast<unsigned char>(text[i]));
        out.advanceTo(p);
        runStart = i + 1;
        i = firstEscape(text, runStart);
    }
}

void appendJsonString(std::string& out, std::string_view text)
{
    TextSink sink(out, out.size(), 16);
    writeJsonString(sink, text);
    sink.trim();
}

namespace {

// The bytes that end a run of plain value text (a number or a literal) in compact JSON.
constexpr auto kStructural = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view(",}]:{[\"")) {
        table[c] = true;
    }
    return table;
}();

[[gnu::always_inline]] inline void putIndent(TextSink& out, int depth)
{
    const auto width = static_cast<std::size_t>(depth) * 2;
    char* p = out.room(width + 1);
    *p = '\n';
    std::memset(p + 1, ' ', width);
    out.advanceTo(p + 1 + width);
}

// The closing quote of the string literal whose content starts at `p`: the first quote not
// escaped by an odd run of backslashes before it, or `end` when there is none.
inline const char* closingQuote(const char* p, const char* end)
{
    const char* const content = p;
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (quote == nullptr) {
            return end;
        }
        std::size_t backslashes = 0;
        for (const char* b = quote; b > content && b[-1] == '\\'; --b) {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            return quote;
        }
        p = quote + 1;
    }
    return end;
}

} // namespace

void appendIndented(std::string& out, std::string_view json, int depth)
{
    // Room is made a whole input's length at a time: the indented text is seldom much longer.
    TextSink sink(out, out.size(), json.size() + 256);
    const char* p = json.data();
    const char* const end = p + json.size();
    while (p < end) {
        const char c = *p;
        switch (c) {
        case '"': {
            // The whole string literal, escapes included.
            const char* close = closingQuote(p + 1, end);
            const char* stop = close < end ? close + 1 : end;
            sink.put(std::string_view(p, static_cast<std::size_t>(stop - p)));
            p = stop;
            continue;
        }
        case '{':
        case '[':
            if (p + 1 < end && (p[1] == '}' || p[1] == ']')) {
                sink.put(std::string_view(p, 2));
                p += 2;
                continue;
            }
            sink.put(c);
            ++depth;
            putIndent(sink, depth);
            break;
        case '}':
        case ']':
            --depth;
            putIndent(sink, depth);
            sink.put(c);
            break;
        case ',':
            sink.put(',');
            putIndent(sink, depth);
            break;
        case ':':
            sink.put(std::string_view(": "));
            break;
        default: {
            const char* q = p;
            while (q < end && !kStructural[static_cast<unsigned char>(*q)]) {
                ++q;
            }
            sink.put(std::string_view(p, static_cast<std::size_t>(q - p)));
            p = q;
            continue;
        }
        }
        ++p;
    }
    sink.trim();
}

JsonWriter::JsonWriter(std::string& out, JsonStyle style, int depth)
    : out_(out), style_(style), baseDepth_(depth)
{
}

void JsonWriter::newline(int depth)
{
    if (style_ == JsonStyle::Indented) {
        appendIndent(out_, depth);
    }
}

void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (stack_.empty()) {
        return;
    }
    Level& level = stack_.back();
    if (!level.empty) {
        out_ += ',';
    }
    level.empty = false;
    newline(depth());
}

JsonWriter& JsonWriter::beginObject()
{
    beforeValue();
    out_ += '{';
    stack_.push_back({true, true});
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    const bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) {
        newline(depth());
    }
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    beforeValue();
    out_ += '[';
    stack_.push_back({false, true});
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    const bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) {
        newline(depth());
    }
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    beforeValue();
    appendJsonString(out_, name);
    out_ += style_ == JsonStyle::Indented ? ": " : ":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text)
{
    beforeValue();
    appendJsonString(out_, text);
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    beforeValue();
    if (std::isfinite(number)) {
        appendJsNumber(out_, number);
    } else {
        out_ += "null";
    }
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    out_ += "null";
    return *this;
}

std::string& JsonWriter::compactSlot()
{
    beforeValue();
    return out_;
}

JsonWriter& JsonWriter::raw(std::string_view compactJson)
{
    beforeValue();
    if (style_ == JsonStyle::Indented) {
        appendIndented(out_, compactJson, depth());
    } else {
        out_ += compactJson;
    }
    return *this;
}

} // namespace qm
