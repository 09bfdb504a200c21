// The journal file's indented text is made from compact JSON by re-indenting it. That text is
// what traders open, diff and keep in their backups: it must stay byte for byte what it was. The
// reference below is the plain first version of the re-indenter, kept to compare against.
#include "model/json_codec.h"
#include "model/json_writer.h"

#include <gtest/gtest.h>

#include <random>

namespace qm {
namespace {

void referenceIndent(std::string& out, int depth)
{
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// Walks the text once without checking that it is valid JSON; depth must not fall below zero,
// because the indent is computed from it as an unsigned size. For example {"a":1} at depth 1 gives
// an opening brace without indent, then "a": 1 indented by 4 spaces, then the closing brace
// indented by 2.
std::string referenceIndented(std::string_view json, int depth)
{
    std::string out;
    const std::size_t n = json.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = json[i];
        switch (c) {
        case '"': {
            std::size_t j = i + 1;
            while (j < n && json[j] != '"') {
                // A backslash takes the next byte with it, so an escaped quote does not end the
                // string. With a backslash as the last byte j steps past n, hence the cut at n in
                // the copy below.
                j += json[j] == '\\' ? 2 : 1;
            }
            out.append(json.data() + i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        case '{':
        case '[':
            // An empty pair stays on one line and leaves depth alone. The brackets must be
            // adjacent: [ ] with a space inside is spread over several lines.
            if (i + 1 < n && (json[i + 1] == '}' || json[i + 1] == ']')) {
                out += c;
                out += json[i + 1];
                i += 2;
                continue;
            }
            out += c;
            ++depth;
            referenceIndent(out, depth);
            break;
        case '}':
        case ']':
            --depth;
            referenceIndent(out, depth);
            out += c;
            break;
        case ',':
            out += ',';
            referenceIndent(out, depth);
            break;
        case ':':
            out += ": ";
            break;
        default: {
            std::size_t j = i;
            // The other cases have taken every stop character, so the byte at i is not one of
            // them: j advances at least once and the outer loop cannot hang.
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
    return out;
}

void expectSameAsReference(std::string_view json, int depth)
{
    // The text already in the buffer must survive, as appendIndented adds to it. A failed
    // ASSERT_EQ returns from this helper only, so the callers go on with their next case.
    std::string out = "kept";
    appendIndented(out, json, depth);
    ASSERT_EQ(out, "kept" + referenceIndented(json, depth)) << json;
}

TEST(IndentedText, OddCornersComeOutAsBefore)
{
    const std::vector<std::string> cases{
        "",
        "{}",
        "[]",
        R"({"a":[],"b":{},"c":[{}],"d":[[]]})",
        R"({"q":"say \"hi\"","b":"\\","bb":"\\\\","bq":"\\\"","t":"a\\\\\"b"})",
        R"({"s":"{[,:]}","n":-1.5e-7,"t":true,"f":false,"z":null})",
        R"(["\u0000\n\t","é€𝄞"])",
        R"({"open":"never closed)",
        R"({"trail":"ends in a backslash\)",
        R"(  {"spaced" : [ 1 , 2 ] }  )",
    };
    for (const auto& json : cases) {
        for (const int depth : {0, 1, 3}) {
            expectSameAsReference(json, depth);
        }
    }
}

// Random documents of every shape, with strings of random bytes (quotes, backslashes, brackets and
// control bytes among them), escaped as the encoder escapes them.
std::string randomValue(std::mt19937& random, int depth)
{
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto randomString = [&] {
        std::string raw;
        const int length = pick(12);
        for (int i = 0; i < length; ++i) {
            static const std::string_view alphabet = "\"\\{}[],: a\x01\n\xc3\xa9";
            raw += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        }
        std::string out;
        appendJsonString(out, raw);
        return out;
    };
    // Kinds 3 and 4 go one level deeper. Past depth 4 only the scalar kinds 0 to 2 can be drawn,
    // which ends the recursion after at most five nested containers.
    const int kind = depth > 4 ? pick(3) : pick(5);
    switch (kind) {
    case 0:
        return randomString();
    case 1:
        return std::to_string(pick(2000) - 1000) + (pick(2) ? ".25" : "");
    case 2:
        return pick(2) ? "true" : "null";
    case 3: {
        std::string out = "[";
        for (int i = 0, n = pick(4); i < n; ++i) {
            out += (i ? "," : "") + randomValue(random, depth + 1);
        }
        return out + "]";
    }
    default: {
        std::string out = "{";
        for (int i = 0, n = pick(4); i < n; ++i) {
            out += (i ? "," : "") + randomString() + ":" + randomValue(random, depth + 1);
        }
        return out + "}";
    }
    }
}

TEST(IndentedText, RandomDocumentsComeOutAsBefore)
{
    // The fixed seed lets the same build produce a failing document again.
    std::mt19937 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        expectSameAsReference(randomValue(random, 0), i % 4);
    }
}

} // namespace
} // namespace qm
