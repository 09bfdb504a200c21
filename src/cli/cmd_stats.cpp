// stats: the performance summary of the closed trades in a scope and date range.

#include "cli/commands.h"
#include "cli/json_output.h"

#include "engine/format.h"
#include "engine/stats.h"
#include "model/journal_ops.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>

namespace qm::cli {
namespace {

// An empty from or to leaves that side of the range open, so a run without flags covers the active
// account's closed trades of all time.
struct StatsFlags {
    std::string scope = "active";
    std::string from;
    std::string to;
};

// A calendar date yyyy-MM-dd.
std::optional<std::chrono::year_month_day> readDate(const std::string& text)
{
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    char tail = 0;
    // Both tests are needed. The length refuses unpadded dates such as "2026-3-1", which has 8
    // characters. The extra %c catches leftovers: "2026-3-01x" has 10 characters but fills four
    // fields instead of three, so it is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // The pattern accepts numbers that form no real date; ok() refuses those, such as 2026-02-30
    // or month 13.
    return date.ok() ? std::optional(date) : std::nullopt;
}

std::string dateText(std::chrono::year_month_day date)
{
    // A four-digit year gives ten characters and the terminator, which fit in the buffer. The zero
    // padding matters because localMidnight builds its date and time text from this result.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buf;
}

// Local midnight at the start of the date, as the Review page bounds its periods.
Instant localMidnight(std::chrono::year_month_day date)
{
    // The conversion goes through text: the local date and time become an ISO string, which is
    // then parsed to an Instant. If either step gives nothing, the date is reported as a Failure
    // rather than replaced by a guess.
    const std::optional<std::string> iso = zonedInputToInstant(dateText(date) + "T00:00", "AUTO");
    const std::optional<Instant> at = iso ? parseIso(*iso) : std::nullopt;
    if (!at) {
        throw Failure("could not place " + dateText(date) + " on the local clock");
    }
    return *at;
}

// Bounds for a trade's result time. An absent side is open. If from lies after to, no instant
// meets both bounds and the selection is empty.
struct Range {
    std::optional<Instant> from; // inclusive
    std::optional<Instant> to;   // inclusive
};

Range rangeOf(const StatsFlags& f)
{
    Range range;
    if (!f.from.empty()) {
        const auto date = readDate(f.from);
        if (!date) {
            throw UsageError("--from: \"" + f.from + "\" is not a date yyyy-MM-dd");
        }
        range.from = localMidnight(*date);
    }
    if (!f.to.empty()) {
        const auto date = readDate(f.to);
        if (!date) {
            throw UsageError("--to: \"" + f.to + "\" is not a date yyyy-MM-dd");
        }
        // The end is found from the next day's midnight, not by adding 24 hours, because a day on
        // which the clocks change is shorter or longer. For --to 2026-03-31 the next day is
        // 2026-04-01, and one millisecond before its midnight is 23:59:59.999 on the 31st. Going
        // through sys_days carries the date over the end of a month or year.
        const std::chrono::sys_days next = std::chrono::sys_days{*date} + std::chrono::days{1};
        range.to = localMidnight(std::chrono::year_month_day{next}) - std::chrono::milliseconds{1};
    }
    return range;
}

bool inRange(const Trade& t, const Range& range)
{
    // Without bounds the result time is not looked up, so a closed trade that has none still
    // counts. As soon as one bound is given such a trade is left out, so even a very wide range
    // can select fewer trades than no range at all.
    if (!range.from && !range.to) {
        return true;
    }
    const std::optional<Instant> at = resultTime(t);
    return at && (!range.from || *at >= *range.from) && (!range.to || *at <= *range.to);
}

int runStats(const Session& session, const StatsFlags& f)
{
    // The zone is applied before rangeOf, which places the dates on the local clock. A bad date
    // then stops the command before the journal is loaded.
    session.applyZone();
    const Range range = rangeOf(f);
    const LoadedJournal& loaded = session.loadJournal();
    const Journal& journal = loaded.journal;

    // Copies a list of pointers, not the trades themselves. The range and the closed state are
    // tested afterwards, in the same way for both scopes.
    const std::vector<TradePtr> scoped =
        f.scope == "all" ? journal.trades : tradesOfAccount(journal, journal.activeAccountId);
    std::vector<TradePtr> closed;
    closed.reserve(scoped.size());
    for (const TradePtr& t : scoped) {
        if (isClosedTrade(*t) && inRange(*t, range)) {
            closed.push_back(t);
        }
    }
    // Both summaries are made from the same filtered list, so the drawdowns, the loss streak and
    // the worst day cover the same trades as the totals. An equity path starting before --from is
    // not taken into account.
    const TradeSetStats s = summarizeTrades(closed);
    const EquitySummary equity = equitySummary(closed);

    JsonOutput out(session);
    JsonWriter& w = out.writer();
    w.beginObject();
    w.key("trades").value(s.trades);
    w.key("winners").value(static_cast<double>(s.winners.size()));
    w.key("losers").value(static_cast<double>(s.losers.size()));
    w.key("netPnl").value(s.netPnl);
    w.key("totalR").value(s.totalR);
    w.key("winRate").value(s.winRate);
    w.key("avgR").value(s.avgR);
    w.key("grossProfit").value(s.grossProfit);
    w.key("grossLoss").value(s.grossLoss);
    w.key("avgWin").value(s.avgWin);
    w.key("avgLoss").value(s.avgLoss);
    optionalNumber(w.key("profitFactor"), s.profitFactor); // infinity has no JSON form: null
    w.key("profitFactorText").value(cappedProfitFactorText(s.profitFactor.value_or(0), s.trades));
    w.key("expectancy").value(s.expectancy);
    w.key("avgDiscipline").value(s.avgDiscipline);
    w.key("largestWin").value(s.largestWin);
    w.key("largestLoss").value(s.largestLoss);
    w.key("fees").value(s.fees);
    w.key("longestLossStreak").value(equity.longestLossStreak);
    w.key("maxDrawdown").value(equity.maxDrawdown);
    w.key("currentDrawdown").value(equity.currentDrawdown);
    // The key is written in both cases; its value is null when the summary has no worst day, so
    // readers can rely on the key being there.
    w.key("worstDay");
    if (equity.worstDay) {
        w.beginObject();
        w.key("day").value(equity.worstDay->day);
        w.key("pnl").value(equity.worstDay->pnl);
        w.endObject();
    } else {
        w.null();
    }
    w.endObject();
    out.print();
    return 0;
}

} // namespace

void addStatsCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("stats", "Performance statistics of the closed trades");
    // Shared ownership is needed because the parser fills these fields after this function has
    // returned, and the action reads them later still.
    auto flags = std::make_shared<StatsFlags>();
    sub->add_option("--scope", flags->scope, "active: the active account's trades; all: every trade")
        ->check(CLI::IsMember({"active", "all"}))
        ->capture_default_str();
    sub->add_option("--from", flags->from, "First day (local date yyyy-MM-dd) of the trades' close time")
        ->option_text("DATE");
    sub->add_option("--to", flags->to, "Last day (local date yyyy-MM-dd), included")->option_text("DATE");
    addJournalOption(*sub, session);
    addZoneOption(*sub, session);
    addNowOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer("Writes the set summary (winners and losers as counts; profitFactor null when infinite, "
                "profitFactorText as shown on screen) with longestLossStreak, maxDrawdown, currentDrawdown "
                "and worstDay {day, pnl} of the equity path.\n\n"
                "Example:\n"
                "  quellmark-cli stats --scope all --from 2026-03-01 --to 2026-03-31");
    // Choosing the subcommand only records what to run. Nothing is loaded or computed while the
    // command line is still being parsed.
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runStats(session, *flags); }; });
}

} // namespace qm::cli
