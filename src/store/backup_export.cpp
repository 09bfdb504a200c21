/*
 * Builds the whole backup as a string in memory and returns it with its file name; saving it is
 * left to the caller. Image names are collected first, then the images are loaded, and only then
 * is the JSON produced, because the screenshots object and both image counts in exportMeta depend
 * on those earlier passes.
 */
#include "store/backup_export.h"

#include "engine/format.h"
#include "model/json_codec.h"
#include "model/json_writer.h"
#include "store/screenshot_store.h"

#include <unordered_set>

namespace qm {
namespace {

// The journal goes straight from its records (and their cached text) into the file, indented at
// its depth; the writer is then told that the value after "journal" is written.
void writeJournalValue(JsonWriter& writer, const Journal& journal)
{
    writer.key("journal");
    appendJournal(writer.out(), journal, JsonStyle::Indented, writer.depth());
    writer.raw(std::string_view());
}

} // namespace

FullBackup buildFullBackup(const Journal& journal, const BackupExportInput& input,
                           ScreenshotStore* screenshots)
{
    FullBackup backup;
    backup.fileName = "quellmark-backup-" + fileStamp(input.now) + ".json";

    std::vector<std::string_view> names; // distinct, in order of first appearance
    std::unordered_set<std::string_view> seen;
    for (const TradePtr& trade : journal.trades) {
        // insert reports true just for the first sighting, so trades naming a.png, b.png and a.png
        // give two names. The views point into the journal's own strings, which stay unchanged
        // during the call.
        if (trade && trade->screenshotFile && !trade->screenshotFile->empty() &&
            seen.insert(*trade->screenshotFile).second) {
            names.push_back(*trade->screenshotFile);
        }
    }
    backup.referenced = static_cast<int>(names.size());

    std::vector<std::pair<std::string_view, std::string>> images;
    if (screenshots != nullptr && screenshots->fileImagesAvailable()) {
        for (const std::string_view name : names) {
            // A name without an image is passed over, so three names with one unreadable file give
            // 3 referenced and 2 embedded.
            if (std::optional<std::string> url = screenshots->imageAsDataUrl(name)) {
                images.emplace_back(name, std::move(*url));
            }
        }
    }
    backup.embedded = static_cast<int>(images.size());

    const std::string nowIso = toIso(input.now);
    std::string& out = backup.text;
    out.reserve(journal.trades.size() * 4096 + 8192);
    JsonWriter w(out, JsonStyle::Indented);
    w.beginObject();
    w.key("app").value(kEnvelopeApp);
    w.key("schemaVersion").value(1);
    w.key("appVersion").value(input.appVersion);
    // Without a stored creation time, createdAt and updatedAt are the same text.
    w.key("createdAt").value(input.fileCreatedAt.value_or(nowIso));
    w.key("updatedAt").value(nowIso);
    writeJournalValue(w, journal);
    w.key("localPrefs").beginObject();
    for (const auto& [key, value] : input.localPrefs) {
        w.key(key).value(value);
    }
    w.endObject();
    // With no images the key is left out altogether, unlike localPrefs, which is written even when
    // empty.
    if (!images.empty()) {
        w.key("screenshots").beginObject();
        for (const auto& [name, url] : images) {
            w.key(name).value(url);
        }
        w.endObject();
    }
    w.key("exportMeta").beginObject();
    w.key("exportedAt").value(nowIso);
    w.key("appVersion").value(input.appVersion);
    w.key("backupFormatVersion").value(1);
    // Never below 1: a journal with an empty account list is reported as having one account.
    w.key("accountCount").value(static_cast<double>(std::max<std::size_t>(journal.accounts.size(), 1)));
    w.key("tradeCount").value(static_cast<double>(journal.trades.size()));
    w.key("screenshotsReferenced").value(backup.referenced);
    w.key("screenshotsEmbedded").value(backup.embedded);
    w.key("source").value("Created by Quellmark local backup export.");
    w.endObject();
    w.endObject();
    return backup;
}

} // namespace qm
