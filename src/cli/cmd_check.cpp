// check: whether a file holds a journal the application would accept.

#include "cli/commands.h"
#include "cli/json_output.h"

#include <CLI/CLI.hpp>

namespace qm::cli {
namespace {

// Loads a file as a journal and reports how many trades and accounts it holds and which list
// elements were left out. The load itself is the check, so runCheck reaches its report only when
// the file was accepted. These flags are filled during parsing and shared with the action that
// addCheckCommand stores for later. The answer comes as words or, with --json, as an object with
// the same counts.
struct CheckFlags {
    std::string path;
    bool json = false;
};

// Adds an "s" unless n is 1: "1 trade", but "0 trades" and "2 trades". It suits only words with
// that plain plural.
std::string counted(std::size_t n, std::string_view word)
{
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

int runCheck(Session& session, const CheckFlags& f)
{
    // Has to come before the load, which goes by journalPath. A file named as the argument thus
    // wins over --journal; without one the session's path is left alone.
    if (!f.path.empty()) {
        session.journalPath = f.path;
    }
    const LoadedJournal& loaded = session.loadJournal();
    const std::size_t trades = loaded.journal.trades.size();
    // A journal may have an empty accounts list and still carry its single account, so the count
    // is at least 1.
    const std::size_t accounts = std::max<std::size_t>(loaded.journal.accounts.size(), 1);
    if (f.json) {
        JsonOutput out(session);
        JsonWriter& w = out.writer();
        w.beginObject();
        w.key("ok").value(true);
        w.key("trades").value(static_cast<double>(trades));
        w.key("accounts").value(static_cast<double>(accounts));
        w.key("envelope").value(loaded.isEnvelope);
        // The array is written even when nothing was dropped, so a reader of the JSON finds the
        // key in both cases.
        w.key("dropped").beginArray();
        for (const DroppedElement& d : loaded.dropped) {
            w.beginObject();
            w.key("list").value(d.list);
            w.key("index").value(static_cast<double>(d.index));
            w.key("value").value(d.excerpt);
            w.endObject();
        }
        w.endArray();
        w.endObject();
        out.print();
        return 0;
    }
    std::string text = "ok: " + counted(trades, "trade") + ", " + counted(accounts, "account") + "\n";
    // Dropped elements are reported but do not make the check fail; the result is still "ok" with
    // exit code 0.
    if (!loaded.dropped.empty()) {
        text += "dropped " + counted(loaded.dropped.size(), "element") +
                " that are not records (the application leaves them out and keeps the file as read in "
                "a backup): " +
                describeDropped(loaded.dropped) + "\n";
    }
    writeOut(text);
    return 0;
}

} // namespace

void addCheckCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("check", "Check that a file holds a valid journal");
    // Shared between the option bindings and the stored action, as both use it after this function
    // has returned.
    auto flags = std::make_shared<CheckFlags>();
    sub->add_option(
        "file", flags->path,
        "A journal.json, an automatic backup, a full backup or a bare journal (default: --journal, "
        "else the data folder's journal.json)");
    sub->add_flag("--json", flags->json,
                  "Write {\"ok\", \"trades\", \"accounts\", \"envelope\", \"dropped\"} instead of words");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer(
        "Prints \"ok\" with the trade and account counts; exits with 1 and the reason when the file is "
        "not a journal.\n\n"
        "Example:\n"
        "  quellmark-cli check ~/Backups/quellmark-backup-2026-03-10-22-00-00.json");
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runCheck(session, *flags); }; });
}

} // namespace qm::cli
