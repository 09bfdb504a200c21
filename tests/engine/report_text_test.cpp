/*
 * Pins down the exact text the report helpers return for given inputs. Three parameterised
 * fixtures without state of their own each run one comparison over a table of cases, and a plain
 * test covers truncation. The rows for empty text, zero and NaN fix what comes back when there is
 * nothing useful to show.
 */
#include "engine/report_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qm {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

class Escaping : public ::testing::TestWithParam<TextCase>
{
};
TEST_P(Escaping, FourCharactersBecomeEntities)
{
    EXPECT_EQ(escapeHtml(GetParam().input), GetParam().expected);
}
// An ampersand is escaped even where it already starts an entity, so escaping a text twice changes
// it twice. The apostrophe stays as it is.
INSTANTIATE_TEST_SUITE_P(Reports, Escaping,
                         ::testing::Values(TextCase{"<script>alert(\"x\")</script>",
                                                    "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
                                           TextCase{"Tom's & Jerry's", "Tom's &amp; Jerry's"},
                                           TextCase{"&amp;", "&amp;amp;"}, TextCase{"", ""}));

struct MoneyCase {
    double amount;
    const char* text;
};

class ReportMoney : public ::testing::TestWithParam<MoneyCase>
{
};
TEST_P(ReportMoney, DollarsWithGroupingAndTwoDecimals)
{
    EXPECT_EQ(reportMoney(GetParam().amount), GetParam().text);
}
// The double nearest to 1.005 lies slightly below it, so plain rounding to two decimals would give
// 1.00; the row demands 1.01. Negative zero must lose its sign.
INSTANTIATE_TEST_SUITE_P(Reports, ReportMoney,
                         ::testing::Values(MoneyCase{1234.5, "$1,234.50"}, MoneyCase{-1234.5, "-$1,234.50"},
                                           MoneyCase{-50, "-$50.00"}, MoneyCase{0, "$0.00"},
                                           MoneyCase{-0.0, "$0.00"}, MoneyCase{1.005, "$1.01"},
                                           MoneyCase{1234567.891, "$1,234,567.89"}, MoneyCase{NAN, "$0.00"}));

TEST(Truncation, CutToLimitMinusOneAndAnEllipsis)
{
    const std::string long250(250, 'a');
    EXPECT_EQ(truncateText(long250, 200), std::string(199, 'a') + "…");
    // Trimming comes before the length check: 204 characters shrink to exactly 200, which fits and
    // gets no ellipsis.
    EXPECT_EQ(truncateText("  " + std::string(200, 'b') + "  ", 200), std::string(200, 'b'));
    EXPECT_EQ(truncateText("  short ", 60), "short");
    // Multi-byte characters count once and are never split.
    std::string accents;
    for (int i = 0; i < 5; ++i) {
        accents += "é";
    }
    EXPECT_EQ(truncateText(accents, 4), "ééé…");
    EXPECT_EQ(truncateText(accents, 5), accents);
}

class FileNames : public ::testing::TestWithParam<TextCase>
{
};
TEST_P(FileNames, RunsOfOtherCharactersBecomeOneHyphen)
{
    EXPECT_EQ(fileNamePart(GetParam().input), GetParam().expected);
}
// A run at either end still leaves its hyphen, and the result stops at 30 characters.
INSTANTIATE_TEST_SUITE_P(Reports, FileNames,
                         ::testing::Values(TextCase{"My Prop #1 (reset)", "My-Prop-1-reset-"},
                                           TextCase{"", "account"}, TextCase{"a_b-c", "a_b-c"},
                                           TextCase{"Konto Müller", "Konto-M-ller"},
                                           TextCase{"../../etc/passwd", "-etc-passwd"},
                                           TextCase{std::string(40, 'x'), std::string(30, 'x')}));

} // namespace
} // namespace qm
