#include "cli/session.h"

#include "cli/json_input.h"

#include "model/json_codec.h"
#include "store/data_folder.h"

#include <CLI/CLI.hpp>
#include <date/tz.h>
#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// simdjson reads past the end of the text; a file read straight into a string with this much
// room left is parsed in place instead of being copied.
constexpr std::size_t kParserPadding = 64;
// The most any input is read into memory: well above the largest journal (a 100,000-trade journal
// is about 300 MB), and a stop for an endless stream.
constexpr std::size_t kInputLimit = std::size_t{1} << 30;

bool knownZone(const std::string& name)
{
    try {
        (void)date::locate_zone(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void Session::applyZone() const
{
    if (zone.empty()) {
        return;
    }
    if (!knownZone(zone)) {
        throw UsageError("--tz: unknown time zone \"" + zone + "\" (use a name such as America/New_York)");
    }
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

Instant Session::now() const
{
    if (nowText.empty()) {
        return systemNow();
    }
    const std::optional<Instant> parsed = parseIso(nowText);
    if (!parsed) {
        throw UsageError("--now: \"" + nowText + "\" is not an ISO date-time such as 2026-03-10T14:30:00Z");
    }
    return *parsed;
}

std::string liveJournalPath()
{
    Expected<fs::path> folder = dataFolderPath();
    if (!folder) {
        throw Failure(folder.error() + " Name a journal with --journal PATH.");
    }
    return (*folder / "journal.json").string();
}

namespace {

// Journals read by this run, never freed (see loadJournal).
const LoadedJournal& keptUntilExit(LoadedJournal loaded)
{
    static auto* kept = new std::deque<LoadedJournal>();
    return kept->emplace_back(std::move(loaded));
}

} // namespace

const LoadedJournal& Session::loadJournal() const
{
    return keptUntilExit(readJournalFile(journalPath.empty() ? liveJournalPath() : journalPath, now()));
}

const LoadedJournal* Session::loadJournalIfAny() const
{
    if (!journalPath.empty()) {
        return &keptUntilExit(readJournalFile(journalPath, now()));
    }
    Expected<fs::path> folder = dataFolderPath();
    if (!folder) {
        return nullptr;
    }
    const fs::path live = *folder / "journal.json";
    std::error_code ec;
    if (!fs::exists(live, ec)) {
        return nullptr;
    }
    return &keptUntilExit(readJournalFile(live.string(), now()));
}

std::string readInput(const std::string& path)
{
    std::string text;
    const std::string shown = path == "-" ? "standard input" : path;
    const auto tooLarge = [&shown] {
        return Failure("cannot read " + shown + ": it is larger than " + std::to_string(kInputLimit >> 20) +
                       " MiB (an endless stream such as /dev/zero?)");
    };
    if (path == "-") {
        char buffer[1 << 16];
        while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
            if (text.size() + static_cast<std::size_t>(std::cin.gcount()) > kInputLimit) {
                throw tooLarge();
            }
            text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
        }
        if (std::cin.bad()) {
            throw Failure("could not read standard input");
        }
        return text;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        throw Failure("cannot read " + path + ": it is a folder, not a file");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    }
    // Read straight into the string, sized from the file and with room for the parser's padding;
    // whatever the size did not foretell (a growing file, a pipe) is appended after it.
    struct stat info {
    };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const std::size_t expected = regular ? static_cast<std::size_t>(info.st_size) : 0;
    if (expected > kInputLimit) {
        ::close(fd);
        throw tooLarge();
    }
    text.reserve(expected + kParserPadding);
    text.resize(expected);
    std::size_t used = 0;
    const auto fail = [&](int error) {
        ::close(fd);
        throw Failure("cannot read " + path + ": " + std::strerror(error));
    };
    while (used < expected) {
        const ssize_t n = ::read(fd, text.data() + used, expected - used);
        if (n < 0 && errno != EINTR) {
            fail(errno);
        }
        if (n == 0) {
            break;
        }
        used += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    text.resize(used);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail(errno);
        }
        if (n == 0) {
            break;
        }
        if (text.size() + static_cast<std::size_t>(n) > kInputLimit) {
            ::close(fd);
            throw tooLarge();
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

namespace {

// The store's own reading: the whole file validated and unwrapped, then the journal decoded.
// It gives the application's verdict and words for every file.
LoadedJournal readThoroughly(const std::string& shownPath, std::string text, Instant now)
{
    const std::string where = atByte(text);
    Expected<UnwrappedFile> unwrapped = unwrapJournalFile(std::move(text));
    if (!unwrapped) {
        throw Failure(shownPath + " is not valid JSON" + where);
    }
    DecodedJournal decoded = decodeJournal(unwrapped->journalText(), now);
    if (!decoded.journal) {
        throw Failure(shownPath + " is not a Quellmark journal: " + decoded.error);
    }
    LoadedJournal loaded;
    loaded.journal = std::move(*decoded.journal);
    loaded.dropped = std::move(decoded.dropped);
    loaded.isEnvelope = unwrapped->isEnvelope;
    loaded.createdAt = unwrapped->createdAt;
    loaded.localPrefs = std::move(unwrapped->localPrefs);
    return loaded;
}

// Where the journal lies in a file: the value of the root's "journal" key when that is an object
// (the last such key decides, as the store reads it), else the whole text.
struct JournalSpan {
    bool isEnvelope = false;
    std::size_t begin = 0;
    std::size_t length = 0;
};

// `readable` bytes may be read from text.data(): at least the text and the parser's padding.
std::optional<JournalSpan> locateJournal(std::string_view text, std::size_t readable)
{
    namespace od = simdjson::ondemand;
    const simdjson::padded_string_view padded(text.data(), text.size(), readable);
    od::parser parser;
    od::document doc;
    od::object root;
    if (parser.allocate(std::max<std::size_t>(text.size(), 4096)) || parser.iterate(padded).get(doc) ||
        doc.get_object().get(root)) {
        return std::nullopt;
    }
    JournalSpan span;
    for (auto field : root) {
        std::string_view key;
        od::value value;
        od::json_type type;
        if (field.unescaped_key().get(key) || field.value().get(value) || value.type().get(type)) {
            return std::nullopt;
        }
        if (key != "journal") {
            continue;
        }
        span.isEnvelope = type == od::json_type::object;
        od::object journal;
        std::string_view raw;
        if (span.isEnvelope) {
            if (value.get_object().get(journal) || journal.raw_json().get(raw)) {
                return std::nullopt;
            }
            span.begin = static_cast<std::size_t>(raw.data() - text.data());
            span.length = raw.size();
        }
    }
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) {
        return std::nullopt; // text after the document
    }
    if (!span.isEnvelope) {
        span = JournalSpan{false, 0, text.size()};
    }
    return span;
}

// A journal file written by the application starts with its version; such a text is decoded
// straight away, without first looking for an envelope around it.
bool startsLikeBareJournal(std::string_view text)
{
    const auto skipBlanks = [&text] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' ||
                                 text.front() == '\t')) {
            text.remove_prefix(1);
        }
    };
    skipBlanks();
    if (text.empty() || text.front() != '{') {
        return false;
    }
    text.remove_prefix(1);
    skipBlanks();
    return text.starts_with("\"version\"");
}

// A root "journal" object would have made the file an envelope after all.
bool hasJournalObject(const Journal& journal)
{
    return std::any_of(journal.kept.extras.begin(), journal.kept.extras.end(),
                       [](const RawField& f) { return f.key == "journal" && f.json.starts_with('{'); });
}

// A regular file mapped for reading, with zeros past its end for the parser's padding: a large
// journal is parsed straight from the system's file cache, with no copy in the program's memory.
class MappedFile
{
public:
    static std::optional<MappedFile> open(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return std::nullopt;
        }
        struct stat info {
        };
        std::optional<MappedFile> mapped;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            const std::size_t size = static_cast<std::size_t>(info.st_size);
            const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            const std::size_t total = (size + kParserPadding + page - 1) / page * page;
            // Anonymous zero pages first, the file over their beginning: whatever lies past the
            // file's end reads as zeros, never as a fault.
            void* base = ::mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (base != MAP_FAILED) {
                if (::mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED) {
                    mapped.emplace(static_cast<const char*>(base), size, total);
                } else {
                    ::munmap(base, total);
                }
            }
        }
        ::close(fd);
        return mapped;
    }

    MappedFile(const char* data, std::size_t size, std::size_t total)
        : data_(data), size_(size), total_(total)
    {
    }
    MappedFile(MappedFile&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_), total_(other.total_)
    {
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile()
    {
        if (data_ != nullptr) {
            ::munmap(const_cast<char*>(data_), total_);
        }
    }

    std::string_view text() const { return {data_, size_}; }
    std::size_t readable() const { return total_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t total_;
};

// The same verdict as readThoroughly for a file that is a journal, without its extra passes over
// a large file: the journal's text is checked by decoding it where it lies, the envelope around it
// by the store's reader with the journal left out. Nothing when the file is not a journal.
// `readable` bytes may be read from text.data(), at least the parser's padding past the end.
std::optional<LoadedJournal> readQuickly(std::string_view text, std::size_t readable, Instant now)
{
    const std::optional<JournalSpan> span =
        startsLikeBareJournal(text) ? JournalSpan{false, 0, text.size()} : locateJournal(text, readable);
    if (!span) {
        return std::nullopt;
    }
    LoadedJournal loaded;
    if (span->isEnvelope) {
        std::string around(text.substr(0, span->begin));
        around += "{}";
        around.append(text.substr(span->begin + span->length));
        Expected<UnwrappedFile> envelope = unwrapJournalFile(std::move(around));
        if (!envelope || !envelope->isEnvelope) {
            return std::nullopt;
        }
        loaded.isEnvelope = true;
        loaded.createdAt = envelope->createdAt;
        loaded.localPrefs = std::move(envelope->localPrefs);
    }
    DecodedJournal decoded =
        decodeJournalWithin(text.substr(span->begin, span->length), readable - span->begin, now);
    if (!decoded.journal || (!span->isEnvelope && hasJournalObject(*decoded.journal))) {
        return std::nullopt;
    }
    loaded.journal = std::move(*decoded.journal);
    loaded.dropped = std::move(decoded.dropped);
    return loaded;
}

} // namespace

LoadedJournal readJournalFile(const std::string& path, Instant now)
{
    const std::string shownPath = path == "-" ? "standard input" : path;
    LoadedJournal loaded;
    if (path == "-") {
        loaded = readThoroughly(shownPath, readInput(path), now);
    } else {
        std::optional<LoadedJournal> quick;
        if (const std::optional<MappedFile> mapped = MappedFile::open(path)) {
            quick = readQuickly(mapped->text(), mapped->readable(), now);
        } else {
            std::string text = readInput(path); // a pipe, an empty file, or no mapping to be had
            text.reserve(text.size() + kParserPadding);
            quick = readQuickly(text, text.capacity(), now);
        }
        // A file that is not a journal is read again the store's way, for its verdict and words.
        loaded = quick ? std::move(*quick) : readThoroughly(shownPath, readInput(path), now);
    }
    loaded.path = path;
    return loaded;
}

void writeOut(std::string_view text)
{
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (!std::cout) {
        throw Failure("could not write to standard output");
    }
}

void addJournalOption(CLI::App& app, Session& session)
{
    app.add_option("--journal", session.journalPath,
                   "Journal to read: a journal.json, an automatic backup, a full backup or a bare journal "
                   "(\"-\" for standard input). Default: journal.json in the Quellmark data folder")
        ->option_text("PATH");
}

void addNowOption(CLI::App& app, Session& session)
{
    app.add_option("--now", session.nowText,
                   "Use this instant instead of the clock, e.g. 2026-03-10T14:30:00Z")
        ->option_text("ISO");
}

void addZoneOption(CLI::App& app, Session& session)
{
    app.add_option("--tz", session.zone,
                   "Use this time zone instead of the computer's for local-time rules, e.g. America/Chicago")
        ->option_text("ZONE");
}

void addCompactOption(CLI::App& app, Session& session)
{
    app.add_flag("--compact", session.compact, "Write JSON on one line instead of indented");
}

} // namespace qm::cli
