// quellmark-report-pdf: draws one printable report as a PDF for quellmark-cli, which links no Qt.
// The report's HTML comes on standard input, the PDF goes to standard output.
//   quellmark-report-pdf [--paper A4|Letter]

#include "engine/report_paper.h"
#include "shell/report_pdf.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Qt's notes about the session (no runtime folder, no display) mean nothing to a helper that
// draws off screen; only failures are passed on.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "quellmark-report-pdf: %s\n", message.toLocal8Bit().constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qm::PaperSize size = qm::PaperSize::A4;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paper") == 0 && i + 1 < argc && qm::parsePaperSize(argv[i + 1], size)) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "usage: quellmark-report-pdf [--paper A4|Letter] < report.html > report.pdf\n");
        return 2;
    }
    // Fonts need a GUI application; it never shows a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    std::string html((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (html.empty()) {
        std::fprintf(stderr, "quellmark-report-pdf: no report on standard input\n");
        return 1;
    }
    const qm::ReportPdf pdf = qm::renderReportPdf(html, size);
    if (pdf.bytes.isEmpty() ||
        std::fwrite(pdf.bytes.constData(), 1, static_cast<std::size_t>(pdf.bytes.size()), stdout) !=
            static_cast<std::size_t>(pdf.bytes.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quellmark-report-pdf: the PDF could not be written\n");
        return 1;
    }
    return 0;
}
