#pragma once
// Names of the files in the backups folder, stamped with the local time of writing.

#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::string_view kBackupPrefix = "journal-backup-";
inline constexpr std::string_view kCorruptPrefix = "journal-corrupt-";
inline constexpr std::size_t kBackupsKept = 20;

// YYYY-MM-DD-HHMMSS in the computer's local time.
std::string localFileStamp(Instant t);

// prefix + stamp + ".json", or prefix + stamp + "-" + suffix + ".json".
std::string stampedFileName(std::string_view prefix, std::string_view stamp, std::optional<int> suffix = {});

// A name that begins "journal-backup-" and ends ".json".
bool isBackupFileName(std::string_view name);

// The local time in a name of exactly the form journal-backup-YYYY-MM-DD-HHMMSS.json; nothing
// for any other name (including one with the extra number).
std::optional<Instant> parseBackupName(std::string_view name);

} // namespace qm
