#include "cli/session.h"

#include "model/json_codec.h"
#include "store/data_folder.h"

#include <CLI/CLI.hpp>
#include <date/tz.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <iterator>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// simdjson reads past the end of the text; a file read straight into a string with this much
// room left is parsed in place instead of being copied.
constexpr std::size_t kParserPadding = 64;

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

LoadedJournal Session::loadJournal() const
{
    return readJournalFile(journalPath.empty() ? liveJournalPath() : journalPath, now());
}

std::optional<LoadedJournal> Session::loadJournalIfAny() const
{
    if (!journalPath.empty()) {
        return readJournalFile(journalPath, now());
    }
    Expected<fs::path> folder = dataFolderPath();
    if (!folder) {
        return std::nullopt;
    }
    const fs::path live = *folder / "journal.json";
    std::error_code ec;
    if (!fs::exists(live, ec)) {
        return std::nullopt;
    }
    return readJournalFile(live.string(), now());
}

std::string readInput(const std::string& path)
{
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (std::cin.bad()) {
            throw Failure("could not read standard input");
        }
        return text;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        throw Failure("cannot read " + path + ": it is a folder, not a file");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    }
    const auto size = fs::file_size(path, ec);
    if (!ec) {
        text.reserve(static_cast<std::size_t>(size) + kParserPadding);
    }
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        throw Failure("cannot read " + path + ": read error");
    }
    return text;
}

LoadedJournal readJournalFile(const std::string& path, Instant now)
{
    const std::string shownPath = path == "-" ? "standard input" : path;
    Expected<UnwrappedFile> unwrapped = unwrapJournalFile(readInput(path));
    if (!unwrapped) {
        throw Failure(shownPath + " is not valid JSON");
    }
    UnwrappedFile& file = *unwrapped;

    LoadedJournal loaded;
    loaded.path = path;
    loaded.isEnvelope = file.isEnvelope;
    loaded.createdAt = file.createdAt;
    loaded.localPrefs = std::move(file.localPrefs);

    // The journal is the whole text of a bare file; an envelope's is copied out with room for
    // the parser, so that neither is copied twice.
    std::string journalText;
    if (file.journalBegin == 0 && file.journalLength == file.text.size()) {
        journalText = std::move(file.text);
    } else {
        journalText.reserve(file.journalLength + kParserPadding);
        journalText.append(file.journalText());
        file.text = std::string();
    }
    DecodedJournal decoded = decodeOwnedJournal(std::move(journalText), now);
    if (!decoded.journal) {
        throw Failure(shownPath + " is not a Quellmark journal: " + decoded.error);
    }
    loaded.journal = std::move(*decoded.journal);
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
