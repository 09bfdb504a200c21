// status: "may I trade now?" for one account, as the dashboard answers it.

#include "cli/commands.h"
#include "cli/json_output.h"

#include "engine/account_snapshot.h"
#include "engine/prop_review.h"
#include "engine/trading_time.h"

#include <CLI/CLI.hpp>

namespace qm::cli {
namespace {

// The session field is the code of a trading session given as text, not the Session object that
// the functions here receive. When it is empty, snapshotAccount gets no session at all.
struct StatusFlags {
    std::string accountId;
    std::string session;
    bool exitCode = false;
};

// Writes one complete object as the value of a key, so the caller must have written that key just
// before. The fields passed through optionalNumber may have no value in the snapshot; their keys
// are written all the same.
void writeStatus(JsonWriter& w, const AccountStatus& s)
{
    w.beginObject();
    w.key("netPnl").value(s.netPnl);
    w.key("closedTrades").value(s.closedTrades);
    w.key("winRate").value(s.winRate);
    w.key("avgWin").value(s.avgWin);
    w.key("avgLoss").value(s.avgLoss);
    w.key("profitFactor").value(s.profitFactor);
    w.key("expectancy").value(s.expectancy);
    w.key("avgDiscipline").value(s.avgDiscipline);
    w.key("currentBalance").value(s.currentBalance);
    w.key("accountPnl").value(s.accountPnl);
    optionalNumber(w.key("maxLossFloor"), s.maxLossFloor);
    optionalNumber(w.key("distanceToMaxLoss"), s.distanceToMaxLoss);
    w.key("todayPnl").value(s.todayPnl);
    optionalNumber(w.key("dailyLossRemaining"), s.dailyLossRemaining);
    w.key("safeToTrade").value(toString(s.safeToTrade));
    w.endObject();
}

// Like writeStatus, this supplies the value for a key already written. The reasons keep the order
// in which the guard result lists them, and the list is empty when there are none.
void writeGuard(JsonWriter& w, const BehaviorGuardResult& g)
{
    w.beginObject();
    w.key("status").value(toString(g.status));
    w.key("reasons").beginArray();
    for (const GuardReason& r : g.reasons) {
        w.beginObject();
        w.key("rule").value(r.rule);
        w.key("mode").value(r.mode);
        w.key("message").value(r.message);
        // Inside a reason, cooldownEndsAt and requiresReview are left out altogether when they
        // have no value. This differs from reviewTrigger and reviewTradeId below, whose keys are
        // always written.
        if (r.cooldownEndsAt) {
            w.key("cooldownEndsAt").value(*r.cooldownEndsAt);
        }
        if (r.requiresReview) {
            w.key("requiresReview").value(*r.requiresReview);
        }
        w.endObject();
    }
    w.endArray();
    w.key("reviewRequired").value(g.reviewRequired);
    optionalText(w.key("reviewTrigger"), g.reviewTrigger);
    optionalText(w.key("reviewTradeId"), g.reviewTradeId);
    w.endObject();
}

void writePropEvents(JsonWriter& w, const std::vector<PropRuleEvent>& events)
{
    // With no events this writes an empty list, so the propEvents key has a list as its value for
    // accounts that are not prop accounts too.
    w.beginArray();
    for (const PropRuleEvent& e : events) {
        w.beginObject();
        w.key("date").value(e.date);
        w.key("type").value(e.type);
        w.key("label").value(e.label);
        w.key("detail").value(e.detail);
        w.endObject();
    }
    w.endArray();
}

// Returns a pointer into the journal, valid only while the journal lives, or null when no account
// has the id.
const Account* findAccount(const Journal& journal, std::string_view id)
{
    // The active account is answered from journal.account before the list is searched, so for that
    // id the separate record is used even if the list holds an entry with the same id.
    if (id == journal.activeAccountId) {
        return &journal.account;
    }
    for (const Account& a : journal.accounts) {
        // An entry without an id is passed over and can never be found through the list.
        if (a.id && *a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

// The prop rule review as My Account runs it: for prop accounts, over the trades with an exit.
std::vector<PropRuleEvent> propEvents(const Journal& journal, const Account& account,
                                      std::string_view accountId)
{
    if (!isPropAccount(account.accountType)) {
        return {};
    }
    // A trade without an account id is counted for the first account of the list, and this is the
    // id it gets. With no accounts, or a first account without an id, the view is empty. It refers
    // to text inside the journal and copies nothing.
    const std::string_view firstId = journal.accounts.empty() || !journal.accounts.front().id
                                         ? std::string_view()
                                         : *journal.accounts.front().id;
    std::vector<TradePtr> closed;
    for (const TradePtr& t : journal.trades) {
        const std::string_view owner = t->accountId ? std::string_view(*t->accountId) : firstId;
        // The exit price decides whether a trade takes part. With accounts "a" and "b" in that
        // order, an exited trade without an account id is reviewed for "a" and skipped for "b".
        if (owner == accountId && t->exitPrice) {
            closed.push_back(t);
        }
    }
    return reviewPropRules(account, closed);
}

// Turns the verdict into the exit codes promised by the help text of --exit-code. Scripts depend
// on these numbers, and both Caution and Stop must stay nonzero for a shell test with || to react
// to them.
int verdictExitCode(SafeToTrade verdict)
{
    switch (verdict) {
    case SafeToTrade::Stop:
        return 4;
    case SafeToTrade::Caution:
        return 3;
    case SafeToTrade::Safe:
        break;
    }
    return 0;
}

int runStatus(const Session& session, const StatusFlags& f)
{
    session.applyZone();
    // One moment is taken and used for the snapshot, the trading day key and the next reset, so
    // the three cannot fall on different sides of a reset.
    const Instant now = session.now();
    const LoadedJournal& loaded = session.loadJournal();
    const Journal& journal = loaded.journal;

    const std::string accountId = f.accountId.empty() ? journal.activeAccountId : f.accountId;
    const Account* account = findAccount(journal, accountId);
    // Tested before any output is begun, because the account is dereferenced for the prop review
    // further down. The message also covers an active id that the user never typed.
    if (account == nullptr) {
        throw Failure("the journal has no account with id \"" + accountId + "\"");
    }
    // The optional holds a view of f.session, so the flags must stay alive during the call; an
    // empty text becomes no session rather than a session with an empty name.
    const AccountSnapshot snapshot =
        snapshotAccount(journal, accountId, now,
                        f.session.empty() ? std::nullopt : std::optional<std::string_view>(f.session));

    JsonOutput out(session);
    JsonWriter& w = out.writer();
    w.beginObject();
    w.key("accountId").value(accountId);
    w.key("status");
    writeStatus(w, snapshot.status);
    w.key("tradingDayKey").value(tradingDayKey(now, journal.settings));
    w.key("nextReset").value(toIso(nextReset(journal.settings, now)));
    w.key("guard");
    writeGuard(w, snapshot.guard);
    w.key("propEvents");
    writePropEvents(w, propEvents(journal, *account, accountId));
    w.endObject();
    out.print();
    // The verdict affects the exit code only after the JSON has been printed, so a Stop still
    // delivers the full status. Without --exit-code the result is 0 for every verdict.
    return f.exitCode ? verdictExitCode(snapshot.status.safeToTrade) : 0;
}

} // namespace

void addStatusCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("status", "Account status and the verdict Safe, Caution or Stop");
    // The options keep references to these fields and fill them during parsing, so the object must
    // outlive this function; the callback's copy of the pointer sees to that.
    auto flags = std::make_shared<StatusFlags>();
    sub->add_option("--account", flags->accountId, "Account id (default: the active account)")
        ->option_text("ID");
    sub->add_option("--session", flags->session,
                    "Session of the trade about to be logged (NEW_YORK_AM, LONDON, ...), for the session cap")
        ->option_text("CODE");
    sub->add_flag("--exit-code", flags->exitCode, "Exit with 0 for Safe, 3 for Caution, 4 for Stop");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    addZoneOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer(
        "Writes {\"accountId\", \"status\": account status, \"tradingDayKey\", \"nextReset\", "
        "\"guard\": behaviour guard result, \"propEvents\": prop rule events (prop accounts only)}.\n\n"
        "Example (a pre-market check):\n"
        "  quellmark-cli status --exit-code > /dev/null || echo \"not safe to trade\"");
    // The action reads the flags through its own copy of the pointer, but holds the session by
    // reference, so the session must still exist when the action runs.
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runStatus(session, *flags); }; });
}

} // namespace qm::cli
