#pragma once
// Writing the one JSON object a subcommand prints: through the journal's own writer, so numbers
// read exactly as they do in journal.json.

#include "cli/session.h"
#include "model/json_writer.h"

#include <optional>
#include <span>
#include <string>

namespace qm::cli {

class JsonOutput
{
public:
    explicit JsonOutput(const Session& session)
        : writer_(text_, session.compact ? JsonStyle::Compact : JsonStyle::Indented)
    {
    }

    JsonWriter& writer() { return writer_; }
    // Standard output, with a final line feed.
    void print()
    {
        text_ += '\n';
        writeOut(text_);
    }

private:
    std::string text_;
    JsonWriter writer_;
};

// A number, or null.
inline JsonWriter& optionalNumber(JsonWriter& w, const std::optional<double>& value)
{
    return value ? w.value(*value) : w.null();
}

inline JsonWriter& optionalText(JsonWriter& w, const std::optional<std::string>& value)
{
    return value ? w.value(*value) : w.null();
}

inline JsonWriter& textList(JsonWriter& w, std::span<const std::string> texts)
{
    w.beginArray();
    for (const std::string& text : texts) {
        w.value(text);
    }
    return w.endArray();
}

} // namespace qm::cli
