#pragma once
// A printable report as a PDF: the report's paper form (engine/report_paper.h) laid out by Qt's
// rich-text engine on A4 or Letter pages with the reports' 12 mm margins. Needs a QGuiApplication
// (fonts); the window's and the command line's PDF helper's alike.

#include "engine/report_paper.h"

#include <QByteArray>

#include <string_view>

namespace qm {

inline constexpr std::string_view kPdfContentType = "application/pdf";

struct ReportPdf {
    QByteArray bytes;
    int pages = 0;
};

// `reportHtml` is the report as the report builder writes it.
ReportPdf renderReportPdf(std::string_view reportHtml, PaperSize size);

// Letter where the computer's locale measures in US units, else A4.
PaperSize localPaperSize();

} // namespace qm
