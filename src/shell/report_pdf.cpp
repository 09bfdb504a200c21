/*
 * Turns a report's HTML into PDF bytes in memory. The text is laid out once as a continuous column
 * cut into page heights, and each PDF page then shows its own slice of that column. Layout uses
 * CSS pixels and the writer 1200 dots per inch, so one scale factor links the two.
 */
#include "shell/report_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace qm {

namespace {

// The rich-text layout works in CSS pixels.
constexpr double kCssPixelsPerInch = 96.0;
constexpr int kPdfResolution = 1200;

} // namespace

ReportPdf renderReportPdf(std::string_view reportHtml, PaperSize size)
{
    const std::string paper = paperReportHtml(reportHtml);
    QTextDocument document;
    // The page layout below supplies the margins; the document's own would add to them.
    document.setDocumentMargin(0);
    document.setHtml(QString::fromUtf8(paper.data(), static_cast<qsizetype>(paper.size())));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Quellmark"));
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    writer.setResolution(kPdfResolution);
    const QMarginsF margins(kReportPageMarginMm, kReportPageMarginMm, kReportPageMarginMm,
                            kReportPageMarginMm);
    writer.setPageLayout(QPageLayout(QPageSize(size == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4),
                                     QPageLayout::Portrait, margins, QPageLayout::Millimeter));

    // Lay the document out on pages of the printable area, in CSS pixels, then draw each page
    // scaled to the writer's resolution (the painter's origin is the printable area's corner).
    const QRectF printable = writer.pageLayout().paintRect(QPageLayout::Inch);
    // A4 less 12 mm on each side is 186 x 273 mm, about 703 x 1032 CSS pixels.
    const QSizeF page(printable.width() * kCssPixelsPerInch, printable.height() * kCssPixelsPerInch);
    document.setPageSize(page);
    const int pages = document.pageCount();
    // 1200 / 96 = 12.5 device dots per CSS pixel.
    const double scale = kPdfResolution / kCssPixelsPerInch;

    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with its first page open; calling newPage for it would leave a blank
        // sheet in front.
        if (i > 0) {
            writer.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        // Set after the scale, so the shift is in CSS pixels: page index 2 moves the column up by
        // two page heights.
        painter.translate(0, -i * page.height());
        const QRectF visible(0, i * page.height(), page.width(), page.height());
        // Keeps content of the neighbouring pages out of this page's margins.
        painter.setClipRect(visible);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        // Colours text for which the report sets no colour, whatever the desktop's palette is.
        context.palette.setColor(QPalette::Text, QColor(0x17, 0x18, 0x1c));
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    // Ending the painter completes the PDF, so it must come before the buffer is read.
    painter.end();
    return {buffer.data(), pages};
}

PaperSize localPaperSize()
{
    // Only the US system selects Letter; the UK imperial one gets A4.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? PaperSize::Letter : PaperSize::A4;
}

} // namespace qm
