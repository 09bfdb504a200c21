// report --pdf: the three reports of the fixture journal as PDF pages, A4 and Letter, checked
// with poppler's pdfinfo and pdftotext (page count, page size, the report's own texts). Skipped
// where the PDF helper was not built (a build without the window) or poppler is missing.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <utility>

namespace qm::clitest {
namespace {

const std::string kNow = "2026-03-10T18:00:00Z";

bool havePoppler()
{
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

// A poppler tool's output for the file.
std::string popplerOut(const std::string& tool, const std::filesystem::path& pdf,
                       const std::filesystem::path& scratch)
{
    const std::filesystem::path out = scratch / (tool + ".txt");
    const std::string command = tool + " '" + pdf.string() + "' " +
                                (tool == "pdftotext" ? "'" + out.string() + "'" : "> '" + out.string() + "'");
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    return readFile(out);
}

struct PdfCase {
    std::string name;
    std::vector<std::string> args;
    std::string paper;
    std::string fileName;
    int pages;
    std::vector<std::string> texts; // on the pages, as pdftotext reads them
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
    std::vector<std::string> args{"report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& extra : {std::string("--pdf"), std::string("--paper"), c.paper,
                                     std::string("--journal"), fixture("journal_bare.json"),
                                     std::string("--now"), kNow, std::string("--output"), folder.string()}) {
        args.push_back(extra);
    }
    const RunResult r = cli.run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::filesystem::path written = folder / c.fileName;
    EXPECT_EQ(r.out, "wrote " + written.string() + "\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(readFile(written).rfind("%PDF-", 0), 0U);

    const std::string info = popplerOut("pdfinfo", written, cli.scratch());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
    EXPECT_EQ(std::stoi(m[1]), c.pages) << info;
    EXPECT_NE(info.find(c.paper == "A4" ? "(A4)" : "(letter)"), std::string::npos) << info;

    // The pages are typeset with the font's ligatures; pdftotext gives them back as one character.
    std::string text = popplerOut("pdftotext", written, cli.scratch());
    for (const auto& [ligature, letters] : {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"},
                                            std::pair<std::string, std::string>{"\xEF\xAC\x82", "fl"}}) {
        for (std::size_t at = text.find(ligature); at != std::string::npos; at = text.find(ligature, at)) {
            text.replace(at, ligature.size(), letters);
        }
    }
    for (const std::string& expected : c.texts) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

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
                      PdfCase{"PropLetter",
                              {"prop", "--account", "acct_prop"},
                              "Letter",
                              "quellmark-prop-summary-2026-03-10-18-00-00.pdf",
                              1,
                              {"Prop Account Summary - Apex 50K", "-$1,050.00", "ENTERED RULES",
                               "Consistency rule", "Always confirm status with your prop firm."}}),
    [](const auto& info) { return info.param.name; });

TEST(PdfReport, GoesToStandardOutputWithoutAnOutput)
{
#ifndef QM_PDF_HELPER
    GTEST_SKIP() << "built without the PDF helper";
#endif
    CliRunner cli;
    const RunResult r =
        cli.run({"report", "account", "--pdf", "--journal", fixture("journal_bare.json"), "--now", kNow});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("%PDF-", 0), 0U);
    EXPECT_NE(r.out.find("%%EOF"), std::string::npos);
}

TEST(PdfReport, UnknownPaperIsAUsageError)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"report", "account", "--pdf", "--paper", "A5", "--journal", fixture("journal_bare.json")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--paper"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace qm::clitest
