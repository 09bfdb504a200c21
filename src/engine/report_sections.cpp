/*
 * Works out the figures behind the trade reports and renders them as HTML fragments. reportFigures
 * puts the closed trades in order, takes totals from the statistics helpers and groups the trades
 * by setup and by month in one pass. buildReportSections turns those figures, with the reviews and
 * playbooks, into text, stat boxes and tables through statsRowHtml and tableHtml, which escape the
 * text they are given. Callers that need the raw figures as well compute them first and pass them
 * in, so that the work isn't done twice.
 */
#include "engine/rule_checks.h"
#include "engine/report_sections.h"

#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/report_text.h"
#include "engine/time_order.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qm {
namespace {

// Together with the two helpers below this fixes the precision in the sections: two decimals for
// R, one for percentages, none for whole figures.
std::string rText(double r)
{
    return toFixed(r, 2) + "R";
}
std::string pctText(double p)
{
    return toFixed(p, 1) + "%";
}
std::string wholeText(double v)
{
    return toFixed(v, 0);
}

// The strict comparison is what a sort needs: two reviews of the same time count as equal, and the
// stable sort then leaves them in input order.
bool newerReview(const DisciplineReview* a, const DisciplineReview* b)
{
    return a->createdAt > b->createdAt;
}

std::string stopForDayText(const std::optional<bool>& stop)
{
    // No answer is kept apart from "No", so an unanswered review isn't shown as a decision to go
    // on.
    if (!stop) {
        return "-";
    }
    return *stop ? "Yes" : "No";
}

} // namespace

ReportFigures reportFigures(TradeList trades)
{
    ReportFigures f;
    // closedTimeOrder yields indexes into `trades`. The order matters later: the account report
    // reads its date range from the two ends of f.closed, and setups with equal P&L stay in the
    // order they first appear here.
    for (const auto i : closedTimeOrder(trades)) {
        f.closed.push_back(trades[i]);
    }
    f.stats = summarizeTrades(f.closed);
    f.days = countDays(f.closed);
    f.best = bestTrade(f.closed);
    f.worst = worstTrade(f.closed);
    f.biggestRuleBreakingLoss = biggestRuleBreakingLoss(f.closed);
    f.mistakeTags = mistakeTagCounts(f.closed);
    f.violationsByRule = violationCountsByRule(f.closed);

    // Both maps hold positions in the row vectors and not pointers, because the vectors may move
    // their rows as they grow. The month map's keys are views, so the text behind them must
    // outlive the loop; the rows keep copies of their own.
    std::unordered_map<std::string, std::size_t> setupIndex;
    std::unordered_map<std::string_view, std::size_t> monthIndex;
    for (const auto& t : f.closed) {
        // Read without a check, so each trade that closedTimeOrder lets through has to have a P&L.
        const double pnl = *t->pnl;
        const bool violated = violationCount(*t) > 0;
        // A trade counts once however many rules it broke, and a violation marked by hand is
        // enough. The month rows use another test, a broken rule or a plan not followed, so their
        // counts need not add up to this one.
        f.flaggedTrades += violated || t->manualViolation ? 1 : 0;

        auto label = setupLabel(*t);
        // The size before the insertion is the index the new row is about to get. For a known
        // label try_emplace leaves the stored index alone. The map copies the label, which is why
        // it can be moved into the row afterwards.
        auto [s, newSetup] = setupIndex.try_emplace(label, f.setups.size());
        if (newSetup) {
            f.setups.push_back({std::move(label)});
        }
        // Taken only after a possible push_back, which could have left an earlier reference
        // dangling.
        ReportSetupRow& setup = f.setups[s->second];
        ++setup.trades;
        setup.winners += pnl > 0 ? 1 : 0;
        setup.pnl += pnl;
        // A trade without an R multiple adds 0 but still counts as a trade of its setup.
        setup.totalR += t->rMultiple.value_or(0);

        const auto key = utcMonthKey(*t);
        auto [m, newMonth] = monthIndex.try_emplace(key, f.months.size());
        if (newMonth) {
            f.months.push_back({std::string(key)});
        }
        ReportMonthRow& month = f.months[m->second];
        ++month.trades;
        month.pnl += pnl;
        month.disciplineSum += t->disciplineScore;
        month.ruleBreaking += violated || !t->followedPlan ? 1 : 0;
    }
    // Sorting has to wait until the loop is done, since it makes the indexes in setupIndex and
    // monthIndex stale. The best P&L comes first.
    std::stable_sort(f.setups.begin(), f.setups.end(),
                     [](const auto& a, const auto& b) { return a.pnl > b.pnl; });
    // Each month has one row, so there are no ties to keep in order and a plain sort will do.
    std::sort(f.months.begin(), f.months.end(),
              [](const auto& a, const auto& b) { return a.month < b.month; });
    return f;
}

std::string statsRowHtml(const std::vector<StatBox>& boxes)
{
    // paperReportHtml finds rows and boxes by these exact tags and line breaks, so the markup here
    // and the constants there must change together.
    std::string out = "<div class=\"stats\">\n";
    for (const auto& box : boxes) {
        out += "<div class=\"stat\"><b";
        // A null tone leaves the class out. The tone is written unescaped, so it has to be a plain
        // class name such as "pos".
        if (box.tone) {
            out += " class=\"";
            out += box.tone;
            out += "\"";
        }
        out += ">";
        appendEscaped(out, box.value);
        out += "</b><span>";
        appendEscaped(out, box.label);
        out += "</span></div>\n";
    }
    out += "</div>\n";
    return out;
}

std::string tableHtml(const std::vector<std::string>& headers, const std::vector<std::vector<Cell>>& rows,
                      std::string_view emptyText, int columns)
{
    // The bare tag with its line break is what paperReportHtml replaces to make tables span the
    // page.
    std::string out = "<table>\n";
    if (!headers.empty()) {
        out += "<tr>";
        for (const auto& h : headers) {
            out += "<th>";
            appendEscaped(out, h);
            out += "</th>";
        }
        out += "</tr>\n";
    }
    for (const auto& row : rows) {
        out += "<tr>";
        for (const auto& cell : row) {
            out += cell.tone ? std::string("<td class=\"") + cell.tone + "\">" : std::string("<td>");
            appendEscaped(out, cell.text);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    if (rows.empty()) {
        // The message row spans `columns` if that is positive, otherwise the number of headers,
        // and at least one column. Five headers and no rows give a colspan of 5.
        const int span = columns > 0 ? columns : static_cast<int>(headers.size());
        out += "<tr><td colspan=\"" + std::to_string(std::max(span, 1)) + "\" class=\"muted\">";
        appendEscaped(out, emptyText);
        out += "</td></tr>\n";
    }
    out += "</table>\n";
    return out;
}

StatBox tradeBox(const TradePtr& trade, const char* tone, std::string_view fallback, std::string label)
{
    // The fallback box carries no tone, so a "-" or "None" isn't coloured like a gain or a loss.
    if (!trade) {
        return {std::string(fallback), std::move(label)};
    }
    return {trade->symbol + " " + reportMoney(trade->pnl.value_or(0)), std::move(label), tone};
}

std::string eventsTableHtml(std::span<const PropRuleEvent> events)
{
    std::vector<std::vector<Cell>> rows;
    for (const auto& e : events) {
        rows.push_back({{e.date}, {e.label}, {e.detail}});
    }
    return tableHtml({"Date", "Event", "Detail (based on entered rules)"}, rows,
                     "No entered-limit events from logged trades.");
}

ReportSections buildReportSections(TradeList trades, std::span<const DisciplineReview> reviews,
                                   std::span<const Playbook> playbooks)
{
    // For callers that don't need the figures themselves; it computes them and goes on to the
    // overload below.
    return buildReportSections(reportFigures(trades), reviews, playbooks);
}

ReportSections buildReportSections(const ReportFigures& f, std::span<const DisciplineReview> reviews,
                                   std::span<const Playbook> playbooks)
{
    ReportSections s;
    const auto& st = f.stats;
    const auto wins = static_cast<int>(st.winners.size());
    const auto losses = static_cast<int>(st.losers.size());

    // These eight boxes fill exactly two rows of four in the paper form.
    s.statsHtml = statsRowHtml({
        {std::to_string(st.trades), "Closed trades"},
        {reportMoney(st.netPnl), "Net P&L", signTone(st.netPnl)},
        {rText(st.totalR), "Total R"},
        {rText(st.avgR), "Avg R / trade"},
        {pctText(st.winRate), "Win rate (" + std::to_string(wins) + "W / " + std::to_string(losses) + "L)"},
        {std::to_string(f.days.tradingDays), "Trading days (" + std::to_string(f.days.greenDays) + " green)"},
        {wholeText(st.avgDiscipline), "Avg discipline"},
        {reportMoney(st.fees), "Logged fees"},
    });

    std::string mistakes;
    // Keeps the first three tags in the order mistakeTagCounts gives them, joined like "Chased
    // (4), Oversized (2)". An empty result becomes "None" in the box below.
    for (std::size_t i = 0; i < f.mistakeTags.size() && i < 3; ++i) {
        mistakes +=
            (i > 0 ? ", " : "") + f.mistakeTags[i].name + " (" + std::to_string(f.mistakeTags[i].count) + ")";
    }
    s.highlightsHtml = statsRowHtml({
        tradeBox(f.best, "pos", "-", "Best trade"),
        tradeBox(f.worst, "neg", "-", "Worst trade"),
        tradeBox(f.biggestRuleBreakingLoss, "neg", "None", "Biggest rule-breaking loss"),
        {mistakes.empty() ? std::string("None") : mistakes, "Most common mistakes"},
    });

    std::vector<std::vector<Cell>> setupRows;
    for (const auto& r : f.setups) {
        // r.trades is at least 1, because a row comes into being with its first trade; the same
        // holds for the month average below.
        setupRows.push_back({{r.label},
                             {std::to_string(r.trades)},
                             {pctText(100.0 * r.winners / r.trades)},
                             {reportMoney(r.pnl), signTone(r.pnl)},
                             {rText(r.totalR)}});
    }
    s.setupTableHtml =
        tableHtml({"Setup", "Trades", "Win rate", "P&L", "Total R"}, setupRows, "No closed trades.");

    std::vector<std::vector<Cell>> monthRows;
    for (const auto& m : f.months) {
        monthRows.push_back({{m.month},
                             {std::to_string(m.trades)},
                             {reportMoney(m.pnl), signTone(m.pnl)},
                             {wholeText(m.disciplineSum / m.trades)},
                             {std::to_string(m.ruleBreaking)}});
    }
    s.trendTableHtml = tableHtml({"Month", "Trades", "P&L", "Avg discipline", "Trades with violations"},
                                 monthRows, "No closed trades.");

    std::vector<std::vector<Cell>> ruleRows;
    for (const auto& v : f.violationsByRule) {
        ruleRows.push_back({{v.name}, {std::to_string(v.count)}});
    }
    // The sentence counts trades and the table counts by rule, so a trade that broke two rules is
    // one trade here but can show under both rules.
    s.violationsTableHtml = "<p>" + std::to_string(f.flaggedTrades) + " of " + std::to_string(st.trades) +
                            " closed trades broke at least one of your entered rules.</p>\n" +
                            tableHtml({"Rule (your entered rules)", "Trades flagged"}, ruleRows,
                                      "No rule violations flagged on logged trades.");

    int active = 0;
    for (const auto& p : playbooks) {
        active += hasStatus(p, PlaybookStatus::Active) ? 1 : 0;
    }
    int good = 0, review = 0, none = 0, before = 0;
    for (const auto& t : f.closed) {
        // A trade without a recorded fit counts as logged before playbooks, separate from one
        // whose fit says there was no playbook. That part of the sentence is left out when the
        // count is 0.
        const std::optional<SetupFitStatus> fit = setupFitOf(*t);
        good += fit == SetupFitStatus::Good ? 1 : 0;
        review += fit == SetupFitStatus::NeedsReview ? 1 : 0;
        none += fit == SetupFitStatus::NoPlaybook ? 1 : 0;
        before += fit ? 0 : 1;
    }
    s.playbookHtml =
        "<p>" + std::to_string(active) + " active playbook" + (active == 1 ? "" : "s") +
        " defined. Setup fit at logging time (against your own playbook rules): " + std::to_string(good) +
        " matched, " + std::to_string(review) + " needed review, " + std::to_string(none) +
        " had no playbook" + (before > 0 ? ", " + std::to_string(before) + " logged before playbooks" : "") +
        ".</p>\n";

    // Sorts pointers into the caller's reviews, which spares copying them and leaves their order
    // untouched. They are used only within this call.
    std::vector<const DisciplineReview*> sorted;
    for (const auto& r : reviews) {
        sorted.push_back(&r);
    }
    std::stable_sort(sorted.begin(), sorted.end(), newerReview);
    // The cut relies on the sort just done: with 45 reviews, the 30 newest stay and the 15 oldest
    // drop out.
    if (sorted.size() > 30) {
        sorted.resize(30);
    }
    std::vector<std::vector<Cell>> reviewRows;
    for (const auto* r : sorted) {
        // The free-text fields are shortened so that one long review can't take over the table,
        // with a tighter limit for the trigger than for the two longer notes.
        reviewRows.push_back({{localDateOf(r->createdAt)},
                              {truncateText(r->trigger, 60)},
                              {truncateText(r->whatHappened, 200)},
                              {truncateText(r->doDifferently, 200)},
                              {stopForDayText(r->stopForDay)}});
    }
    s.reviewsHtml = tableHtml({"Date", "Trigger", "What happened", "Do differently", "Stopped for day"},
                              reviewRows, "No discipline reviews recorded in this range.");
    return s;
}

} // namespace qm
