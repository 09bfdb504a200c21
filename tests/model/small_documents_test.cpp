/*
 * Checks the decoders for single JSON objects, arrays and strings, which return nothing unless the
 * whole text is one value of the wanted kind.
 */
#include "model/json_codec.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SmallDocuments, ObjectMembersKeepTheirOrderAsCompactJson)
{
    const auto members = decodeJsonObject(R"( {"b": [1, 2.50, {"x" : null}], "a": "t\u00e9", "b": true} )");
    ASSERT_TRUE(members);
    EXPECT_EQ(*members, (Extras{{"b", R"([1,2.5,{"x":null}])"}, {"a", "\"té\""}, {"b", "true"}}));
    EXPECT_EQ(decodeJsonObject("{}"), Extras{});
}

TEST(SmallDocuments, ArrayItemsAndStrings)
{
    EXPECT_EQ(decodeJsonArray(R"(["a", 1e2, [], {"k":"v"}])"),
              (std::vector<std::string>{"\"a\"", "100", "[]", R"({"k":"v"})"}));
    EXPECT_EQ(decodeJsonString(R"("line\nbreak \"quoted\"")"), "line\nbreak \"quoted\"");
}

TEST(SmallDocuments, AnythingElseIsNothing)
{
    // The failures include a complete object followed by other text, and a trailing comma.
    for (const char* text : {"", "nul", "[1,2]", "\"text\"", "{\"a\":1} x", "{\"a\":}", "{\"a\":1,}"}) {
        EXPECT_FALSE(decodeJsonObject(text)) << text;
    }
    for (const char* text : {"", "{}", "[1,", "[1] [2]"}) {
        EXPECT_FALSE(decodeJsonArray(text)) << text;
    }
    for (const char* text : {"", "1", "[\"a\"]", "\"open", "\"a\" \"b\""}) {
        EXPECT_FALSE(decodeJsonString(text)) << text;
    }
}

} // namespace
} // namespace qm
