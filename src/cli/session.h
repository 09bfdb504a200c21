#pragma once
// What every subcommand shares: the options that replace the clock, the zone and the journal's
// location, the errors that end a run with exit code 1 or 2, and the journal reader.

#include "model/json_codec.h"
#include "model/records.h"
#include "model/time.h"
#include "store/envelope.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace qm::cli {

// Exit code 1: the input could not be used (unreadable file, not a journal, bad JSON).
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Exit code 2: the command line itself is wrong.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A journal as read from a file: the validated, normalised journal and what the file said
// around it.
struct LoadedJournal {
    Journal journal;
    std::string path;
    bool isEnvelope = false;
    std::optional<std::string> createdAt;
    Preferences localPrefs;
    // Elements of `trades` or `accounts` that are not records, left out as the application does.
    std::vector<DroppedElement> dropped;
};

struct Session {
    std::string journalPath; // empty: the data folder's journal.json
    std::string nowText;     // empty: the computer's clock
    std::string zone;        // empty: the computer's zone
    bool compact = false;

    // The subcommand chosen on the command line; returns the exit code.
    std::function<int()> action;

    // Sets TZ for the process when --tz was given. Runs before anything reads a time.
    void applyZone() const;
    // --now, else the clock.
    Instant now() const;

    // The journal named by --journal, else the data folder's journal.json. It lives until the
    // program ends: freeing a long journal record by record takes longer than the system takes
    // to reclaim the whole process.
    const LoadedJournal& loadJournal() const;
    // The same, for subcommands that can do without one: null when no --journal was given and
    // the data folder holds no journal.json.
    const LoadedJournal* loadJournalIfAny() const;
};

// Reads a whole file, or standard input for "-".
std::string readInput(const std::string& path);

// Reads and validates a journal file, an automatic backup, a full backup or a bare journal.
LoadedJournal readJournalFile(const std::string& path, Instant now);

// The data folder's journal.json.
std::string liveJournalPath();

// Standard output, written in one piece.
void writeOut(std::string_view text);

// The options shared by subcommands, bound to the session.
void addJournalOption(CLI::App& app, Session& session);
void addNowOption(CLI::App& app, Session& session);
void addZoneOption(CLI::App& app, Session& session);
void addCompactOption(CLI::App& app, Session& session);

} // namespace qm::cli
