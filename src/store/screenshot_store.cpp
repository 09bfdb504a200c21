/*
 * Keeps trade screenshots as files and ties them to the journal by file name. An inline data URL
 * is decoded, written under a name derived from the trade id, and the trade is then switched from
 * the URL to that name. ScreenshotStore does the file work, asking for the file access and storage
 * status at each call and turning failures into false, empty or missing results.
 * ScreenshotMigration drives the conversion in the order backup, files, commit, so the journal
 * never names a file whose write failed. The health check and the unused-file tools compare the
 * names in the journal with the folder listing.
 */
#include "store/screenshot_store.h"

#include "engine/format.h"
#include "engine/report_html.h"
#include "store/data_folder.h"
#include "store/diagnostic_log.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace qm {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Only A to Z are changed, independent of the locale; bytes of multi-byte characters pass through
// untouched.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The name is joined on unchecked, so callers test it with isSafeImageName first.
std::string inScreenshots(std::string_view name)
{
    std::string path(kScreenshotsFolderName);
    path += '/';
    path += name;
    return path;
}

void logFailure(std::string_view prefix, const std::string& error)
{
    std::string line(prefix);
    line += ' ';
    line += error;
    logDiagnostic(line);
}

// Every count but 1 takes the "s", so zero reads "0 trades".
std::string plural(std::size_t count, std::string_view word)
{
    std::string text = std::to_string(count);
    text += ' ';
    text += word;
    if (count != 1) {
        text += 's';
    }
    return text;
}

} // namespace

// ---- Pure helpers --------------------------------------------------------------------------

std::string base64Encode(const Bytes& bytes)
{
    std::string out;
    // Each started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit number, which is then cut into four 6-bit indexes from the
        // top down.
        const std::uint32_t n =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left. They sit at the top of the 24 bits with zeros below, and "="
        // fills the places that carry no data. The single byte 0x4D gives the indexes 19 and 16,
        // hence "TQ==".
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) {
            n |= std::uint32_t{bytes[i + 1]} << 8;
        }
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text)
{
    // Built once, on the first call: it maps each byte value to its 6-bit index, and to -1 for
    // everything outside the alphabet, "=" included.
    static const auto table = [] {
        std::array<std::int8_t, 256> values{};
        values.fill(-1);
        for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i) {
            values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
        }
        return values;
    }();
    std::string clean;
    clean.reserve(text.size());
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') {
            clean.push_back(c);
        }
    }
    // Padding is removed only when it completes a group of four, and at most two signs of it. Any
    // other "=" stays in the text and fails the table lookup below.
    if (clean.size() % 4 == 0 && clean.ends_with('=')) {
        clean.pop_back();
        if (clean.ends_with('=')) {
            clean.pop_back();
        }
    }
    // A single leftover character holds 6 bits, too few for a byte, so no valid encoding has this
    // length.
    if (clean.size() % 4 == 1) {
        return std::nullopt;
    }
    Bytes bytes;
    bytes.reserve(clean.size() / 4 * 3 + 2);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : clean) {
        const std::int8_t value = table[static_cast<unsigned char>(c)];
        if (value < 0) {
            return std::nullopt;
        }
        // Old bits fall off the top of the unsigned buffer harmlessly, because at most 12 bits are
        // pending at a time. For "TQ" the buffer becomes 19 * 64 + 16 = 1232 with 12 bits;
        // shifting right by 4 yields 77, which is 0x4D. The 4 bits left at the end are dropped
        // without a check.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

std::optional<InlineImage> decodeInlineImage(std::string_view dataUrl)
{
    constexpr std::string_view kScheme = "data:";
    constexpr std::string_view kMarker = ";base64,";
    if (!dataUrl.starts_with(kScheme)) {
        return std::nullopt;
    }
    const std::size_t marker = dataUrl.find(kMarker, kScheme.size());
    // The second test refuses an empty type, as in "data:;base64,".
    if (marker == std::string_view::npos || marker == kScheme.size()) {
        return std::nullopt;
    }
    const std::string_view type = dataUrl.substr(kScheme.size(), marker - kScheme.size());
    // A type with parameters, such as "image/png;charset=x", is refused rather than trimmed.
    if (type.find(';') != std::string_view::npos) {
        return std::nullopt;
    }
    // An empty payload is not a failure here: it decodes to an image of zero bytes.
    std::optional<Bytes> bytes = base64Decode(dataUrl.substr(marker + kMarker.size()));
    if (!bytes) {
        return std::nullopt;
    }
    return InlineImage{std::move(*bytes), std::string(type)};
}

std::string imageFileName(std::string_view tradeId, std::string_view imageType)
{
    std::string base;
    for (const char c : tradeId) {
        // Dots and slashes are dropped with the rest, so the finished name holds a single dot,
        // before the extension, and passes isSafeImageName.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-';
        if (kept) {
            base.push_back(c);
        }
    }
    if (base.size() > 48) {
        // The front is cut and the end kept: an id of 60 kept characters loses its first 12.
        base.erase(0, base.size() - 48);
    }
    if (base.empty()) {
        base = "trade";
    }
    // The keys are lower case, so the type is lowered before the lookup. The views point at string
    // literals, which live as long as the program.
    static const std::unordered_map<std::string_view, std::string_view> kExtensions{{"image/png", "png"},
                                                                                    {"image/jpeg", "jpg"},
                                                                                    {"image/webp", "webp"},
                                                                                    {"image/gif", "gif"},
                                                                                    {"image/bmp", "bmp"}};
    const auto found = kExtensions.find(lowerAscii(imageType));
    base += '.';
    base += found == kExtensions.end() ? std::string_view("png") : found->second;
    return base;
}

bool isSafeImageName(std::string_view name)
{
    // The test for ".." covers the whole name, so "a..b.png" is refused too. Together the tests
    // keep a joined path directly inside its folder.
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::string_view imageTypeForName(std::string_view fileName)
{
    // The last dot decides, so "a.png.jpg" counts as jpg. A name without a dot has an empty
    // extension and falls through to png.
    const std::size_t dot = fileName.rfind('.');
    const std::string extension =
        dot == std::string_view::npos ? std::string() : lowerAscii(fileName.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension == "webp") {
        return "image/webp";
    }
    if (extension == "gif") {
        return "image/gif";
    }
    if (extension == "bmp") {
        return "image/bmp";
    }
    return "image/png";
}

// ---- The store -----------------------------------------------------------------------------

ScreenshotStore::ScreenshotStore(JournalStore& store)
    : files_([&store] { return store.fileAccess(); }), status_([&store] { return store.status().status; })
{
}

// Both sources are called again at every use, so whatever they refer to must outlive this store.
ScreenshotStore::ScreenshotStore(FilesSource files, StatusSource status)
    : files_(std::move(files)), status_(std::move(status))
{
}

// Wraps a fixed access object as a source. The closure shares ownership, so the object lives at
// least as long as this store.
ScreenshotStore::ScreenshotStore(std::shared_ptr<FileAccess> files, StatusSource status)
    : files_([files = std::move(files)] { return files; }), status_(std::move(status))
{
}

std::shared_ptr<FileAccess> ScreenshotStore::anyFiles() const
{
    // An empty std::function throws when called, hence the test before the call.
    return files_ ? files_() : nullptr;
}

std::shared_ptr<FileAccess> ScreenshotStore::activeFiles() const
{
    // Writing, listing, measuring and moving go through here, whereas showing or exporting an
    // image uses anyFiles and so does not depend on the status. Callers hold the returned pointer
    // for the whole operation, which keeps the object alive even if the source hands out another
    // one meanwhile.
    std::shared_ptr<FileAccess> files = anyFiles();
    return files && status_ && status_() == StorageStatus::Active ? files : nullptr;
}

bool ScreenshotStore::fileImagesAvailable() const
{
    return activeFiles() != nullptr;
}

bool ScreenshotStore::writeImage(std::string_view fileName, std::string_view dataUrl)
{
    const std::shared_ptr<FileAccess> files = activeFiles();
    if (!files || !isSafeImageName(fileName)) {
        return false;
    }
    // The text is decoded before the disk is touched, so a bad data URL leaves no folder or file
    // behind. Such a refusal returns false without a log line; only failed file operations are
    // logged.
    const std::optional<InlineImage> image = decodeInlineImage(dataUrl);
    if (!image) {
        return false;
    }
    Expected<void> written = files->makeFolder(kScreenshotsFolderName, true);
    if (written) {
        written = files->writeFile(inScreenshots(fileName), image->bytes);
    }
    if (!written) {
        logFailure("Quellmark screenshot write failed:", written.error());
        return false;
    }
    return true;
}

std::vector<std::string> ScreenshotStore::listImageFiles()
{
    const std::shared_ptr<FileAccess> files = activeFiles();
    if (!files) {
        return {};
    }
    // A missing folder is an ordinary state before the first image is written, and it is answered
    // with an empty list.
    const Expected<bool> present = files->exists(kScreenshotsFolderName);
    if (!present || !*present) {
        return {};
    }
    Expected<std::vector<std::string>> listed = files->listFolder(kScreenshotsFolderName);
    if (!listed) {
        return {};
    }
    std::vector<std::string> names = std::move(*listed);
    // Names that the other methods would refuse are hidden from callers, so each listed name can
    // be passed back to them.
    std::erase_if(names, [](const std::string& name) { return !isSafeImageName(name); });
    return names;
}

std::optional<std::uint64_t> ScreenshotStore::imageSize(std::string_view fileName)
{
    const std::shared_ptr<FileAccess> files = activeFiles();
    if (!files || !isSafeImageName(fileName)) {
        return std::nullopt;
    }
    const std::string path = inScreenshots(fileName);
    if (const Expected<std::uint64_t> size = files->fileSize(path)) {
        return *size;
    }
    // When the size cannot be queried, the whole file is read just to count its bytes.
    if (const Expected<Bytes> bytes = files->readFile(path)) {
        return bytes->size();
    }
    return std::nullopt;
}

bool ScreenshotStore::moveImageToUnused(std::string_view fileName, Instant now)
{
    const std::shared_ptr<FileAccess> files = activeFiles();
    if (!files || !isSafeImageName(fileName)) {
        return false;
    }
    // The steps run in a lambda called on the spot, so a failure at any of them ends in the one
    // log call below.
    const Expected<void> moved = [&]() -> Expected<void> {
        if (Expected<void> made = files->makeFolder(kUnusedScreenshotsFolderName, true); !made) {
            return made;
        }
        std::string target = std::string(kUnusedScreenshotsFolderName) + "/" + std::string(fileName);
        // The target is checked before the move so that a file set aside earlier under the same
        // name is kept. If the check itself fails, nothing is moved.
        const Expected<bool> taken = files->exists(target);
        if (!taken) {
            return Failure{taken.error()};
        }
        if (*taken) {
            // With a time of 1700000000000, a second "a.png" becomes "1700000000000-a.png".
            target = std::string(kUnusedScreenshotsFolderName) + "/" +
                     std::to_string(now.time_since_epoch().count()) + "-" + std::string(fileName);
        }
        return files->rename(inScreenshots(fileName), target);
    }();
    if (!moved) {
        logFailure("Quellmark screenshot move failed:", moved.error());
        return false;
    }
    return true;
}

std::optional<std::string> ScreenshotStore::imageLocation(std::string_view fileName)
{
    const std::shared_ptr<FileAccess> files = anyFiles();
    if (!files || !isSafeImageName(fileName)) {
        return std::nullopt;
    }
    Expected<std::string> location =
        files->imageLocation(joinDataPath(files->folderPath(), inScreenshots(fileName)));
    if (!location) {
        return std::nullopt;
    }
    return std::move(*location);
}

std::optional<std::string> ScreenshotStore::imageAsDataUrl(std::string_view fileName)
{
    const std::shared_ptr<FileAccess> files = anyFiles();
    if (!files || !isSafeImageName(fileName)) {
        return std::nullopt;
    }
    const Expected<Bytes> bytes = files->readFile(inScreenshots(fileName));
    if (!bytes) {
        return std::nullopt;
    }
    std::string url = "data:";
    // The type comes from the extension alone; the content is not examined.
    url += imageTypeForName(fileName);
    url += ";base64,";
    url += base64Encode(*bytes);
    return url;
}

// ---- Migration of inline images ------------------------------------------------------------

ScreenshotMigration::ScreenshotMigration(ScreenshotStore& screenshots, SafetyBackup safetyBackup,
                                         std::string appVersion)
    : screenshots_(screenshots), safetyBackup_(std::move(safetyBackup)), appVersion_(std::move(appVersion))
{
}

int ScreenshotMigration::run(const Journal& journal, const CurrentJournal& current, const Commit& commit)
{
    // The running flag matters because the backup, current and commit callbacks run inside this
    // method and could lead back into it.
    if (!screenshots_.fileImagesAvailable() || running_) {
        return 0;
    }
    // Only trades without a file name and with an inline image qualify, so trades already
    // converted are passed over on later runs. The shared pointers keep the candidates alive even
    // if a callback replaces the journal they came from.
    std::vector<TradePtr> candidates;
    for (const TradePtr& trade : journal.trades) {
        if (trade && !trade->screenshotFile && trade->screenshotUrl.starts_with("data:image/")) {
            candidates.push_back(trade);
        }
    }
    if (candidates.empty()) {
        return 0;
    }
    running_ = true;
    // The destructor clears the flag on every way out, including the early returns below and an
    // exception from a callback.
    struct ClearRunning {
        bool& flag;
        ~ClearRunning() { flag = false; }
    } clearRunning{running_};

    // One backup serves all later runs of this object, even when the run that wrote it goes on to
    // convert nothing. It must come before any file is written.
    if (!backupWritten_) {
        if (!safetyBackup_ || !safetyBackup_(journal, appVersion_ + "-pre-screenshot-migration")) {
            return 0; // no backup, no move: the next change of the trade list tries again
        }
        backupWritten_ = true;
    }

    std::vector<std::pair<std::string, std::string>> written;
    for (const TradePtr& trade : candidates) {
        const std::optional<InlineImage> image = decodeInlineImage(trade->screenshotUrl);
        // An image that cannot be decoded stays inline in its trade, and the others go on.
        if (!image) {
            continue;
        }
        std::string name = imageFileName(trade->id, image->type);
        // Only a successful write puts the trade on the list, so a trade whose write failed keeps
        // its inline image. If the commit is refused later, the files remain on disk while the
        // trades stay as they were, and the next run derives the same names again.
        if (screenshots_.writeImage(name, trade->screenshotUrl)) {
            written.emplace_back(trade->id, std::move(name));
        }
    }
    if (written.empty()) {
        return 0;
    }
    // The journal may have changed while the files were written: apply the names to it as it is.
    return commit(withScreenshotFiles(current(), written)) ? static_cast<int>(written.size()) : 0;
}

Journal withScreenshotFiles(const Journal& journal,
                            const std::vector<std::pair<std::string, std::string>>& files)
{
    // The views point into `files`, which outlives the map. When an id occurs twice, emplace keeps
    // the first name.
    std::unordered_map<std::string_view, std::string_view> byId;
    for (const auto& [id, name] : files) {
        byId.emplace(id, name);
    }
    // This copies the list of pointers, not the trades behind them.
    Journal result = journal;
    for (TradePtr& trade : result.trades) {
        if (!trade) {
            continue;
        }
        const auto found = byId.find(trade->id);
        if (found == byId.end()) {
            continue;
        }
        // Trades are shared with other journals and are constant, so the change is made on a copy
        // that then replaces the pointer in this journal alone. Ids in `files` that the journal
        // does not hold have no effect.
        auto changed = std::make_shared<Trade>(*trade);
        changed->screenshotFile = std::string(found->second);
        changed->screenshotUrl.clear();
        trade = std::move(changed);
    }
    return result;
}

// ---- Health check and unused files ---------------------------------------------------------

ScreenshotHealth checkScreenshotHealth(const Journal& journal, ScreenshotStore& screenshots,
                                       std::optional<std::uint64_t> screenshotsBytes)
{
    ScreenshotHealth health;
    // The views refer to strings inside the journal's trades, which stay put for the whole call.
    // The health result gets copies of its own because it outlives the call.
    std::unordered_set<std::string_view> referenced;
    for (const TradePtr& trade : journal.trades) {
        if (trade && trade->screenshotFile && !trade->screenshotFile->empty()) {
            ++health.referencedTrades;
            // Two trades that share one file count as two referencing trades but one referenced
            // name.
            if (referenced.insert(*trade->screenshotFile).second) {
                health.referencedNames.push_back(*trade->screenshotFile);
            }
        }
    }
    // The listing is empty when the store is not active or the folder cannot be read; every
    // referenced name then counts as missing.
    const std::vector<std::string> folder = screenshots.listImageFiles();
    const std::unordered_set<std::string_view> inFolder(folder.begin(), folder.end());
    // Names are compared exactly, case included, and each one lands in either found or missing, so
    // the two add up to the referenced names.
    for (const std::string& name : health.referencedNames) {
        (inFolder.contains(name) ? health.found : health.missing).push_back(name);
    }
    // This walks the listing rather than the set, so the unused names keep the folder's order.
    for (const std::string& name : folder) {
        if (!referenced.contains(name)) {
            health.unused.push_back(name);
        }
    }
    health.sizeBytes = screenshotsBytes;
    return health;
}

std::string screenshotSizeText(std::optional<std::uint64_t> bytes)
{
    if (!bytes) {
        return "Unknown";
    }
    constexpr double kMegabyte = 1048576;
    if (static_cast<double>(*bytes) >= kMegabyte) {
        return toFixed(static_cast<double>(*bytes) / kMegabyte, 1) + " MB";
    }
    // Adding 512 rounds to the nearest KB: 1535 bytes give 1 and 1536 give 2. Zero bytes are
    // lifted to "1 KB", and 1048575 bytes, just under the limit for MB, read "1024 KB".
    const std::uint64_t kilobytes = std::max<std::uint64_t>(1, (*bytes + 512) / 1024);
    return std::to_string(kilobytes) + " KB";
}

std::string screenshotHealthLine(const ScreenshotHealth& health)
{
    std::string line = plural(static_cast<std::size_t>(health.referencedTrades), "trade");
    // The escapes are the UTF-8 bytes of a middle dot. The space after them also ends the hex
    // escape, which would otherwise swallow a following hex digit.
    line += " reference screenshots \xC2\xB7 ";
    line += std::to_string(health.found.size()) + " found \xC2\xB7 ";
    line += std::to_string(health.missing.size()) + " not found \xC2\xB7 ";
    line += plural(health.unused.size(), "unused file");
    line += " \xC2\xB7 ";
    line += screenshotSizeText(health.sizeBytes);
    return line;
}

std::string screenshotHealthReport(const ScreenshotHealth& health, std::string_view generatedLocal,
                                   std::string_view appVersion)
{
    // The array size has to follow the number of lines: a smaller one does not compile, and a
    // larger one adds empty lines at the end.
    const std::array<std::string, 12> lines{
        "Quellmark Screenshot Health Report",
        "Generated: " + std::string(generatedLocal) + " \xC2\xB7 App " + std::string(appVersion),
        "",
        "Trades with screenshot references: " + std::to_string(health.referencedTrades),
        "Unique referenced files: " + std::to_string(health.referencedNames.size()),
        "Referenced files found in screenshots folder: " + std::to_string(health.found.size()),
        "Referenced files not found: " + std::to_string(health.missing.size()),
        "Unused files in screenshots folder: " + std::to_string(health.unused.size()),
        "Estimated screenshots folder size: " + screenshotSizeText(health.sizeBytes),
        "",
        "This report is informational and read-only. No trade records or files were changed.",
        "Local files, local backups, user-controlled.",
    };
    std::string report;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The line feed goes between lines only, so the report does not end with one.
        if (i > 0) {
            report += '\n';
        }
        report += lines[i];
    }
    return report;
}

std::string screenshotHealthReportFileName(Instant now)
{
    return "quellmark-screenshot-health-" + fileStamp(now) + ".txt";
}

std::string screenshotHealthReportHtml(const ScreenshotHealth& health, Instant now)
{
    ScreenshotHealthReportInput input;
    input.referencedTrades = health.referencedTrades;
    input.uniqueFiles = health.referencedNames.size();
    input.found = health.found.size();
    input.missing = health.missing.size();
    input.unused = health.unused.size();
    input.sizeText = screenshotSizeText(health.sizeBytes);
    // The argument type selects the overload that takes the plain input struct, so this is not a
    // call to itself. That struct carries counts and a ready size text, no file names.
    return qm::screenshotHealthReportHtml(input, now);
}

std::string screenshotHealthReportPdfFileName(Instant now)
{
    return "quellmark-screenshot-health-" + fileStamp(now) + ".pdf";
}

UnusedScreenshots scanUnusedScreenshots(const Journal& journal, ScreenshotStore& screenshots)
{
    std::unordered_set<std::string_view> referenced;
    for (const TradePtr& trade : journal.trades) {
        // The same test as in the health check: an empty file name counts as no reference, so both
        // tools agree on what is unused.
        if (trade && trade->screenshotFile && !trade->screenshotFile->empty()) {
            referenced.insert(*trade->screenshotFile);
        }
    }
    UnusedScreenshots scan;
    for (std::string& name : screenshots.listImageFiles()) {
        if (!referenced.contains(name)) {
            // The size must be read before the next line moves the name away. An unreadable size
            // adds 0 but the file is still listed.
            scan.bytes += screenshots.imageSize(name).value_or(0);
            scan.names.push_back(std::move(name));
        }
    }
    return scan;
}

std::string unusedScreenshotsSummary(const UnusedScreenshots& scan)
{
    if (scan.names.empty()) {
        return "No unused screenshots found. Every file in the screenshots folder is referenced by a trade.";
    }
    // The byte count is always present here, so the size never reads "Unknown"; if no size could
    // be read, it shows "1 KB".
    return plural(scan.names.size(), "unused screenshot") + " found (about " +
           screenshotSizeText(scan.bytes) +
           "). Moving only affects files that are not referenced by any trade.";
}

int moveUnusedScreenshots(const UnusedScreenshots& scan, ScreenshotStore& screenshots, Instant now)
{
    int moved = 0;
    for (const std::string& name : scan.names) {
        // A failed move is logged by the store and not counted, and the loop goes on. The names
        // are taken as scanned, without another look at the journal, so pass a fresh scan.
        moved += screenshots.moveImageToUnused(name, now) ? 1 : 0;
    }
    return moved;
}

} // namespace qm
