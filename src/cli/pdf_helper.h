#pragma once
// Reports as PDF from the command line. The PDF is drawn by Qt's rich-text engine, and the command
// line links no Qt (it starts in a few milliseconds and runs where no Qt is installed), so the
// drawing is done by a small helper program installed with it: quellmark-report-pdf, found beside
// quellmark-cli (a build folder) or in ../libexec/quellmark/ (an installed system). It reads the
// report's HTML on standard input and writes the PDF on standard output.

#include "engine/report_paper.h"

#include <string>

namespace qm::cli {

inline constexpr const char* kPdfHelperName = "quellmark-report-pdf";

// The PDF bytes; throws Failure when the helper is missing or fails.
std::string renderPdfWithHelper(const std::string& reportHtml, PaperSize size);

} // namespace qm::cli
