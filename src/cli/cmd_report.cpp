// report: the printable HTML reports of the application (period review, account report, prop
// account summary, screenshot health), written to a file or to standard output.

#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/pdf_helper.h"

#include "engine/periods.h"
#include "engine/report_export.h"
#include "engine/report_paper.h"
#include "engine/review_scope.h"
#include "model/journal_ops.h"
#include "store/data_folder.h"
#include "store/file_access.h"
#include "store/screenshot_store.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace qm::cli {
namespace {

// Holds the command-line words as typed until runReport reads them. An empty string means the
// option was not given: output then stands for standard output, at for no anchor date and account
// for the active account. The defaults must stay among the words that the checks in
// addReportCommand admit.
struct ReportFlags {
    std::string kind;
    std::string output;
    std::string period = "weekly";
    std::string at;
    std::string account;
    std::string scope = "active";
    bool pdf = false;
    std::string paper = "A4";
};

// Week is the fallback, so "weekly" is not tested for. A new word added to the option's check also
// needs a branch here, or it would give a weekly report without any error.
PeriodKind periodKindOf(const std::string& word)
{
    if (word == "monthly") {
        return PeriodKind::Month;
    }
    if (word == "yearly") {
        return PeriodKind::Year;
    }
    return PeriodKind::Week;
}

// The screenshots folder beside the journal file (the data folder's for the default journal); only
// read, never written.
ScreenshotHealth checkHealthBeside(const LoadedJournal& loaded)
{
    namespace fs = std::filesystem;
    fs::path folder;
    // A path that is empty or "-" gives no file to look beside, so the data folder is used. If
    // that folder cannot be determined either, folder stays an empty path.
    if (!loaded.path.empty() && loaded.path != "-") {
        folder = resolvedPath(loaded.path).parent_path();
    } else if (Expected<fs::path> data = dataFolderPath()) {
        folder = *data;
    }
    // The store takes the storage status as a callback; this one answers Active at every call.
    ScreenshotStore screenshots(std::make_shared<LocalFileAccess>(folder),
                                [] { return StorageStatus::Active; });
    // The total becomes unknown for good once one size is missing: sizes 100, unknown, 50 give
    // 100, then no value, then still no value. A folder without images gives 0, which is distinct
    // from unknown.
    std::optional<std::uint64_t> bytes = 0;
    for (const std::string& name : screenshots.listImageFiles()) {
        const std::optional<std::uint64_t> size = screenshots.imageSize(name);
        bytes = bytes && size ? std::optional<std::uint64_t>(*bytes + *size) : std::nullopt;
    }
    return checkScreenshotHealth(loaded.journal, screenshots, bytes);
}

// Writes the report (HTML or PDF) to standard output or to the target.
int writeReport(const LoadedJournal& loaded, const ReportFlags& f, const std::string& fileName,
                const std::string& html)
{
    PaperSize paper = PaperSize::A4;
    parsePaperSize(f.paper, paper); // the option's check admits only the two sizes
    // An absent --output and "-" mean the same. No target path is formed for them, so the
    // comparison with the journal's path is skipped too.
    const bool toStandardOutput = f.output.empty() || f.output == "-";
    // Checked before the PDF is drawn, so that a refused target costs nothing.
    const std::filesystem::path target =
        toStandardOutput ? std::filesystem::path() : outputTarget(f.output, f.pdf ? pdfFileName(fileName) : fileName);
    // When --output named a folder, target already includes the report's file name, so final files
    // are compared, not folders. A journal path that is empty or "-" names no file that could be
    // overwritten.
    if (!toStandardOutput && !loaded.path.empty() && loaded.path != "-" && target == resolvedPath(loaded.path)) {
        throw Failure("refusing to write the report over the journal it was made from: " + target.string());
    }
    // The string carries either HTML text or the bytes of the PDF. The paper size matters only for
    // the PDF.
    const std::string content = f.pdf ? renderPdfWithHelper(html, paper) : html;
    if (toStandardOutput) {
        writeOut(content);
        return 0;
    }
    if (writeFileAtomically(target, content)) {
        writeOut("wrote " + target.string() + "\n");
    } else {
        std::cerr << "wrote " << target.string() << "\n"; // standard output may be where the report went
    }
    return 0;
}

// Of the flags, this report uses just output, pdf and paper, through writeReport; --period, --at,
// --account and --scope have no effect on it.
int runHealthReport(const Session& session, const ReportFlags& f)
{
    session.applyZone();
    const Instant now = session.now();
    const LoadedJournal& loaded = session.loadJournal();
    const ScreenshotHealth health = checkHealthBeside(loaded);
    std::string fileName = screenshotHealthReportPdfFileName(now);
    // Swaps the last four characters, the ".pdf" ending, for ".html", so "x.pdf" becomes "x.html".
    // writeReport expects the HTML name and derives the PDF name itself when --pdf is set. The
    // name must have at least four characters, or the unsigned subtraction wraps and replace
    // throws.
    fileName.replace(fileName.size() - 4, 4, ".html");
    return writeReport(loaded, f, fileName, screenshotHealthReportHtml(health, now));
}

int runReport(const Session& session, const ReportFlags& f)
{
    // Must come before parseReportKind, whose result is dereferenced without a test: "health"
    // passes the option's check but is not one of the three kinds meant there.
    if (f.kind == "health") {
        return runHealthReport(session, f);
    }
    session.applyZone();
    ReportRequest request;
    request.kind = *parseReportKind(f.kind); // the option's check admits only the three kinds
    request.period = periodKindOf(f.period);
    request.scope = f.scope == "all" ? ReviewScope::All : ReviewScope::Active;
    // Without --at the anchor stays unset. A malformed date is a usage error and is reported
    // before the journal is loaded.
    if (!f.at.empty()) {
        request.anchor = parseCalendarDate(f.at);
        if (!request.anchor) {
            throw UsageError("--at: \"" + f.at + "\" is not a date yyyy-MM-dd");
        }
    }

    const Instant now = session.now();
    const LoadedJournal& loaded = session.loadJournal();
    const Journal& journal = loaded.journal;

    // The application falls back to the active account for an unknown id; a script that names an
    // account must not silently get another one's report.
    const std::string accountId = f.account.empty() ? activeAccountId(journal) : f.account;
    const Account* account = findAccount(journal, accountId);
    // A missing account is an error here only if the user named it. When the active account's id
    // finds nothing, the period and account reports still go ahead with that id.
    if (!f.account.empty() && account == nullptr) {
        throw Failure("no account has the id \"" + f.account + "\"");
    }
    // The null test comes first because the account type is read through the pointer. This way a
    // missing active account is refused here too, instead of being dereferenced.
    if (request.kind == ReportKind::PropSummary &&
        (account == nullptr || !isPropAccount(account->accountType))) {
        throw Failure("the prop account summary is for a prop challenge or funded account; \"" +
                      accountDisplayName(journal, accountId) + "\" is neither");
    }
    request.accountId = accountId;

    const ReportFile file = buildReport(journal, request, now);
    return writeReport(loaded, f, file.fileName, file.html);
}

} // namespace

void addReportCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("report", "Write a printable HTML report");
    // The options write into this object during parsing, after this function has returned, so it
    // cannot be a local variable. The callback's copy of the shared pointer keeps it alive, and
    // the stored action takes a further copy.
    auto flags = std::make_shared<ReportFlags>();
    sub->add_option("kind", flags->kind,
                    "period: the period review; account: one account's whole history; prop: the prop "
                    "account summary; health: the screenshot health check of the screenshots folder beside "
                    "the journal")
        ->required()
        ->check(CLI::IsMember({"period", "account", "prop", "health"}));
    sub->add_option("--output,-o", flags->output,
                    "File to write, or an existing folder to write the report's own file name into; "
                    "standard output when absent")
        ->option_text("PATH");
    sub->add_option("--period", flags->period, "The period of a period review")
        ->check(CLI::IsMember({"weekly", "monthly", "yearly"}))
        ->capture_default_str();
    sub->add_option("--at", flags->at, "A local date yyyy-MM-dd inside the period; default today")
        ->option_text("DATE");
    sub->add_option("--account", flags->account, "The account's id; default the active account")
        ->option_text("ID");
    sub->add_option("--scope", flags->scope,
                    "Period review: active reads the account's trades; all reads every account's")
        ->check(CLI::IsMember({"active", "all"}))
        ->capture_default_str();
    sub->add_flag("--pdf", flags->pdf, "Write the report as a PDF (pages with 12 mm margins) instead of HTML");
    sub->add_option("--paper", flags->paper, "The PDF's page size")
        ->check(CLI::IsMember({"A4", "Letter"}, CLI::ignore_case))
        ->capture_default_str();
    addJournalOption(*sub, session);
    addZoneOption(*sub, session);
    addNowOption(*sub, session);
    sub->footer("The report is the application's own: one self-contained HTML file with its stylesheet, "
                "ready to open and print in any browser, or with --pdf the same report on A4 or Letter "
                "pages. Nothing in the journal changes.\n\n"
                "Examples:\n"
                "  quellmark-cli report period --period monthly --at 2026-03-01 -o ~/Reports/\n"
                "  quellmark-cli report account --account acct_main > account.html\n"
                "  quellmark-cli report prop --pdf --paper Letter -o ~/Reports/\n"
                "  quellmark-cli report health --pdf -o ~/Reports/");
    // Parsing only stores the action; the report is made when the session's action is called. The
    // session is captured by reference and must therefore outlive both the application object and
    // the action.
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runReport(session, *flags); }; });
}

} // namespace qm::cli
