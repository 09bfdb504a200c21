#pragma once
// The one look of every line and bar chart: dashed grid lines (dash 3, gap 3) in zinc 800, axis
// lines and tick labels in zinc 600 at 11 px, a transparent plot, no legend or animation, and a
// tooltip on a near-black card with a thin border and round corners.

#include <QLabel>
#include <QString>

#include <cstddef>

class QAbstractAxis;
class QChart;
class QChartView;
class QPoint;

namespace qm::ui {

// Past this many points (about one per two pixels of a card) a curve through them looks as smooth
// drawn straight from point to point, and a smooth line costs far more to lay out and to stroke at
// every change: longer curves are drawn straight.
inline constexpr std::size_t kMaxSmoothPoints = 400;

// A chart with the shared look and nothing in it.
QChart* makeChart();
// A view of the chart, `height` pixels high, antialiased, on the page's own background.
QChartView* makeChartView(QChart* chart, int height);
// Axis line and labels in the shared colours; dashed grid lines when `grid` is set.
void styleChartAxis(QAbstractAxis* axis, bool grid);

// The tooltip of a chart: a child of the view that follows the pointer.
class ChartTooltip : public QLabel
{
    Q_OBJECT
public:
    explicit ChartTooltip(QWidget* view);
    // Shows `html` near `at` (view coordinates), kept inside the view.
    void showAt(const QPoint& at, const QString& html);
};

} // namespace qm::ui
