#pragma once
// The data folder's names and the small helpers the journal store's source files share.

#include "model/json_writer.h"
#include "model/time.h"
#include "store/diagnostic_log.h"

#include <string>
#include <string_view>

namespace qm::journal_files {

inline constexpr std::string_view kJournalFile = "journal.json";
inline constexpr std::string_view kBackupsFolder = "backups";
inline constexpr std::string_view kScreenshotsFolder = "screenshots";

inline std::string inFolder(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

// A store fault for the diagnostic log.
inline void log(std::string_view prefix, const std::string& error)
{
    std::string line(prefix);
    line += ' ';
    line += error;
    logDiagnostic(line);
}

// The meta key's text: {"updatedAt": ...}.
inline std::string metaJson(Instant savedAt)
{
    std::string out;
    JsonWriter(out, JsonStyle::Compact).beginObject().key("updatedAt").value(toIso(savedAt)).endObject();
    return out;
}

} // namespace qm::journal_files
