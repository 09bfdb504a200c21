/*
 * Compares the exact bytes written by appendJsonString and by JsonWriter in its two styles, so one
 * changed escape or space fails.
 */
#include "model/json_writer.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(JsonWriter, EscapesAsJsonStringifyDoes)
{
    std::string out;
    // The length 12 counts bytes: ten ASCII ones and the two of é, which must come out unescaped,
    // like the slash.
    appendJsonString(out, std::string("a\"b\\c\n\t\x01\x1f/\xc3\xa9", 12));
    EXPECT_EQ(out, R"("a\"b\\c\n\t\u0001\u001f/é")");
}

TEST(JsonWriter, IndentsLikeStringifyWithTwoSpaces)
{
    std::string out;
    JsonWriter w(out, JsonStyle::Indented);
    w.beginObject();
    w.key("a").value(1);
    w.key("b").beginArray().value("x").null().beginObject().endObject().beginArray().endArray().endArray();
    // Compact raw text is laid out anew at the current depth, while the punctuation inside "f,:{"
    // must cause no line break.
    w.key("c").raw(R"({"d":[1,{"e":"f,:{"}],"g":{}})");
    w.endObject();
    EXPECT_EQ(out, "{\n  \"a\": 1,\n  \"b\": [\n    \"x\",\n    null,\n    {},\n    []\n  ],\n"
                   "  \"c\": {\n    \"d\": [\n      1,\n      {\n        \"e\": \"f,:{\"\n      }\n    ],\n"
                   "    \"g\": {}\n  }\n}");
}

TEST(JsonWriter, CompactHasNoWhitespaceAndNonFiniteIsNull)
{
    std::string out;
    JsonWriter w(out, JsonStyle::Compact);
    w.beginObject().key("x").value(0.5).key("y").value(1.0 / 0.0).key("z").value(false).endObject();
    EXPECT_EQ(out, R"({"x":0.5,"y":null,"z":false})");
}

} // namespace
} // namespace qm
