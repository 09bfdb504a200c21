// report --pdf: every report of the fixture journal as PDF pages, A4 and Letter, checked with
// poppler's pdfinfo and pdftotext (page count, page size, the 12 mm margins, the report's own
// texts). Skipped where the PDF helper was not built (a build without the window) or poppler is
// missing.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <regex>
#include <utility>

namespace qm::clitest {
namespace {

const std::string kNow = "2026-03-10T18:00:00Z";

bool havePoppler()
{
    // command -v succeeds only if the shell finds the tool, and && asks for both, so one missing
    // tool is enough to skip. The output is discarded to keep the test log readable.
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

// A poppler tool's output for the file.
std::string popplerOut(const std::string& tool, const std::filesystem::path& pdf,
                       const std::filesystem::path& scratch, const std::string& options = {})
{
    // The file is named after the tool, so a second call of the same tool overwrites the first
    // result; the text is therefore returned as a string and not as a path.
    const std::filesystem::path out = scratch / (tool + ".txt");
    // pdftotext takes the output file as an argument, while pdfinfo prints and has to be
    // redirected. options is joined straight to the tool's name, so it must start with a space, as
    // in " -bbox".
    const std::string command = tool + options + " '" + pdf.string() + "' " +
                                (tool == "pdftotext" ? "'" + out.string() + "'" : "> '" + out.string() + "'");
    if (std::system(command.c_str()) != 0) {
        // An empty result stands for a failed tool. It holds no page count and no words, so the
        // caller's checks fail on it.
        return {};
    }
    return readFile(out);
}

// The journal fixture in the data folder with two trades pointing at screenshots, and a
// screenshots folder beside it holding one of them and a file no trade references.
std::filesystem::path journalWithScreenshots(const CliRunner& cli)
{
    std::string journal = readFile(fixture("journal_bare.json"));
    for (const auto& [id, file] : {std::pair<std::string, std::string>{"trade_t1", "trade_t1.png"},
                                   std::pair<std::string, std::string>{"trade_t2", "gone.png"}}) {
        // The key has to match the fixture's text to the space. The new field goes in right after
        // the id's comma and brings its own comma, so the object stays valid JSON.
        const std::string key = "\"id\": \"" + id + "\",";
        const std::size_t at = journal.find(key);
        EXPECT_NE(at, std::string::npos) << key;
        journal.insert(at + key.size(), " \"screenshotFile\": \"" + file + "\",");
    }
    const std::filesystem::path folder = cli.dataFolder();
    writeFile(folder / "journal.json", journal);
    std::filesystem::create_directories(folder / "screenshots");
    // The figures expected below rest on names and sizes: 2,048 + 1,024 = 3,072 bytes is the 3 KB
    // of the reports, so the file no trade uses is part of the sum.
    writeFile(folder / "screenshots" / "trade_t1.png", std::string(2048, 'x'));
    writeFile(folder / "screenshots" / "stray.png", std::string(1024, 'y'));
    return folder / "journal.json";
}

// The extent of the words on the pages, in points, as pdftotext -bbox gives it.
struct TextExtent {
    double pageWidth = 0;
    double pageHeight = 0;
    // left and top start at the largest double and right and bottom at 0, so the first word
    // replaces them. If no word is found, left stays huge and the margin check fails instead of
    // passing on an empty page.
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    double right = 0;
    double bottom = 0;
};

TextExtent textExtent(const std::string& bbox)
{
    TextExtent e;
    std::smatch m;
    // Only the first page's size is read, so the pages are taken to be of one size. The words of
    // the whole output follow below with coordinates relative to their own page, so the extent
    // covers the pages laid over each other, and one stray word on a later page is enough to widen
    // it.
    if (std::regex_search(bbox, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""))) {
        e.pageWidth = std::stod(m[1]);
        e.pageHeight = std::stod(m[2]);
    }
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
        e.left = std::min(e.left, std::stod((*it)[1]));
        e.top = std::min(e.top, std::stod((*it)[2]));
        e.right = std::max(e.right, std::stod((*it)[3]));
        e.bottom = std::max(e.bottom, std::stod((*it)[4]));
    }
    return e;
}

struct PdfCase {
    std::string name;
    std::vector<std::string> args;
    std::string paper;
    std::string fileName;
    int pages;
    std::vector<std::string> texts; // on the pages, as pdftotext reads them
    bool screenshots = false;       // the journal in the data folder with its screenshots folder
};

class PdfReports : public ::testing::TestWithParam<PdfCase>
{
};

TEST_P(PdfReports, WritesPagesOfTheChosenSizeWithTheReportsTexts)
{
#ifndef QM_PDF_HELPER
    GTEST_SKIP() << "built without the PDF helper";
#endif
    if (!havePoppler()) {
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed";
    }
    const PdfCase& c = GetParam();
    CliRunner cli;
    const std::filesystem::path folder = cli.scratch() / "reports";
    std::filesystem::create_directories(folder);
    // The health cases need a screenshots folder beside the journal, so they run on a prepared
    // copy in the data folder; the others read the fixture directly.
    const std::string journal = c.screenshots ? journalWithScreenshots(cli).string() : fixture("journal_bare.json");
    std::vector<std::string> args{"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& extra : {std::string("--pdf"), std::string("--paper"), c.paper,
                                     std::string("--journal"), journal,
                                     std::string("--now"), kNow, std::string("--output"), folder.string()}) {
        args.push_back(extra);
    }
    const RunResult r = cli.run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::filesystem::path written = folder / c.fileName;
    EXPECT_EQ(r.out, "wrote " + written.string() + "\n");
    // Standard error must stay empty too, so a warning from making the PDF fails the case even
    // when the file is written.
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(readFile(written).rfind("%PDF-", 0), 0U);

    const std::string info = popplerOut("pdfinfo", written, cli.scratch());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), c.pages) << info;
    EXPECT_NE(info.find(c.paper == "A4" ? "(A4)" : "(letter)"), std::string::npos) << info;

    // No text in the 12 mm (34.02 pt) margins, and the title starts at the left one (word boxes
    // may reach a fraction of a point past the last glyph's ink).
    const TextExtent extent = textExtent(popplerOut("pdftotext", written, cli.scratch(), " -bbox"));
    constexpr double kMargin = 12.0 / 25.4 * 72.0;
    // The left edge is checked from both sides, since text that starts too far in is wrong as
    // well; the other edges are only limits. On A4, 595.28 pt wide, words may reach 595.28 - 34.02
    // + 1 = 562.26 pt.
    EXPECT_NEAR(extent.left, kMargin, 1.0);
    EXPECT_GE(extent.top, kMargin - 1.0);
    EXPECT_LE(extent.right, extent.pageWidth - kMargin + 1.0);
    EXPECT_LE(extent.bottom, extent.pageHeight - kMargin + 1.0);

    // The pages are typeset with the font's ligatures; pdftotext gives them back as one character.
    std::string text = popplerOut("pdftotext", written, cli.scratch());
    for (const auto& [ligature, letters] : {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"},
                                            std::pair<std::string, std::string>{"\xEF\xAC\x82", "fl"}}) {
        // Each replacement puts two letters where three bytes stood, and the search goes on from
        // the same position; the letters hold no ligature, so the loop ends. Without this step
        // "prop firm" in the expected texts would not be found where the page has the fi ligature.
        for (std::size_t at = text.find(ligature); at != std::string::npos; at = text.find(ligature, at)) {
            text.replace(at, ligature.size(), letters);
        }
    }
    for (const std::string& expected : c.texts) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// The paper size is not part of the file name, so the A4 and Letter cases of a report expect the
// same one. The page counts are exact, so a layout change that pushes text onto another page shows
// up. Only the health cases set the last field, which is false by default.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PdfReports,
    ::testing::Values(PdfCase{"PeriodA4",
                              {"period", "--period", "monthly", "--at", "2026-03-05"},
                              "A4",
                              "quellmark-monthly-review-2026-03-10-18-00-00.pdf",
                              1,
                              {"Monthly Review - March 2026", "RESULTS (LOGGED TRADES)", "$140.00", "NET P&L",
                               "SETUP BREAKDOWN", "Records export - not tax advice."}},
                      PdfCase{"PeriodLetter",
                              {"period", "--period", "monthly", "--at", "2026-03-05"},
                              "Letter",
                              "quellmark-monthly-review-2026-03-10-18-00-00.pdf",
                              1,
                              {"Monthly Review - March 2026", "$140.00"}},
                      PdfCase{"AccountA4",
                              {"account", "--account", "acct_prop"},
                              "A4",
                              "quellmark-account-Apex-50K-2026-03-10-18-00-00.pdf",
                              2,
                              {"Account Report - Apex 50K", "-$1,050.00", "ENTERED-LIMIT EVENTS",
                               "Open trades at export"}},
                      PdfCase{"AccountLetter",
                              {"account", "--account", "acct_prop"},
                              "Letter",
                              "quellmark-account-Apex-50K-2026-03-10-18-00-00.pdf",
                              2,
                              {"Account Report - Apex 50K", "-$1,050.00", "DISCIPLINE REVIEW NOTES"}},
                      PdfCase{"PropA4",
                              {"prop", "--account", "acct_prop"},
                              "A4",
                              "quellmark-prop-summary-2026-03-10-18-00-00.pdf",
                              1,
                              {"Prop Account Summary - Apex 50K", "SETUP BREAKDOWN", "News trading"}},
                      PdfCase{"PropLetter",
                              {"prop", "--account", "acct_prop"},
                              "Letter",
                              "quellmark-prop-summary-2026-03-10-18-00-00.pdf",
                              1,
                              {"Prop Account Summary - Apex 50K", "-$1,050.00", "ENTERED RULES",
                               "Consistency rule", "Always confirm status with your prop firm."}},
                      PdfCase{"HealthA4",
                              {"health"},
                              "A4",
                              "quellmark-screenshot-health-2026-03-10-18-00-00.pdf",
                              1,
                              {"Quellmark Screenshot Health Report", "SCREENSHOT FILES",
                               "Referenced files not found", "Estimated screenshots folder size", "3 KB",
                               "No trade records or files were changed."},
                              true},
                      PdfCase{"HealthLetter",
                              {"health"},
                              "Letter",
                              "quellmark-screenshot-health-2026-03-10-18-00-00.pdf",
                              1,
                              {"Quellmark Screenshot Health Report", "Unused files in screenshots folder",
                               "Local files, local backups"},
                              true}),
    [](const auto& info) { return info.param.name; });

// The health check reads the screenshots folder beside the journal, and only reads it.
TEST(HealthReport, CountsTheScreenshotsBesideTheJournal)
{
    CliRunner cli;
    const std::filesystem::path journal = journalWithScreenshots(cli);
    const RunResult r = cli.run({"report", "health", "--journal", journal.string(), "--now", kNow});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two trades refer to files: trade_t1.png exists and gone.png does not, which gives 2
    // references, 1 found and 1 not found; stray.png is the 1 unused file.
    for (const std::string& row : {std::string("<td>Trades with screenshot references</td><td>2</td>"),
                                   std::string("<td>Unique referenced files</td><td>2</td>"),
                                   std::string("<td>Referenced files found in screenshots folder</td><td>1</td>"),
                                   std::string("<td>Referenced files not found</td><td class=\"neg\">1</td>"),
                                   std::string("<td>Unused files in screenshots folder</td><td>1</td>"),
                                   std::string("<td>Estimated screenshots folder size</td><td>3 KB</td>")}) {
        EXPECT_NE(r.out.find(row), std::string::npos) << row << "\n" << r.out;
    }
    EXPECT_NE(r.out.find("<h1>Quellmark Screenshot Health Report</h1>"), std::string::npos);
    // 18:00Z has to appear as 6:00:00 PM, so no shift to another time zone is expected. The search
    // stops after App, which leaves open what follows it.
    EXPECT_NE(r.out.find("Generated: 3/10/2026, 6:00:00 PM · App "), std::string::npos) << r.out;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(journal.parent_path() / "screenshots")) {
        ++files;
    }
    // The helper put two files in the folder; still two means that the report neither added nor
    // deleted one.
    EXPECT_EQ(files, 2U);
}

TEST(PdfReport, GoesToStandardOutputWithoutAnOutput)
{
#ifndef QM_PDF_HELPER
    GTEST_SKIP() << "built without the PDF helper";
#endif
    CliRunner cli;
    const RunResult r =
        cli.run({"report", "account", "--pdf", "--journal", fixture("journal_bare.json"), "--now", kNow});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The opening mark and the end-of-file mark show that the PDF came through standard output
    // from start to end. Poppler is not used, so this test runs without it.
    EXPECT_EQ(r.out.rfind("%PDF-", 0), 0U);
    EXPECT_NE(r.out.find("%%EOF"), std::string::npos);
}

TEST(PdfReport, UnknownPaperIsAUsageError)
{
    // There is no skip for the PDF helper here: an unknown paper has to be refused with 2 in a
    // build without it as well.
    CliRunner cli;
    const RunResult r =
        cli.run({"report", "account", "--pdf", "--paper", "A5", "--journal", fixture("journal_bare.json")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--paper"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace qm::clitest
