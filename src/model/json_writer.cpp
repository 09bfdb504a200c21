#include "model/json_writer.h"

#include "model/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qm {
namespace {

constexpr char kHex[] = "0123456789abcdef";

inline bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void appendIndent(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

} // namespace

// Index of the first byte that needs an escape at or after `from`, eight bytes at a time.
std::size_t firstEscape(std::string_view text, std::size_t from)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t quote = w ^ (ones * '"');
        const std::uint64_t slash = w ^ (ones * '\\');
        const std::uint64_t hits = ((w - ones * 0x20) | (quote - ones) | (slash - ones)) & ~w & highs;
        // A byte >= 0x80 (UTF-8) never counts: `& ~w` drops it before the high-bit test.
        if (hits != 0) {
            break;
        }
    }
    for (; i < text.size(); ++i) {
        if (needsEscape(static_cast<unsigned char>(text[i]))) {
            return i;
        }
    }
    return text.size();
}

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = firstEscape(text, 0); i < text.size(); i = firstEscape(text, i + 1)) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!needsEscape(c)) {
            continue;
        }
        out.append(text.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out += '"';
}

void appendIndented(std::string& out, std::string_view json, int depth)
{
    const std::size_t n = json.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = json[i];
        switch (c) {
        case '"': {
            // Copy the whole string literal, escapes included.
            std::size_t j = i + 1;
            while (j < n && json[j] != '"') {
                j += json[j] == '\\' ? 2 : 1;
            }
            out.append(json.data() + i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        case '{':
        case '[':
            if (i + 1 < n && (json[i + 1] == '}' || json[i + 1] == ']')) {
                out += c;
                out += json[i + 1];
                i += 2;
                continue;
            }
            out += c;
            ++depth;
            appendIndent(out, depth);
            break;
        case '}':
        case ']':
            --depth;
            appendIndent(out, depth);
            out += c;
            break;
        case ',':
            out += ',';
            appendIndent(out, depth);
            break;
        case ':':
            out += ": ";
            break;
        default: {
            std::size_t j = i;
            while (j < n && json[j] != ',' && json[j] != '}' && json[j] != ']' && json[j] != ':' &&
                   json[j] != '{' && json[j] != '[' && json[j] != '"') {
                ++j;
            }
            out.append(json.data() + i, j - i);
            i = j;
            continue;
        }
        }
        ++i;
    }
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
