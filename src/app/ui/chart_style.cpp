/*
 * Gives charts, their views and their axes one common look, and provides the tooltip that is
 * placed beside a point of the view. Colours are resolved through themed() when each function or
 * constructor runs, so an existing axis or tooltip keeps the colours it was given then.
 */
#include "app/ui/chart_style.h"

#include "app/ui/palette.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QPen>

#include <algorithm>

namespace qm::ui {

namespace {

constexpr int kAxisFontPixels = 11;

} // namespace

QChart* makeChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // Room on the right for half of the last axis label, which is centred on the last point.
    chart->setMargins(QMargins(0, 4, 18, 0));
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// The view takes ownership of the chart. The view itself is returned without a parent, so the
// caller has to place it in a layout or give it an owner.
QChartView* makeChartView(QChart* chart, int height)
{
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setFrameShape(QFrame::NoFrame);
    view->setFixedHeight(height);
    view->setMouseTracking(true);
    return view;
}

void styleChartAxis(QAbstractAxis* axis, bool grid)
{
    axis->setLabelsColor(themed(colour::zinc600, true));
    axis->setLinePenColor(themed(colour::zinc600));
    QFont font = axis->labelsFont();
    font.setPixelSize(kAxisFontPixels);
    axis->setLabelsFont(font);
    axis->setGridLineVisible(grid);
    axis->setMinorGridLineVisible(false);
    if (grid) {
        QPen pen(themed(colour::zinc800));
        pen.setWidth(1);
        // Dash lengths count in pen widths, so the width of 1 above makes this 3 px on and 3 px
        // off.
        pen.setDashPattern({3, 3});
        axis->setGridLinePen(pen);
    }
}

ChartTooltip::ChartTooltip(QWidget* view) : QLabel(view)
{
    setObjectName(QStringLiteral("chartTooltip"));
    setTextFormat(Qt::RichText);
    // The tooltip is a child lying over the view, so without this it would take the mouse moves
    // meant for the chart.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel#chartTooltip { background: %1; border: 1px solid %2; border-radius: 12px;"
                                 " padding: 8px 10px; font-size: 12px; color: %3; }")
                      .arg(cssColour(themed(colour::zinc950)), cssColour(themed(colour::zinc800)),
                           cssColour(themed(colour::zinc300, true))));
    hide();
}

void ChartTooltip::showAt(const QPoint& at, const QString& html)
{
    setText(html);
    // The size must follow the new text before width() and height() are used for placing.
    adjustSize();
    const QWidget* view = parentWidget();
    const int gap = 14;
    int x = at.x() + gap;
    // Flips to the left of the pointer when the right side is too narrow. In a 300 px view, a 120
    // px tooltip at x 200 would end at 334, so it starts at 200 - 14 - 120 = 66 instead.
    if (x + width() > view->width()) {
        x = at.x() - gap - width();
    }
    // The inner max keeps the upper bound from falling below 0 when the tooltip is taller than the
    // view, as std::clamp needs ordered bounds.
    const int y = std::clamp(at.y() - height() / 2, 0, std::max(0, view->height() - height()));
    move(std::max(0, x), y);
    raise();
    show();
}

} // namespace qm::ui
