/*
 * Builds the HTML reports from a fixture journal and checks their text, file names, escaping and
 * their conversion for paper. The golden tests compare whole documents with stored files after
 * masking the export time and the version; the other tests search the HTML for single fragments.
 * fixtureJournal() and the list of request kinds are shared by several tests, and the paper tests
 * feed the output of buildReport into paperReportHtml and compare counts on both sides. Tests that
 * build report text set the time zone first, since dates can be shown in local time.
 */
#include "engine/report_export.h"
#include "engine/report_paper.h"
#include "engine/report_sections.h"

#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::ScopedTz;

// Holds the characters HTML treats specially: angle brackets, double quotes and an ampersand. The
// tests look for its fully escaped form as well as for the absence of the raw tag.
const std::string kHostile = "<script>alert(\"x\")</script> & Co";
// File names carry this instant in UTC to the second, so 18-30-05 appears even when the test runs
// in New York time, and the milliseconds are dropped.
const Instant kNow = at("2025-03-12T18:30:05.123Z");

// A prop challenge with every rule entered and a plain account beside it; the prop account is
// active. Setup names, symbols, notes and review texts carry markup.
Journal fixtureJournal()
{
    // Tests rely on positions and identifiers set here, such as the prop account at index 1, so a
    // change can affect the golden files as well as the fragment checks.
    Journal j;
    Account prop = test::account("acct_prop", "Prop #1 (reset)", AccountType::PropChallenge);
    prop.startingBalance = 50000;
    prop.broker = "Apex & Co";
    prop.profitTarget = 3000;
    // 2 % of 50,000 is 1,000, and the loss of 1,234.50 on 4 March is larger than that.
    prop.maxDailyLoss = 2;
    prop.maxDailyLossUnit = LossUnit::Percent;
    prop.maxTotalLoss = 2500;
    prop.trailingDrawdown = 2500;
    prop.drawdownType = DrawdownType::EndOfDayTrailing;
    prop.consistencyRulePct = 30;
    prop.minTradingDays = 5;
    prop.maxContracts = 3;
    prop.challengeStartedAt = "2025-03-01T17:00:00.000Z";
    j.accounts = {test::account("acct_main", "Main"), prop};
    // The active account is held as a separate copy next to the list, so a test that renames it
    // has to update both places.
    j.account = prop;
    j.activeAccountId = "acct_prop";
    // Newest first for the prop account, with the main account's trade at the end. The edits
    // further down pick trades by position, so inserting a row here would move them to other
    // trades.
    j.trades = test::makeAll({
        {.pnl = 0,
         .at = "2025-03-05T20:00:00.000Z",
         .strategy = "Fade",
         .symbol = "CL",
         .accountId = "acct_prop"},
        {.pnl = -1234.5,
         .at = "2025-03-04T15:30:00.000Z",
         .r = -2.1,
         .setup = "Breakout",
         .tags = {"Moved stop", "FOMO"},
         .violations = {"Max Risk Per Trade"},
         .followedPlan = false,
         .discipline = 60,
         .fit = "needs_review",
         .accountId = "acct_prop"},
        {.pnl = 450,
         .at = "2025-03-03T15:00:00.000Z",
         .r = 1.5,
         .setup = kHostile,
         .symbol = "E<S>",
         .tags = {"FOMO"},
         .discipline = 95,
         .fit = "good",
         .accountId = "acct_prop"},
        {.pnl = 200,
         .at = "2025-02-20T15:00:00.000Z",
         .r = 1,
         .setup = "Breakout",
         .symbol = "GC",
         .fit = "no_playbook",
         .accountId = "acct_prop"},
        {.pnl = 75, .at = "2025-03-04T15:00:00.000Z", .accountId = "acct_main"},
    });
    // The journal holds pointers to const trades, so a change means copying the trade, editing the
    // copy and putting a new pointer in its place.
    auto withFees = *j.trades[1];
    withFees.fees = 4.5;
    j.trades[1] = std::make_shared<const Trade>(withFees);
    auto manual = *j.trades[3];
    // Marks a trade that lists no violations of its own, so the fixture has both a listed and a
    // manually set one.
    manual.manualViolation = true;
    j.trades[3] = std::make_shared<const Trade>(manual);
    // Appended last, so the positions used above stay valid. It gives the active account a trade
    // without a result.
    auto open = *test::openTrade("2025-03-06T14:00:00.000Z");
    open.accountId = "acct_prop";
    j.trades.push_back(std::make_shared<const Trade>(open));

    auto loss = test::review("acct_prop", "2025-03-04T16:00:00.000Z", "Large loss", true);
    // The opening tag and word are what the markup test searches for in raw form.
    loss.whatHappened = "<b>Moved</b> my stop & \"hoped\"";
    j.disciplineReviews = std::vector<DisciplineReview>{
        loss,
        test::review("acct_prop", "2025-02-21T16:00:00.000Z", "Rule break"),
        test::review("acct_main", "2025-03-05T16:00:00.000Z", "Main review"),
    };
    // Keeps the default status, which counts as active; the second playbook is set to retired.
    Playbook breakout;
    breakout.name = "Breakout";
    Playbook old;
    old.name = "Old";
    old.status = "retired";
    j.playbooks = std::vector<Playbook>{breakout, old};
    return j;
}

// The export time and the program's version are the only parts that change between runs.
std::string normalised(const std::string& html)
{
    // Matches up to the next tag or middle dot, which swallows the space before the separator; the
    // replacement ends in a space to put it back.
    std::string out = std::regex_replace(html, std::regex("Exported [^<·]*"), "Exported {time} ");
    return std::regex_replace(out, std::regex("Quellmark [0-9]+\\.[0-9]+\\.[0-9]+"), "Quellmark {version}");
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps line endings as they are, so the comparison is exact. A file that cannot
    // be opened yields an empty string, and a missing golden file therefore shows up as a
    // mismatch.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name serves as the test's name and as the stem of the golden file, so it has to be valid in
// both; underscores are used for that reason, not hyphens.
struct GoldenCase {
    const char* name;
    ReportRequest request;
    const char* fileName;
};

class Golden : public ::testing::TestWithParam<GoldenCase>
{
};

// On a mismatch the actual document is written to the build folder for inspection; copy it over
// the golden file only when the change is meant.
TEST_P(Golden, MatchesTheGoldenFile)
{
    // Must be in force before the report is built, or local dates in the document would follow the
    // machine's zone.
    ScopedTz tz("America/New_York");
    const auto& c = GetParam();
    const ReportFile file = buildReport(fixtureJournal(), c.request, kNow);
    EXPECT_EQ(file.fileName, c.fileName);

    const auto golden = std::filesystem::path(QM_TEST_DATA_DIR) / "reports" / (std::string(c.name) + ".html");
    const std::string actual = normalised(file.html);
    // Comparing by hand keeps two whole documents out of the failure message, which gives the
    // paths instead.
    if (actual != readFile(golden)) {
        const auto dir = std::filesystem::path(QM_TEST_BUILD_DIR) / "reports-actual";
        // Opening an output stream does not create folders, so the folder has to exist before the
        // write.
        std::filesystem::create_directories(dir);
        std::ofstream(dir / (std::string(c.name) + ".html"), std::ios::binary) << actual;
        ADD_FAILURE() << "report differs from " << golden << "; actual output written to "
                      << (dir / (std::string(c.name) + ".html"));
    }
}

// In the account file name, runs of other characters become one hyphen. The closing bracket of the
// name turns into a hyphen too, and the separator before the date follows it, hence the double
// hyphen.
INSTANTIATE_TEST_SUITE_P(Reports, Golden,
                         ::testing::Values(GoldenCase{"period_review",
                                                      {.kind = ReportKind::PeriodReview,
                                                       .period = PeriodKind::Month,
                                                       .anchor = parseCalendarDate("2025-03-12")},
                                                      "quellmark-monthly-review-2025-03-12-18-30-05.html"},
                                           GoldenCase{
                                               "account_report",
                                               {.kind = ReportKind::AccountReport, .accountId = "acct_prop"},
                                               "quellmark-account-Prop-1-reset--2025-03-12-18-30-05.html"},
                                           GoldenCase{"prop_summary",
                                                      {.kind = ReportKind::PropSummary},
                                                      "quellmark-prop-summary-2025-03-12-18-30-05.html"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The order matters: the empty-journal test pairs these requests by index with its expected texts,
// so a new entry here needs a row there.
const std::vector<ReportRequest> kAllKinds = {
    {.kind = ReportKind::PeriodReview, .period = PeriodKind::Year},
    {.kind = ReportKind::PeriodReview, .period = PeriodKind::Month, .scope = ReviewScope::All},
    {.kind = ReportKind::AccountReport},
    {.kind = ReportKind::PropSummary},
};

TEST(Reports, JournalTextNeverBecomesMarkup)
{
    ScopedTz tz("UTC");
    Journal j = fixtureJournal();
    // Renames the account in the active copy and in the list, so the hostile name reaches a report
    // whichever of the two it reads.
    auto account = j.account;
    account.name = kHostile;
    j.account = account;
    j.accounts[1] = account;
    for (const auto& request : kAllKinds) {
        const std::string html = buildReport(j, request, kNow).html;
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_EQ(html.find("<b>Moved"), std::string::npos);
        // Guards against passing by omission: the text has to be present in escaped form, not
        // merely dropped.
        EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Co"), std::string::npos);
    }
}

TEST(Reports, EmptyJournalGivesCompleteReports)
{
    ScopedTz tz("UTC");
    const Journal empty;
    // One row per entry of kAllKinds, in the same order. An empty journal still names a default
    // account and prints sentences or zeros in place of figures.
    const std::vector<std::vector<std::string>> expected = {
        {"No closed trades.", "No rule violations flagged on logged trades.", "0 of 0 closed trades",
         "0 active playbooks defined.", "No discipline reviews recorded in this range.",
         "Main Trading Account"},
        {"All accounts", "No closed trades."},
        {"Trades from No closed trades", "Open trades at export</td><td>0"},
        {"No entered-limit events from logged trades.", "No closed trades yet.", "Not set"},
    };
    for (std::size_t i = 0; i < kAllKinds.size(); ++i) {
        const std::string html = buildReport(empty, kAllKinds[i], kNow).html;
        // A reverse search limited to position 0 tests for a prefix, so nothing may come before
        // the doctype.
        EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_NE(html.find("</html>"), std::string::npos);
        EXPECT_NE(html.find("@media print { body { margin: 12mm; } }"), std::string::npos);
        EXPECT_EQ(html.find("http"), std::string::npos); // nothing fetched
        for (const auto& text : expected[i]) {
            EXPECT_NE(html.find(text), std::string::npos) << i << ": " << text;
        }
    }
}

TEST(Reports, EventSectionsOnlyForPropAccounts)
{
    ScopedTz tz("UTC");
    const Journal j = fixtureJournal();
    const auto main = buildReport(j, {.kind = ReportKind::PeriodReview, .accountId = "acct_main"}, kNow).html;
    EXPECT_EQ(main.find("Entered-Limit Events"), std::string::npos);
    EXPECT_NE(main.find("<div class=\"sub\">Main · "), std::string::npos);

    // A prop account whose trades crossed nothing still shows the section.
    AccountReportInput quiet;
    quiet.account = j.account;
    // An empty list set explicitly is enough for the section to appear, with its sentence in place
    // of a table.
    quiet.events = std::vector<PropRuleEvent>{};
    const auto html = accountReport(quiet, kNow);
    EXPECT_NE(html.find("<h2>Entered-Limit Events</h2>"), std::string::npos);
    EXPECT_NE(html.find("No entered-limit events from logged trades."), std::string::npos);
}

TEST(ReportSections, PlaybookClauseAndReviewCells)
{
    ScopedTz tz("UTC");
    // Twelve trades with no fit recorded are counted as logged before playbooks. That clause is
    // left out when the count is zero, as the rated case below shows, where the noun also turns
    // singular.
    std::vector<test::TradeShape> unrated(12, test::TradeShape{.pnl = 1});
    const auto before = buildReportSections(test::makeAll(unrated), {}, {});
    EXPECT_EQ(before.playbookHtml,
              "<p>0 active playbooks defined. Setup fit at logging time (against your own "
              "playbook rules): 0 matched, 0 needed review, 0 had no playbook, 12 logged "
              "before playbooks.</p>\n");
    Playbook one;
    const auto rated =
        buildReportSections(test::makeAll({{.pnl = 1, .fit = "good"}}), {}, std::vector<Playbook>{one});
    EXPECT_EQ(rated.playbookHtml, "<p>1 active playbook defined. Setup fit at logging time (against your own "
                                  "playbook rules): 1 matched, 0 needed review, 0 had no playbook.</p>\n");

    auto longReview = test::review("acct", "2025-01-06T15:00:00.000Z", "Loss");
    // 250 characters are cut to 199 plus an ellipsis, 200 in all, so the cell shows that text was
    // left out.
    longReview.whatHappened = std::string(250, 'w');
    const auto notes = buildReportSections(TradeList{}, std::vector<DisciplineReview>{longReview}, {});
    EXPECT_NE(notes.reviewsHtml.find("<td>" + std::string(199, 'w') + "…</td>"), std::string::npos);
    EXPECT_NE(notes.reviewsHtml.find("<td>-</td></tr>"), std::string::npos); // never answered
    // Month and day appear without leading zeros, month first.
    EXPECT_NE(notes.reviewsHtml.find("<td>1/6/2025</td>"), std::string::npos);
}

TEST(Reports, DollarsWhateverTheCurrency)
{
    ScopedTz tz("UTC");
    AccountReportInput in;
    in.account = test::account("acct_usdt", "Stable");
    in.account.currency = "USDT";
    in.account.startingBalance = 10000;
    // A single losing trade is both the worst trade and the whole net P&L, so one figure is
    // checked in two boxes. The minus sign goes before the dollar sign.
    in.closedTrades = test::makeAll({{.pnl = -1234.5, .symbol = "BTC"}});
    const auto html = accountReport(in, kNow);
    EXPECT_NE(html.find("<b class=\"neg\">BTC -$1,234.50</b><span>Worst trade</span>"), std::string::npos);
    EXPECT_NE(html.find("<b class=\"neg\">-$1,234.50</b><span>Net P&amp;L</span>"), std::string::npos);
    EXPECT_NE(html.find("<td>Starting balance</td><td>$10,000.00</td>"), std::string::npos);
    EXPECT_EQ(html.find("USDT"), std::string::npos);
}

TEST(ReportExport, NamesAndToasts)
{
    EXPECT_EQ(accountReportFileName("My Prop #1 (reset)", kNow),
              "quellmark-account-My-Prop-1-reset--2025-03-12-18-30-05.html");
    // An empty name falls back to the word account, so the file name never has a gap in it.
    EXPECT_EQ(accountReportFileName("", kNow), "quellmark-account-account-2025-03-12-18-30-05.html");
    EXPECT_EQ(periodReviewFileName(PeriodKind::Year, kNow),
              "quellmark-yearly-review-2025-03-12-18-30-05.html");
    // The message trims the name first; one made of blanks counts as empty and gets the same
    // fallback word.
    EXPECT_EQ(accountReportToast("  Main "), "Account report exported for Main.");
    EXPECT_EQ(accountReportToast(" "), "Account report exported for account.");
    EXPECT_EQ(periodReviewToast(PeriodKind::Week), "Weekly review exported as HTML.");
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Counts matches that do not overlap, so "aa" occurs twice in "aaaa". The text searched for must
// not be empty, because the search advances by its length.
std::size_t countOf(const std::string& text, std::string_view what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// On paper every stat box becomes a bordered cell, four to a row, with its value, tone and label;
// nothing of the journal's text turns into markup on the way.
TEST(ReportsOnPaper, StatBoxesBecomeTableCellsFourToARow)
{
    ScopedTz tz("UTC");
    Journal j = fixtureJournal();
    auto account = j.account;
    account.name = kHostile;
    j.account = account;
    j.accounts[1] = account;
    for (const auto& request : kAllKinds) {
        const std::string html = buildReport(j, request, kNow).html;
        const std::string paper = paperReportHtml(html);
        EXPECT_EQ(paper.find("display: flex"), std::string::npos);
        // The attribute is left open here, so the check covers both the single boxes and the rows
        // around them.
        EXPECT_EQ(paper.find("<div class=\"stat"), std::string::npos);
        // The closing quote keeps the stats tables and any differently classed cells out of the
        // count, so boxes and cells must match one to one.
        EXPECT_EQ(countOf(paper, "<td class=\"stat\""), countOf(html, "<div class=\"stat\">"));
        EXPECT_EQ(countOf(paper, "<table class=\"stats\""), countOf(html, "<div class=\"stats\">"));
        EXPECT_EQ(countOf(paper, "class=\"value pos\""), countOf(html, "<b class=\"pos\">"));
        EXPECT_EQ(countOf(paper, "class=\"value neg\""), countOf(html, "<b class=\"neg\">"));
        // Every box has one label, so labels are counted against boxes.
        EXPECT_EQ(countOf(paper, "<span class=\"label\">"), countOf(html, "<div class=\"stat\">"));
        // Every stats row holds four cells (boxes, then empty gaps).
        for (std::size_t at = paper.find("<table class=\"stats\""); at != std::string::npos;
             at = paper.find("<table class=\"stats\"", at + 1)) {
            // Cuts out one table up to its closing tag, so the cells of later tables do not enter
            // its count.
            const std::size_t end = paper.find("</table>", at);
            const std::string table = paper.substr(at, end - at);
            // Six boxes, for example, need two rows and so eight cells, two of them empty.
            EXPECT_EQ(countOf(table, "<td") , 4 * countOf(table, "<tr>")) << table;
        }
        EXPECT_NE(paper.find("<span class=\"label\">Net P&amp;L</span>"), std::string::npos);
        EXPECT_EQ(paper.find("<script"), std::string::npos);
        EXPECT_NE(paper.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Co"), std::string::npos);
        EXPECT_NE(paper.find("<hr>\n<p class=\"disclaimer\">"), std::string::npos);
        // The plain data tables are converted as well, each gaining a full width; the stats tables
        // carry a class and are not counted here.
        EXPECT_EQ(countOf(paper, "<table width=\"100%\""), countOf(html, "<table>\n"));
    }
}

TEST(ReportsOnPaper, NamesAndSizes)
{
    // The .html ending is replaced; a name without one just gets .pdf added.
    EXPECT_EQ(pdfFileName("quellmark-monthly-review-2025-01-06-14-30-05.html"),
              "quellmark-monthly-review-2025-01-06-14-30-05.pdf");
    EXPECT_EQ(pdfFileName("report"), "report.pdf");
    // Starts as A4 so that the first parse has to change it, and the second has to change it back.
    // Lower-case input is accepted for letter.
    PaperSize size = PaperSize::A4;
    EXPECT_TRUE(parsePaperSize("letter", size));
    EXPECT_EQ(size, PaperSize::Letter);
    EXPECT_TRUE(parsePaperSize("A4", size));
    EXPECT_EQ(size, PaperSize::A4);
    // An unknown size is reported through the return value.
    EXPECT_FALSE(parsePaperSize("A5", size));
}

} // namespace
} // namespace qm
