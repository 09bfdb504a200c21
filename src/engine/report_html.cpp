/*
 * Turns trades, reviews and entered limits, or the screenshot check's figures, into one complete
 * HTML page. The trade figures come from reportFigures; the two long reports also take finished
 * fragments from buildReportSections, which resultSections puts in their shared order. Each report
 * function builds a title, sub-line parts and a body, then hands them to document(), which adds
 * the stylesheet and the closing text. Plain text is escaped as it enters the markup, while bodies
 * and fragments are already HTML and are appended as they are.
 */
#include "engine/report_html.h"

#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/report_sections.h"
#include "engine/report_text.h"
#include "engine/stats.h"
#include "engine/text.h"
#include "model/number_text.h"

namespace qm {
namespace {

// QM_VERSION has to be defined as string text before this line; the sub-lines print it as it
// stands.
constexpr std::string_view kVersion = QM_VERSION;

constexpr std::string_view kDisclaimer =
    "Records export - not tax advice. Based on your logged trades and entered rules. This is not financial "
    "advice. Generated locally by Quellmark - your data stays on your computer.";

constexpr std::string_view kPropNote =
    "Based on your entered rules and logged trades. Always confirm status with your prop firm.";

// The two report widths differ only in the page width and in how table cells align.
std::string styleSheet(bool propSummary)
{
    std::string css;
    css +=
        "body { font-family: \"Segoe UI\", Arial, sans-serif; color: #17181c; margin: 40px auto; max-width: ";
    // The rule before this ends at "max-width: " and the text after it begins with ";", so a width
    // has to be added here in either case or the body rule breaks.
    css += propSummary ? "820px" : "860px";
    css += "; line-height: 1.45; }\n"
           "h1 { font-size: 22px; margin: 0; }\n"
           "h2 { font-size: 14px; text-transform: uppercase; letter-spacing: 0.08em; color: #6b6f7a; "
           "margin: 28px 0 8px; }\n"
           ".sub { color: #6b6f7a; font-size: 13px; margin-top: 4px; }\n"
           "table { width: 100%; border-collapse: collapse; font-size: 13px; }\n"
           "td, th { border: 1px solid #d8dade; padding: 6px 9px; text-align: left;";
    // The td/th rule is still open here and closes with the next piece. Only the long reports
    // align cells to the top, which keeps short cells level with the first line of a wrapped
    // review note.
    css += propSummary ? "" : " vertical-align: top;";
    css +=
        " }\n"
        "th { background: #f2f3f5; font-size: 11px; text-transform: uppercase; letter-spacing: 0.05em; }\n"
        ".stats { display: flex; flex-wrap: wrap; gap: 10px; margin-top: 8px; }\n"
        ".stat { border: 1px solid #d8dade; border-radius: 8px; padding: 8px 14px; min-width: 120px; }\n"
        ".stat b { display: block; font-size: 16px; }\n"
        ".stat span { font-size: 11px; color: #6b6f7a; text-transform: uppercase; letter-spacing: 0.05em; }\n"
        ".pos { color: #0a7d4f; }\n"
        ".neg { color: #b3372f; }\n"
        ".muted { color: #8a8e99; }\n"
        ".disclaimer { margin-top: 32px; border-top: 2px solid #d8dade; padding-top: 12px; font-size: 12px; "
        "color: #6b6f7a; }\n"
        "@media print { body { margin: 12mm; } }\n";
    return css;
}

// Sub-line parts are plain text, escaped here and joined by " · ".
std::string document(std::string_view title, const std::vector<std::string>& subParts, std::string_view body,
                     std::string_view disclaimerHtml, bool propSummary)
{
    // The fixed tags written here are also search keys: paperReportHtml looks for the style tags
    // and the disclaimer paragraph by their exact text, so a change to them has to be made there
    // too.
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendEscaped(out, title);
    out += "</title>\n<style>\n";
    out += styleSheet(propSummary);
    out += "</style>\n</head>\n<body>\n<h1>";
    appendEscaped(out, title);
    out += "</h1>\n<div class=\"sub\">";
    for (std::size_t i = 0; i < subParts.size(); ++i) {
        if (i > 0) {
            out += " · ";
        }
        appendEscaped(out, subParts[i]);
    }
    out += "</div>\n";
    // The body and disclaimerHtml go in unescaped, unlike the title and sub-line parts. A caller
    // must have escaped all plain text in them already.
    out += body;
    out += "<p class=\"disclaimer\">";
    out += disclaimerHtml;
    out += "</p>\n</body>\n</html>\n";
    return out;
}

std::string heading(std::string_view text)
{
    // The tag carries no attributes because paperReportHtml replaces exactly this text with a
    // section paragraph.
    std::string out = "<h2>";
    appendEscaped(out, text);
    out += "</h2>\n";
    return out;
}

std::string mutedLine(std::string_view text)
{
    std::string out = "<p class=\"muted\">";
    appendEscaped(out, text);
    out += "</p>\n";
    return out;
}

std::string exportedPart(Instant now)
{
    return "Exported " + localDateTimeText(now);
}
std::string versionPart()
{
    return "Quellmark " + std::string(kVersion);
}

std::string disclaimer()
{
    // document() expects its closing text as HTML, so the plain constant is escaped here and not
    // there.
    return escapeHtml(kDisclaimer);
}

bool hasText(const std::optional<std::string>& s)
{
    // Text made of blanks alone counts as missing, so a broker entered as spaces adds no empty
    // part between the sub-line's dots.
    return s && !trimmed(*s).empty();
}

// A positive entered number, as entered; nothing for empty or 0.
std::optional<std::string> entered(const std::optional<double>& value)
{
    if (!value || *value == 0) {
        return std::nullopt;
    }
    return jsNumber(*value);
}

std::string lossLimitText(const std::optional<double>& value, LossUnit unit)
{
    // entered() maps a missing value and 0 to the same result, so both print "Not set". A limit of
    // 5 reads "5%" or "5 USD" depending on the unit.
    const auto v = entered(value);
    if (!v) {
        return "Not set";
    }
    return unit == LossUnit::Percent ? *v + "%" : *v + " USD";
}

// The sections both long reports share, from "Results" to "Rule Violations".
std::string resultSections(const ReportSections& s)
{
    return heading("Results (logged trades)") + s.statsHtml + s.highlightsHtml + heading("Setup Breakdown") +
           s.setupTableHtml + heading("Discipline Trend") + s.trendTableHtml + heading("Rule Violations") +
           s.violationsTableHtml;
}

} // namespace

std::string periodReviewReport(const PeriodReviewInput& in, Instant now)
{
    // With the type word "Monthly" and the label "March 2025" this gives "Monthly Review - March
    // 2025".
    const std::string title = in.typeWord + " Review - " + in.periodLabel;
    const ReportSections s = buildReportSections(in.trades, in.reviews, in.playbooks);
    std::string body = resultSections(s) + heading("Playbook Summary") + s.playbookHtml;
    // The account's presence decides whether the section appears, not the number of events. With
    // an account and no events, the table shows its own "no events" row.
    if (in.propAccount) {
        body += heading("Entered-Limit Events - " + in.propAccount->name) + eventsTableHtml(in.events) +
                mutedLine(kPropNote);
    }
    body += heading("Discipline Review Notes") + s.reviewsHtml;
    return document(title, {in.scopeLabel, exportedPart(now), versionPart()}, body, disclaimer(), false);
}

std::string accountReport(const AccountReportInput& in, Instant now)
{
    const Account& a = in.account;
    const std::string title = "Account Report - " + a.name;
    // The figures are worked out once and passed on to buildReportSections, so the date range in
    // the sub-line and the result sections describe the same closed trades.
    const ReportFigures figures = reportFigures(in.closedTrades);
    // The playbook list is left empty because this report doesn't print s.playbookHtml; the other
    // fragments don't depend on it.
    const ReportSections s = buildReportSections(figures, in.reviews, {});

    std::vector<std::string> sub = {std::string(displayName(a.accountType))};
    if (hasText(a.broker)) {
        sub.push_back(*a.broker);
    }
    // An account with no archived value is treated as not archived.
    if (a.archived.value_or(false)) {
        sub.emplace_back("Archived");
    }
    std::string range = "No closed trades";
    // front() and back() need at least one trade, hence the check. They give the range's ends
    // because reportFigures stores the trades in the order of closedTimeOrder; a single trade
    // gives the same date on both sides.
    if (!figures.closed.empty()) {
        range = localDateOf(resultTimeText(*figures.closed.front())) + " - " +
                localDateOf(resultTimeText(*figures.closed.back()));
    }
    sub.push_back("Trades from " + range);
    sub.push_back(exportedPart(now));
    sub.push_back(versionPart());

    // An empty header list makes tableHtml leave out the header row, so this becomes a two-column
    // list of names and values. The open trade count comes from the caller, as the figures cover
    // closed trades only.
    std::string body = heading("Account Setup (entered values)") +
                       tableHtml({}, {{{"Account type"}, {std::string(displayName(a.accountType))}},
                                      {{"Starting balance"}, {reportMoney(a.startingBalance)}},
                                      {{"Drawdown handling"}, {std::string(displayName(a.drawdownType))}},
                                      {{"Open trades at export"}, {std::to_string(in.openTrades)}}}) +
                       resultSections(s);
    // An empty list still prints the section with its "no events" row; only an absent list leaves
    // the section out.
    if (in.events) {
        body += heading("Entered-Limit Events") + eventsTableHtml(*in.events) + mutedLine(kPropNote);
    }
    body += heading("Discipline Review Notes") + s.reviewsHtml;
    return document(title, sub, body, disclaimer(), false);
}

std::string propAccountSummary(const PropSummaryInput& in, Instant now)
{
    const Account& a = in.account;
    const std::string title = "Prop Account Summary - " + a.name;
    std::vector<std::string> sub = {std::string(displayName(a.accountType))};
    if (hasText(a.broker)) {
        sub.push_back(*a.broker);
    }
    sub.push_back(exportedPart(now));
    sub.push_back(versionPart());

    const auto orNotSet = [](const std::optional<std::string>& v) { return v ? *v : std::string("Not set"); };
    // A target or trailing drawdown of 0 means the same as none entered, matching what entered()
    // does for the plain numbers.
    const bool hasTarget = a.profitTarget && *a.profitTarget != 0;
    const bool hasTrailing = a.trailingDrawdown && *a.trailingDrawdown != 0;
    const std::string drawdownLabel(displayName(a.drawdownType));
    // An empty string stands for no start date, and the table below turns it into "Not set".
    const std::string challengeStart =
        a.challengeStartedAt ? localDateOf(*a.challengeStartedAt) : std::string();
    const auto consistency = entered(a.consistencyRulePct);
    // The rows keep their place even when a rule is missing, with "Not set" as the value. Trailing
    // drawdown differs: without an amount it shows the drawdown type alone, and with one the type
    // follows in brackets.
    std::vector<std::vector<Cell>> rules = {
        {{"Account type"}, {std::string(displayName(a.accountType))}},
        {{"Starting balance"}, {reportMoney(a.startingBalance)}},
        {{"Profit target"}, {hasTarget ? reportMoney(*a.profitTarget) : std::string("Not set")}},
        {{"Max daily loss"}, {lossLimitText(a.maxDailyLoss, a.maxDailyLossUnit)}},
        {{"Max total loss"}, {lossLimitText(a.maxTotalLoss, a.maxTotalLossUnit)}},
        {{"Trailing drawdown"},
         {hasTrailing ? reportMoney(*a.trailingDrawdown) + " (" + drawdownLabel + ")" : drawdownLabel}},
        {{"Consistency rule"}, {consistency ? *consistency + "%" : std::string("Not set")}},
        {{"Minimum trading days"}, {orNotSet(entered(a.minTradingDays))}},
        {{"Max contracts/lots"}, {orNotSet(entered(a.maxContracts))}},
        {{"News trading"}, {a.newsTradingAllowed ? "Allowed" : "Not allowed"}},
        {{"Challenge start"}, {challengeStart.empty() ? std::string("Not set") : challengeStart}},
    };

    const ReportFigures f = reportFigures(in.trades);
    const auto& st = f.stats;
    // Takes the first tag only, so it relies on mistakeTagCounts putting the most frequent tag
    // first.
    const std::string topMistake =
        f.mistakeTags.empty()
            ? std::string("None")
            : f.mistakeTags.front().name + " (" + std::to_string(f.mistakeTags.front().count) + ")";
    std::vector<std::vector<Cell>> setupRows;
    for (const auto& r : f.setups) {
        // The division is safe from zero because reportFigures creates a row only together with
        // its first trade. The 100.0 forces floating-point arithmetic: 3 winners of 7 trades give
        // 42.857, printed as "42.9%".
        setupRows.push_back({{r.label},
                             {std::to_string(r.trades)},
                             {toFixed(100.0 * r.winners / r.trades, 1) + "%"},
                             {reportMoney(r.pnl), signTone(r.pnl)}});
    }

    std::string body = heading("Entered Rules") + tableHtml({}, rules);
    body += heading("Results (logged trades)");
    body += statsRowHtml({
        {std::to_string(st.trades), "Closed trades"},
        {reportMoney(st.netPnl), "Net P&L", signTone(st.netPnl)},
        {toFixed(st.totalR, 2) + "R", "Total R"},
        {toFixed(st.winRate, 1) + "%", "Win rate"},
        {std::to_string(f.days.tradingDays), "Trading days"},
        {toFixed(st.avgDiscipline, 0), "Avg discipline"},
    });
    // When there is no such trade, tradeBox shows the fallback text given here and drops the
    // colour.
    body += statsRowHtml({
        tradeBox(f.best, "pos", "-", "Best trade"),
        tradeBox(f.worst, "neg", "-", "Worst trade"),
        tradeBox(f.biggestRuleBreakingLoss, "neg", "None", "Biggest rule-breaking loss"),
        {topMistake, "Most common mistake"},
    });
    // Unlike the long reports, the summary prints this section unconditionally, since its input
    // always carries an event list.
    body += heading("Entered-Limit Events") + eventsTableHtml(in.events);
    body += heading("Setup Breakdown") +
            tableHtml({"Setup", "Trades", "Win rate", "P&L"}, setupRows, "No closed trades yet.");

    // Replaces the shared disclaimer with two sentences groups of its own. Each is escaped
    // separately; the line break between them is only white space in HTML, so they stay one
    // paragraph.
    const std::string closing =
        escapeHtml("This report is based on your entered rules and logged trades. Always "
                   "confirm status with your prop firm.") +
        "\n" +
        escapeHtml("This is not financial advice. Generated locally by Quellmark - your data "
                   "stays on your computer.");
    return document(title, sub, body, closing, true);
}

std::string screenshotHealthReportHtml(const ScreenshotHealthReportInput& in, Instant now)
{
    const std::string title = "Quellmark Screenshot Health Report";
    const std::vector<std::string> sub = {"Generated: " + localDateTimeText(now), "App " + std::string(kVersion)};
    const auto count = [](std::size_t n) { return Cell{std::to_string(n)}; };
    const std::vector<std::vector<Cell>> figures = {
        {{"Trades with screenshot references"}, {std::to_string(in.referencedTrades)}},
        {{"Unique referenced files"}, count(in.uniqueFiles)},
        {{"Referenced files found in screenshots folder"}, count(in.found)},
        {{"Referenced files not found"}, {std::to_string(in.missing), in.missing > 0 ? "neg" : nullptr}},
        {{"Unused files in screenshots folder"}, count(in.unused)},
        {{"Estimated screenshots folder size"}, {in.sizeText}},
    };
    const std::string body = heading("Screenshot Files") + tableHtml({}, figures);
    const std::string closing =
        escapeHtml("This report is informational and read-only. No trade records or files were changed.") + "\n" +
        escapeHtml("Local files, local backups, user-controlled.");
    // Passing true picks the narrower page of the prop summary; the flag affects nothing but the
    // stylesheet.
    return document(title, sub, body, closing, true);
}

} // namespace qm
