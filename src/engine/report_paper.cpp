/*
 * Rewrites a finished browser report into markup that Qt's rich-text layout can draw, and handles
 * the paper size and PDF name that go with it. paperReportHtml walks the HTML once from front to
 * back, swapping the stylesheet and passing each row of stat boxes to statsTable, which has
 * statCell convert the single boxes. Whole-text replacements for tables, headings and the
 * disclaimer follow. All of this works by matching exact strings and not by parsing HTML, so it
 * depends on the literal tags that document(), heading(), statsRowHtml() and tableHtml() write.
 */
#include "engine/report_paper.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qm {
namespace {

// The negative side margins of table.stats offset the cell spacing of 8 that statsTable sets,
// which would otherwise also indent the outer boxes against the other tables.
constexpr std::string_view kPaperStyle =
    "body { font-family: \"Segoe UI\", Arial, \"Liberation Sans\", \"DejaVu Sans\", sans-serif; color: "
    "#17181c; "
    "font-size: 16px; }\n"
    "h1 { font-size: 22px; margin-top: 0; margin-bottom: 0; }\n"
    "p.section { font-size: 14px; font-weight: bold; text-transform: uppercase; letter-spacing: 0.08em; "
    "color: #6b6f7a; margin-top: 28px; "
    "margin-bottom: 8px; }\n"
    ".sub { color: #6b6f7a; font-size: 13px; margin-top: 4px; }\n"
    "table { border-collapse: collapse; font-size: 13px; }\n"
    "td, th { border: 1px solid #d8dade; padding: 6px 9px; text-align: left; vertical-align: top; }\n"
    "th { background-color: #f2f3f5; font-size: 11px; text-transform: uppercase; letter-spacing: 0.05em; }\n"
    "table.stats { border-collapse: separate; margin-top: 8px; margin-left: -8px; margin-right: -8px; }\n"
    "td.stat { border: 1px solid #d8dade; padding: 8px 14px; }\n"
    "td.gap { border: none; padding: 0; }\n"
    ".value { font-size: 16px; font-weight: bold; }\n"
    ".label { font-size: 11px; color: #6b6f7a; text-transform: uppercase; letter-spacing: 0.05em; }\n"
    ".pos { color: #0a7d4f; }\n"
    ".neg { color: #b3372f; }\n"
    ".muted { color: #8a8e99; }\n"
    "p.disclaimer { margin-top: 12px; font-size: 12px; color: #6b6f7a; }\n";

// Stat boxes in a row on paper: the printable width of A4 and Letter with 12 mm margins, less the
// boxes' gaps, holds four of the browser's 120-pixel-minimum boxes.
constexpr std::size_t kStatsPerRow = 4;

// These three must equal what statsRowHtml writes, line breaks included. The same closing text
// ends a box and the row, so a box must not contain a div of its own.
constexpr std::string_view kStatsOpen = "<div class=\"stats\">\n";
constexpr std::string_view kStatOpen = "<div class=\"stat\">";
constexpr std::string_view kDivClose = "</div>\n";

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text. The disclaimer's replacement contains the very
    // text being looked for, so resuming at the match would never end. An empty search text is not
    // allowed for.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// One stat box's inner markup, `<b[ class="tone"]>value</b><span>label</span>`, as a table cell.
std::string statCell(std::string_view inner)
{
    std::string tone;
    std::string value;
    std::string label;
    const std::size_t bOpen = inner.find("<b");
    const std::size_t bEnd = inner.find('>', bOpen);
    const std::size_t bClose = inner.find("</b>");
    const std::size_t spanOpen = inner.find("<span>");
    const std::size_t spanClose = inner.find("</span>");
    // A box that lacks any of the expected tags keeps its markup unchanged inside a plain cell, so
    // its content isn't lost.
    if (bOpen == std::string_view::npos || bEnd == std::string_view::npos ||
        bClose == std::string_view::npos || spanOpen == std::string_view::npos ||
        spanClose == std::string_view::npos) {
        return "<td class=\"stat\">" + std::string(inner) + "</td>";
    }
    const std::string_view attributes = inner.substr(bOpen + 2, bEnd - bOpen - 2);
    if (const std::size_t c = attributes.find("class=\""); c != std::string_view::npos) {
        // 7 is the length of class=" and the tone runs from there to the next quote: for
        // class="neg" that is neg.
        const std::size_t start = c + 7;
        tone = std::string(attributes.substr(start, attributes.find('"', start) - start));
    }
    value = std::string(inner.substr(bEnd + 1, bClose - bEnd - 1));
    label = std::string(inner.substr(spanOpen + 6, spanClose - spanOpen - 6));
    // The width of 25% is one box out of kStatsPerRow, as in the filler cell, so the three change
    // together. Value and label were cut from escaped HTML and must not be escaped again.
    std::string cell = "<td class=\"stat\" width=\"25%\"><span class=\"value";
    if (!tone.empty()) {
        cell += ' ';
        cell += tone;
    }
    cell += "\">" + value + "</span><br><span class=\"label\">" + label + "</span></td>";
    return cell;
}

// A row of stat boxes starting at `at` (its opening tag) as a table; `end` is set past it.
std::string statsTable(std::string_view html, std::size_t at, std::size_t& end)
{
    std::vector<std::string> cells;
    std::size_t pos = at + kStatsOpen.size();
    while (html.substr(pos, kStatOpen.size()) == kStatOpen) {
        const std::size_t close = html.find(kDivClose, pos);
        if (close == std::string_view::npos) {
            break;
        }
        cells.push_back(statCell(html.substr(pos + kStatOpen.size(), close - pos - kStatOpen.size())));
        pos = close + kDivClose.size();
    }
    // Takes in the row's own closing tag, so that the caller, which resumes at `end`, doesn't copy
    // a stray one after the table.
    if (html.substr(pos, kDivClose.size()) == kDivClose) {
        pos += kDivClose.size();
    }
    end = pos;
    std::string out = "<table class=\"stats\" width=\"100%\" cellspacing=\"8\" cellpadding=\"0\">\n";
    for (std::size_t i = 0; i < cells.size(); i += kStatsPerRow) {
        out += "<tr>";
        // The inner loop always writes a full row, filling up with borderless cells so that box
        // widths stay equal. Six boxes give a row of four, then a row of two boxes and two
        // fillers.
        for (std::size_t j = i; j < i + kStatsPerRow; ++j) {
            out += j < cells.size() ? cells[j] : "<td class=\"gap\" width=\"25%\"></td>";
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
    return out;
}

} // namespace

// `out` is written only on a match, so a caller's preset value survives a false result.
bool parsePaperSize(std::string_view text, PaperSize& out)
{
    std::string lower(text);
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes,
    // hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "a4") {
        out = PaperSize::A4;
        return true;
    }
    if (lower == "letter") {
        out = PaperSize::Letter;
        return true;
    }
    return false;
}

std::string paperReportHtml(std::string_view reportHtml)
{
    std::string out;
    out.reserve(reportHtml.size() + reportHtml.size() / 4);
    std::size_t pos = 0;
    // The stylesheet.
    const std::size_t styleOpen = reportHtml.find("<style>");
    const std::size_t styleClose = reportHtml.find("</style>");
    // Without both tags in this order nothing is copied here and pos stays 0, so the original
    // stylesheet passes through with the rest.
    if (styleOpen != std::string_view::npos && styleClose != std::string_view::npos &&
        styleClose > styleOpen) {
        out.append(reportHtml.substr(0, styleOpen + 7));
        out += '\n';
        out.append(kPaperStyle);
        // Resuming at the closing style tag, and not after it, lets the later copying steps bring
        // that tag along.
        pos = styleClose;
    }
    // The rows of stat boxes.
    for (std::size_t at = reportHtml.find(kStatsOpen, pos); at != std::string_view::npos;
         at = reportHtml.find(kStatsOpen, pos)) {
        out.append(reportHtml.substr(pos, at - pos));
        std::size_t end = at;
        // statsTable moves `end` at least past the row's opening tag, so every round advances and
        // the loop ends.
        out += statsTable(reportHtml, at, end);
        pos = end;
    }
    out.append(reportHtml.substr(pos));
    // Tables span the page; the disclaimer's rule above it is a line of its own.
    replaceAll(out, "<table>\n", "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\n");
    replaceAll(out, "<p class=\"disclaimer\">", "<hr>\n<p class=\"disclaimer\">");
    // Qt's heading sizes win over a stylesheet's; a section title is a paragraph of its own.
    replaceAll(out, "<h2>", "<p class=\"section\">");
    // Has to go with the replacement of the opening tag above, or the section paragraphs would be
    // left unclosed.
    replaceAll(out, "</h2>", "</p>");
    return out;
}

std::string pdfFileName(std::string_view htmlFileName)
{
    std::string name(htmlFileName);
    // The length check comes first because size() - 5 would wrap around for shorter names. The
    // match is case-sensitive: "a.html" becomes "a.pdf", but "a.HTML" becomes "a.HTML.pdf".
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".html") == 0) {
        name.resize(name.size() - 5);
    }
    return name + ".pdf";
}

} // namespace qm
