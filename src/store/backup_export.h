#pragma once
// The full backup: one JSON file with the journal envelope, the trade images embedded as data
// URLs and a short export note.

#include "model/records.h"
#include "model/time.h"
#include "store/envelope.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

class ScreenshotStore;

inline constexpr std::string_view kBackupContentType = "application/json;charset=utf-8";

struct BackupExportInput {
    std::string appVersion;
    std::optional<std::string> fileCreatedAt; // the journal file's creation time held by the store
    Preferences localPrefs;                   // the interface preferences that have a value
    Instant now{};
};

struct FullBackup {
    std::string fileName; // "quellmark-backup-" + file stamp + ".json"
    std::string text;     // JSON indented by two spaces
    int embedded = 0;     // images written into the file
    int referenced = 0;   // distinct non-empty screenshotFile values
};

// Images are embedded only when `screenshots` is given and file images are available; an image
// that cannot be read is left out.
FullBackup buildFullBackup(const Journal& journal, const BackupExportInput& input,
                           ScreenshotStore* screenshots);

} // namespace qm
