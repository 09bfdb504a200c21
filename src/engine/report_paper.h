#pragma once
// The printable reports on paper. A report's HTML is written for a browser (flex rows of stat
// boxes, a centred page of limited width). Qt's own rich-text layout, which draws the PDF, knows
// tables but not flex boxes, so the paper form lays the same content out with what it knows: each
// row of stat boxes becomes a table of bordered cells, four to a row as a browser wraps them on
// an A4 or Letter page, and the stylesheet is the report's own less what paper has no use for
// (the page's width and margins are the page's).

#include <string>
#include <string_view>

namespace qm {

enum class PaperSize { A4, Letter };

// "A4" / "Letter" (any case); nothing for another text.
bool parsePaperSize(std::string_view text, PaperSize& out);

// Page margins of every report on paper, in millimetres.
inline constexpr double kReportPageMarginMm = 12.0;

// The report's HTML rewritten for Qt's rich-text layout. Takes the markup the report builder
// writes; other markup passes through unchanged.
std::string paperReportHtml(std::string_view reportHtml);

// The report's file name with ".pdf" in place of ".html".
std::string pdfFileName(std::string_view htmlFileName);

} // namespace qm
