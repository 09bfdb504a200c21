#pragma once
// Trade images as files in the data folder's `screenshots` folder: their names, the move of
// inline images into files, finding an image again for display and backups, and the two
// maintenance tools (the health check with its report, and moving unreferenced files to
// `screenshots_unused`). Image files are never deleted.

#include "model/records.h"
#include "model/time.h"
#include "store/file_access.h"
#include "store/journal_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::string_view kScreenshotsFolderName = "screenshots";
inline constexpr std::string_view kUnusedScreenshotsFolderName = "screenshots_unused";

// ---- Pure helpers --------------------------------------------------------------------------

struct InlineImage {
    Bytes bytes;
    std::string type; // "image/png"
};

// data:<type>;base64,<data>; nothing for any other text or base64 that does not decode.
std::optional<InlineImage> decodeInlineImage(std::string_view dataUrl);

// The trade id without characters other than letters, digits, "_" and "-", its last 48
// characters ("trade" when nothing is left), a dot and the extension of the type (png for types
// without one of their own).
std::string imageFileName(std::string_view tradeId, std::string_view imageType);

// Non-empty, without "/", "\" or "..".
bool isSafeImageName(std::string_view name);

// The image type a file's extension stands for; image/png for anything unknown.
std::string_view imageTypeForName(std::string_view fileName);

std::string base64Encode(const Bytes& bytes);
// Forgiving decoding: white space is skipped and the padding may be left out.
std::optional<Bytes> base64Decode(std::string_view text);

// ---- The store -----------------------------------------------------------------------------

class ScreenshotStore
{
public:
    using StatusSource = std::function<StorageStatus()>;
    using FilesSource = std::function<std::shared_ptr<FileAccess>()>;

    // The journal store's file access and status, as they are at each call (the access object
    // exists only once the store is initialised).
    explicit ScreenshotStore(JournalStore& store);
    ScreenshotStore(FilesSource files, StatusSource status);
    ScreenshotStore(std::shared_ptr<FileAccess> files, StatusSource status);

    // The journal store is active and files can be written.
    bool fileImagesAvailable() const;

    // Writes the decoded image to screenshots/<fileName>, creating the folder when missing.
    bool writeImage(std::string_view fileName, std::string_view dataUrl);
    // Safe names in `screenshots`; empty when not active or the folder cannot be read.
    std::vector<std::string> listImageFiles();
    std::optional<std::uint64_t> imageSize(std::string_view fileName);
    // Into `screenshots_unused`, under the same name or, when that is taken, prefixed with the
    // time in milliseconds since 1970 and a hyphen.
    bool moveImageToUnused(std::string_view fileName, Instant now);
    // A location the window can show.
    std::optional<std::string> imageLocation(std::string_view fileName);
    // data:<type by extension>;base64,<content>
    std::optional<std::string> imageAsDataUrl(std::string_view fileName);

private:
    // The access object when the store is active; null otherwise.
    std::shared_ptr<FileAccess> activeFiles() const;
    std::shared_ptr<FileAccess> anyFiles() const;

    FilesSource files_;
    StatusSource status_;
};

// ---- Migration of inline images ------------------------------------------------------------

// Moves inline images into files. Keeps, for the life of the program, whether the safety backup
// was written, and refuses to run twice at once.
class ScreenshotMigration
{
public:
    using SafetyBackup = std::function<std::optional<std::string>(const Journal&, const std::string& label)>;
    using CurrentJournal = std::function<Journal()>;
    using Commit = std::function<bool(Journal)>;

    ScreenshotMigration(ScreenshotStore& screenshots, SafetyBackup safetyBackup, std::string appVersion);

    // Runs over `journal`; when images were written, commits the journal as `current` gives it
    // then, with those trades pointing at their files. Returns the number of images moved (0 when
    // nothing was committed).
    int run(const Journal& journal, const CurrentJournal& current, const Commit& commit);

    bool running() const { return running_; }

private:
    ScreenshotStore& screenshots_;
    SafetyBackup safetyBackup_;
    std::string appVersion_;
    bool running_ = false;
    bool backupWritten_ = false;
};

// The trades of `journal` named in `files` (trade id -> file name) with that `screenshotFile`
// and an empty `screenshotUrl`; every other trade is shared unchanged.
Journal withScreenshotFiles(const Journal& journal,
                            const std::vector<std::pair<std::string, std::string>>& files);

// ---- Health check and unused files ---------------------------------------------------------

struct ScreenshotHealth {
    int referencedTrades = 0;
    std::vector<std::string> referencedNames; // distinct, in journal order
    std::vector<std::string> found;
    std::vector<std::string> missing;
    std::vector<std::string> unused; // in the folder, referenced by no trade
    std::optional<std::uint64_t> sizeBytes;
};

// `screenshotsBytes` is the screenshots figure of the journal store's storage usage.
ScreenshotHealth checkScreenshotHealth(const Journal& journal, ScreenshotStore& screenshots,
                                       std::optional<std::uint64_t> screenshotsBytes);

// "Unknown", "1.5 MB" from 1,048,576 bytes, else whole KB and at least "1 KB".
std::string screenshotSizeText(std::optional<std::uint64_t> bytes);

// The one-line result of a health check.
std::string screenshotHealthLine(const ScreenshotHealth& health);
// The report's lines joined by line feeds; `generatedLocal` is the local date and time.
std::string screenshotHealthReport(const ScreenshotHealth& health, std::string_view generatedLocal,
                                   std::string_view appVersion);
// "quellmark-screenshot-health-" + file stamp + ".txt"
std::string screenshotHealthReportFileName(Instant now);
inline constexpr std::string_view kHealthReportContentType = "text/plain;charset=utf-8";
// The same report on paper: the printable HTML the PDF is drawn from, and its file name
// ("quellmark-screenshot-health-" + file stamp + ".pdf").
std::string screenshotHealthReportHtml(const ScreenshotHealth& health, Instant now);
std::string screenshotHealthReportPdfFileName(Instant now);

struct UnusedScreenshots {
    std::vector<std::string> names;
    std::uint64_t bytes = 0; // sizes that cannot be read count as 0
};

UnusedScreenshots scanUnusedScreenshots(const Journal& journal, ScreenshotStore& screenshots);
// "No unused screenshots found. ..." or "{n} unused screenshot(s) found (about {size}). ..."
std::string unusedScreenshotsSummary(const UnusedScreenshots& scan);
// Moves each file; the number moved.
int moveUnusedScreenshots(const UnusedScreenshots& scan, ScreenshotStore& screenshots, Instant now);

} // namespace qm
