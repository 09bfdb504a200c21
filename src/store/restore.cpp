/*
 * Turns the text of a backup into a plan the trader can judge and, after a yes, into a journal for
 * the caller to commit. restoreFromText drives the flow: recogniseRestoreText decodes the journal,
 * parses the same document a second time for version, dates and images, and has describe word the
 * confirm dialog from the filled plan. applyRestore then asks for the safety backup before it
 * writes images. The list of backups goes another way and counts elements in the JSON without
 * decoding journals. simdjson's on-demand values are read forward, so the readers here take a
 * value as soon as its key comes by.
 */
#include "store/restore.h"

#include "engine/trading_time.h"
#include "model/json_codec.h"
#include "store/envelope.h"
#include "store/screenshot_store.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace qm {
namespace {

namespace od = simdjson::ondemand;

// What the restore reads from the document besides its journal. For repeated keys the later one
// wins, as for every JSON reader the document may have come from.
struct DocumentExtras {
    std::optional<std::string> appVersion;
    std::optional<std::string> exportAppVersion;
    std::optional<std::string> exportedAt;
    bool hasScreenshotsObject = false;
    // Distinct names, restorable or not, so this can exceed screenshots.size(): {"a.png": "x",
    // "../b.png": "y", "c.png": 5} counts 3 entries but yields one image.
    std::size_t screenshotEntries = 0;
    std::vector<std::pair<std::string, std::string>> screenshots; // restorable entries
};

// The view from get_string points into the parser's own buffer, so the text is copied to outlive
// the parser. A value of another type gives nothing, which callers treat like a missing key.
std::optional<std::string> stringValue(od::value& value)
{
    std::string_view text;
    if (value.get_string().get(text) == simdjson::SUCCESS) {
        return std::string(text);
    }
    return std::nullopt;
}

void readExportMeta(od::value& value, DocumentExtras& extras)
{
    // Cleared before the type check, so that a repeated exportMeta replaces the earlier one as a
    // whole, even when the later one is not an object.
    extras.exportAppVersion.reset();
    extras.exportedAt.reset();
    od::object meta;
    if (value.get_object().get(meta)) {
        return;
    }
    for (auto field : meta) {
        std::string_view key;
        od::value inner;
        if (field.unescaped_key().get(key) || field.value().get(inner)) {
            return;
        }
        if (key == "appVersion") {
            extras.exportAppVersion = stringValue(inner);
        } else if (key == "exportedAt") {
            extras.exportedAt = stringValue(inner);
        }
    }
}

void readScreenshots(od::value& value, DocumentExtras& extras)
{
    extras.hasScreenshotsObject = false;
    extras.screenshotEntries = 0;
    extras.screenshots.clear();
    od::object images;
    if (value.get_object().get(images)) {
        return;
    }
    extras.hasScreenshotsObject = true;
    std::vector<std::string> names; // distinct keys: a repeated name is one entry
    for (auto field : images) {
        std::string_view key;
        od::value inner;
        if (field.unescaped_key().get(key) || field.value().get(inner)) {
            return;
        }
        const std::string name(key);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
        // The earlier entry goes before the new value is looked at. With "a.png": "x" followed by
        // "a.png": 7 the name counts once and no image is left, because the later value wins
        // although it is not text.
        std::erase_if(extras.screenshots, [&](const auto& entry) { return entry.first == name; });
        if (isRestorableImageName(name)) {
            if (std::optional<std::string> url = stringValue(inner)) {
                extras.screenshots.emplace_back(name, std::move(*url));
            }
        }
    }
    extras.screenshotEntries = names.size();
}

DocumentExtras readExtras(std::string_view text)
{
    DocumentExtras extras;
    // simdjson reads some bytes beyond the end of its input, hence the padded copy. The copy and
    // the parser end with this function; the extras hold strings of their own.
    const simdjson::padded_string padded(text);
    od::parser parser;
    od::document doc;
    od::object root;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(root)) {
        return extras;
    }
    for (auto field : root) {
        std::string_view key;
        od::value value;
        if (field.unescaped_key().get(key) || field.value().get(value)) {
            break;
        }
        if (key == "appVersion") {
            extras.appVersion = stringValue(value);
        } else if (key == "exportMeta") {
            readExportMeta(value, extras);
        } else if (key == "screenshots") {
            readScreenshots(value, extras);
        }
    }
    return extras;
}

std::string countText(std::size_t count, std::string_view word)
{
    std::string text = std::to_string(count);
    text += ' ';
    text += word;
    if (count != 1) {
        text += 's';
    }
    return text;
}

// Returns a view into the caller's text, which must outlive it. A text of blanks alone comes back
// empty, which describe relies on to show "Unnamed account".
std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// major * 100 + minor from a version's leading "major.minor"; nothing without that form.
std::optional<long long> versionRank(std::string_view version)
{
    std::size_t i = 0;
    const auto number = [&]() -> std::optional<long long> {
        const std::size_t start = i;
        long long value = 0;
        // Twelve digits at most keep the value far below overflow, even after the multiplication
        // by 100. In a longer run the thirteenth digit stands where the dot is expected, and the
        // version gets no rank.
        while (i < version.size() && version[i] >= '0' && version[i] <= '9' && i - start < 12) {
            value = value * 10 + (version[i] - '0');
            ++i;
        }
        return i > start ? std::optional<long long>(value) : std::nullopt;
    };
    const std::optional<long long> major = number();
    if (!major || i >= version.size() || version[i] != '.') {
        return std::nullopt;
    }
    ++i;
    const std::optional<long long> minor = number();
    if (!minor) {
        return std::nullopt;
    }
    // "2.13.4" gives 213. What follows the minor number is not looked at, so 2.13.4 and 2.13.9
    // rank the same and describe adds no version note.
    return *major * 100 + *minor;
}

// Times are compared as text, which matches the order in time as long as they share one
// fixed-width, year-first form. A trade without a close time counts by its open time, null trades
// are skipped, and a journal without trades gives nothing.
std::optional<std::string> lastTradeTime(const Journal& journal)
{
    std::optional<std::string> last;
    for (const TradePtr& trade : journal.trades) {
        if (!trade) {
            continue;
        }
        const std::string& time = trade->closedAt ? *trade->closedAt : trade->openedAt;
        if (!last || time > *last) {
            last = time;
        }
    }
    return last;
}

// Needs the plan's journal, version, savedAt, lastTrade, kind and screenshotEntries to be set
// already. It appends to contents and notes, so it must run once per plan; a second call would
// double both.
void describe(RestorePlan& plan, const RestoreContext& context)
{
    const Journal& journal = plan.journal;
    std::vector<std::string> parts;
    parts.push_back(countText(journal.trades.size(), "trade"));
    if (journal.accounts.size() > 1) {
        parts.push_back(std::to_string(journal.accounts.size()) + " accounts");
    } else {
        // Reached with no account list or a list of one. The journal's single `account` stands in
        // when the list is empty.
        const Account& account = journal.accounts.empty() ? journal.account : journal.accounts.front();
        const std::string_view name = trimmed(account.name);
        parts.push_back("account \"" + (name.empty() ? std::string("Unnamed account") : std::string(name)) +
                        "\"");
    }
    if (plan.screenshotEntries > 0) {
        parts.push_back(countText(plan.screenshotEntries, "screenshot"));
    }
    if (plan.lastTrade) {
        const std::optional<Instant> at = parseDateTime(*plan.lastTrade);
        // Unlike the save time below, a last trade time that does not parse is still shown, just
        // as it is stored.
        parts.push_back("last trade " + (at ? restoreLocalDate(*at) : *plan.lastTrade));
    } else {
        parts.emplace_back("no trades");
    }
    if (plan.savedAt) {
        // A time that does not read as one is left out rather than shown as an invalid date.
        if (const std::optional<Instant> at = parseDateTime(*plan.savedAt)) {
            parts.push_back("saved " + restoreLocalDateTime(*at));
        }
    }
    // These two values are words, not version numbers, and would read oddly after "app".
    // versionRank finds no leading number in them either, so they raise no older or newer note.
    if (plan.version && *plan.version != "migration" && *plan.version != "pre-adopt") {
        parts.push_back("app " + *plan.version);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            plan.contents += " \xC2\xB7 ";
        }
        plan.contents += parts[i];
    }

    const std::optional<long long> backupRank = plan.version ? versionRank(*plan.version) : std::nullopt;
    const std::optional<long long> appRank = versionRank(context.appVersion);
    // Both versions must have a rank, otherwise no note is added. A backup from 1.9 (109) opened
    // in 2.0 (200) counts as older; equal ranks say nothing.
    if (backupRank && appRank && *backupRank < *appRank) {
        plan.notes.emplace_back(
            "This backup came from an older app version; it will be upgraded on restore.");
    } else if (backupRank && appRank && *backupRank > *appRank) {
        plan.notes.emplace_back(
            "This backup came from a newer app version; some newer details may not display in this version.");
    }
    const bool referencesFiles =
        std::any_of(journal.trades.begin(), journal.trades.end(),
                    [](const TradePtr& t) { return t && t->screenshotFile && !t->screenshotFile->empty(); });
    if (referencesFiles && plan.screenshotEntries == 0) {
        plan.notes.emplace_back(
            "No screenshots are embedded in this file; trades will look for images in the local "
            "screenshots folder.");
    }
    if (journal.trades.empty()) {
        plan.notes.emplace_back("This backup contains no trades.");
    }

    std::string message = "This " + std::string(restoreKindText(plan.kind)) + " contains: " + plan.contents +
                          ". Restoring will replace your current local Quellmark data.";
    if (!plan.notes.empty()) {
        message += " Note:";
        for (const std::string& note : plan.notes) {
            message += ' ';
            message += note;
        }
    }
    // The dialog promises a safety backup only when the store is active; otherwise the trader is
    // told to download one before agreeing.
    message += context.storeActive
                   ? " A backup of your current data will be saved to the backups folder first."
                   : " Download a backup first if you want to keep your current data.";
    plan.confirm = ConfirmRequest{"Restore this backup?", std::move(message), "Restore Backup", "Cancel",
                                  AlertTone::Warning};
}

struct JournalCounts {
    std::size_t trades = 0;
    std::size_t accounts = 0;
};

// Looks at the top-level keys without validating any trade. Nothing is returned when the JSON
// cannot be read, and the listing then shows the backup as unreadable; a root that is not an
// object gives zero counts and still passes as readable.
std::optional<JournalCounts> countJournal(std::string_view journalText)
{
    const simdjson::padded_string padded(journalText);
    od::parser parser;
    od::document doc;
    if (parser.iterate(padded).get(doc)) {
        return std::nullopt;
    }
    JournalCounts counts;
    od::object root;
    if (doc.get_object().get(root)) {
        return counts; // JSON, but nothing to count
    }
    bool hasAccountsList = false;
    bool hasAccount = false;
    for (auto field : root) {
        std::string_view key;
        od::value value;
        if (field.unescaped_key().get(key) || field.value().get(value)) {
            return std::nullopt;
        }
        od::array array;
        if (key == "trades") {
            std::size_t n = 0;
            // Both calls return an error code, so `!` means success. A later `trades` key
            // overwrites the count, with 0 when it is not a list.
            counts.trades = !value.get_array().get(array) && !array.count_elements().get(n) ? n : 0;
        } else if (key == "accounts") {
            std::size_t n = 0;
            hasAccountsList = !value.get_array().get(array) && !array.count_elements().get(n);
            counts.accounts = hasAccountsList ? n : 0;
        } else if (key == "account") {
            hasAccount = true;
        }
    }
    // Decided after the loop because the keys may come in any order. A real `accounts` list wins
    // even when empty: {"account": {}, "accounts": []} counts 0 accounts.
    if (!hasAccountsList) {
        counts.accounts = hasAccount ? 1 : 0;
    }
    return counts;
}

} // namespace

std::string_view restoreKindText(RestoreKind kind)
{
    switch (kind) {
    case RestoreKind::FullBackupWithScreenshots:
        return "full backup with embedded screenshots";
    case RestoreKind::Envelope:
        return "Quellmark backup";
    case RestoreKind::LegacyJournal:
        return "legacy journal file";
    }
    return "legacy journal file";
}

// The part before the last dot may hold only ASCII letters, digits, "_" and "-", so no path
// separator or second dot gets through. "chart-1.png" passes; "../a.png", "a.b.png" and ".png" do
// not, nor does "chart.PNG", as the extension is compared with its case.
bool isRestorableImageName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    for (const char c : name.substr(0, dot)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    static constexpr std::array<std::string_view, 6> kExtensions{"png", "jpg", "jpeg", "webp", "gif", "bmp"};
    return std::find(kExtensions.begin(), kExtensions.end(), name.substr(dot + 1)) != kExtensions.end();
}

std::string restoreLocalDate(Instant t)
{
    const WallClock w = localWallClock(t);
    return std::to_string(w.month) + "/" + std::to_string(w.day) + "/" + std::to_string(w.year);
}

std::string restoreLocalDateTime(Instant t)
{
    const WallClock w = localWallClock(t);
    // The 12-hour clock has no hour 0: 0 becomes 12 AM, 12 stays 12 PM and 15 becomes 3 PM. Nine
    // seconds past 0:07 reads "12:07:09 AM".
    const int hour12 = w.hour % 12 == 0 ? 12 : w.hour % 12;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d %s", hour12, w.minute, w.second,
                  w.hour < 12 ? "AM" : "PM");
    return restoreLocalDate(t) + ", " + clock;
}

Recognised recogniseRestoreText(std::string text, const RestoreContext& context, Instant now,
                                bool fromBackupsFolder)
{
    Recognised result;
    Expected<UnwrappedFile> unwrapped = unwrapJournalFile(std::move(text));
    if (!unwrapped) {
        result.error = fromBackupsFolder ? kRestoreBackupNotJson : kRestoreNotJson;
        return result;
    }
    DecodedJournal decoded = decodeJournal(unwrapped->journalText(), now);
    if (!decoded.journal) {
        result.error = kRestoreNotABackup;
        return result;
    }
    // Read from the whole text rather than from journalText(), since the version, export details
    // and images are looked up at the document's root.
    const DocumentExtras extras = readExtras(unwrapped->text);

    RestorePlan plan;
    plan.journal = std::move(*decoded.journal);
    plan.hasScreenshotsObject = extras.hasScreenshotsObject;
    plan.screenshotEntries = extras.screenshotEntries;
    plan.screenshots = extras.screenshots;
    // Screenshots decide first: an envelope with even one entry is called a full backup. An empty
    // `screenshots` object does not count.
    plan.kind = extras.screenshotEntries > 0 ? RestoreKind::FullBackupWithScreenshots
                : unwrapped->isEnvelope      ? RestoreKind::Envelope
                                             : RestoreKind::LegacyJournal;
    // What exportMeta says comes first; the root's appVersion and, for the time below, the
    // envelope's updatedAt only fill the gaps.
    plan.version = extras.exportAppVersion ? extras.exportAppVersion : extras.appVersion;
    plan.savedAt = extras.exportedAt ? extras.exportedAt : unwrapped->updatedAt;
    plan.lastTrade = lastTradeTime(plan.journal);
    describe(plan, context);
    result.plan = std::move(plan);
    return result;
}

RestoreApplied applyRestore(RestorePlan plan, const Journal& current, JournalStore& store,
                            ScreenshotStore* screenshots)
{
    RestoreApplied applied;
    // Asked for before any image is written. The result is handed on without a test, so the
    // restore continues when there is no name.
    applied.safetyBackupName = store.safetyBackup(current, store.appVersion());
    if (plan.hasScreenshotsObject && screenshots != nullptr && screenshots->fileImagesAvailable()) {
        for (const auto& [name, url] : plan.screenshots) {
            applied.imagesWritten += screenshots->writeImage(name, url) ? 1 : 0;
        }
    }
    applied.journal = std::move(plan.journal);
    return applied;
}

RestoreOutcome restoreFromText(std::string text, const Journal& current, JournalStore& store,
                               ScreenshotStore* screenshots, const ConfirmFunction& confirm, Instant now,
                               bool fromBackupsFolder)
{
    RestoreOutcome outcome;
    const RestoreContext context{store.appVersion(), store.status().status == StorageStatus::Active};
    Recognised recognised = recogniseRestoreText(std::move(text), context, now, fromBackupsFolder);
    if (!recognised.plan) {
        outcome.error = std::move(recognised.error);
        return outcome;
    }
    // Tells the two endings without a journal apart: a refused document has an error and was never
    // asked about, while a trader's no leaves `asked` true and the error empty.
    outcome.asked = true;
    // An empty function counts as a no; calling it would throw.
    if (!confirm || !confirm(recognised.plan->confirm)) {
        return outcome;
    }
    outcome.applied = applyRestore(std::move(*recognised.plan), current, store, screenshots);
    return outcome;
}

std::vector<AutomaticBackup> listAutomaticBackups(JournalStore& store)
{
    std::vector<AutomaticBackup> list;
    for (BackupEntry& entry : store.listBackups()) {
        AutomaticBackup backup;
        backup.name = std::move(entry.name);
        backup.time = entry.time;
        // Uses backup.name because entry.name has just been moved from.
        if (std::optional<std::string> text = store.readBackup(backup.name)) {
            if (Expected<UnwrappedFile> unwrapped = unwrapJournalFile(std::move(*text))) {
                if (const std::optional<JournalCounts> counts = countJournal(unwrapped->journalText())) {
                    backup.readable = true;
                    backup.tradeCount = counts->trades;
                    backup.accountCount = counts->accounts;
                }
            }
        }
        // Added even when reading or counting failed, so the trader still sees the backup, with
        // readable false and both counts 0.
        list.push_back(std::move(backup));
    }
    return list;
}

RestoreOutcome restoreFromAutomaticBackup(std::string_view name, const Journal& current, JournalStore& store,
                                          ScreenshotStore* screenshots, const ConfirmFunction& confirm,
                                          Instant now)
{
    // Read afresh, since the listing keeps only counts and the file may have changed or gone
    // since. On failure the trader is not asked.
    std::optional<std::string> text = store.readBackup(name);
    if (!text) {
        RestoreOutcome outcome;
        outcome.error = kRestoreUnreadableBackup;
        return outcome;
    }
    return restoreFromText(std::move(*text), current, store, screenshots, confirm, now, true);
}

} // namespace qm
