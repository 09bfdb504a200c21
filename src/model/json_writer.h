#pragma once
// The one JSON writer: every document Quellmark writes goes through it.

#include "model/json_codec.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TextSink;

// Appends a JSON string literal (quotes included) with the escapes JSON.stringify uses. `text`
// must not lie in the buffer written to.
void appendJsonString(std::string& out, std::string_view text);
void writeJsonString(TextSink& out, std::string_view text);

// Re-indents compact JSON text as if it stood `depth` levels deep in an indented document
// (two spaces a level, "key": value, empty objects and arrays as {} and []).
void appendIndented(std::string& out, std::string_view compactJson, int depth);

// Writes compact JSON (no whitespace) or JSON indented by two spaces, like
// JSON.stringify(value, null, 2). Keys are written in the order they are given.
class JsonWriter
{
public:
    JsonWriter(std::string& out, JsonStyle style, int depth = 0);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(double number); // non-finite numbers are written as null, as JSON.stringify does
    JsonWriter& value(int number) { return value(static_cast<double>(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();
    // A value given as compact JSON text (re-indented in the indented style).
    JsonWriter& raw(std::string_view compactJson);
    // Starts a value that the caller appends itself, as compact JSON, to the returned string
    // (compact style only).
    std::string& compactSlot();

    JsonStyle style() const { return style_; }
    int depth() const { return static_cast<int>(stack_.size()) + baseDepth_; }
    std::string& out() { return out_; }

private:
    void beforeValue();
    void newline(int depth);

    std::string& out_;
    JsonStyle style_;
    int baseDepth_;
    struct Level {
        bool isObject;
        bool empty;
    };
    std::vector<Level> stack_;
    bool afterKey_ = false;
};

} // namespace qm
