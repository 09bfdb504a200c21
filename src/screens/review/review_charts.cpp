/*
 * Draws two line charts with Qt Charts, a pair of percentage lines over labelled periods and a
 * drawdown curve. The constructors build series, axes and tooltip once; setPoints swaps the data
 * and returns early when the picture would not change. Hovering snaps to the nearest point and
 * reads its text from points_, not from the drawn line. The trend chart copies its points, while
 * the drawdown chart keeps a pointer to the caller's list and draws a thinned form of it.
 */
#include "screens/review/review_charts.h"

#include "app/formatting.h"
#include "app/ui/chart_style.h"
#include "app/ui/palette.h"
#include "app/ui/widgets.h"
#include "engine/format.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QSplineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Each colour serves the line, its tooltip text and, for the trend chart, the legend, so a change
// here keeps them in step.
const QColor kDisciplineColour(0x34, 0xd3, 0x99);
const QColor kFollowedColour(0x38, 0xbd, 0xf8);
const QColor kDrawdownColour(0xf8, 0x71, 0x71);
constexpr int kTrendHeight = 200;
constexpr int kDrawdownHeight = 180;
// More points than a line as wide as the page can show add drawing time and nothing else.
constexpr std::size_t kMaxDrawnPoints = 1200;

QPen linePen(const QColor& colour)
{
    QPen pen(ui::themed(colour));
    pen.setWidthF(2.2);
    return pen;
}

// Returns rich text for a tooltip. The text is escaped, so a < or & in it shows as typed instead
// of being read as markup.
QString swatch(const QColor& colour, const QString& text)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(ui::themed(colour).name(), text.toHtmlEscaped());
}

// Round steps for a money axis: 1, 2 or 5 times a power of ten, about four of them.
double niceStep(double span)
{
    // Needs a span above zero, as the logarithm of 0 would spoil the result. A span of 1300 gives
    // raw 325, magnitude 100 and f 3.25, which rounds up to 5 and makes the step 500.
    const double raw = span / 4;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
}

// The sign goes before the dollar sign, so the number is formatted from its absolute value: -500
// reads -$500.
QString axisMoney(double v)
{
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + ui::qstr(groupedDecimal(std::fabs(v), 0));
}

QWidget* legendItem(const QColor& colour, const QString& name)
{
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new QLabel;
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(ui::themed(colour).name()));
    auto* label = ui::makeLabel(name, QStringLiteral("faint"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::themed(colour, true).name()));
    row->addWidget(dot);
    row->addWidget(label);
    return item;
}

} // namespace

DisciplineTrendChart::DisciplineTrendChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("disciplineTrendChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    chart_ = ui::makeChart();
    discipline_ = new QSplineSeries;
    discipline_->setName(QStringLiteral("Avg discipline score"));
    discipline_->setPen(linePen(kDisciplineColour));
    followed_ = new QSplineSeries;
    followed_->setName(QStringLiteral("Plan followed %"));
    followed_->setPen(linePen(kFollowedColour));
    chart_->addSeries(discipline_);
    chart_->addSeries(followed_);
    axisX_ = new QCategoryAxis;
    // A category normally spans a range with its label in the middle; this setting puts the label
    // at the category's end value, right under the point.
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisY_ = new QValueAxis;
    // Fixed to the percentage scale, so the lines keep their height from one data set to the next;
    // five ticks fall on 0, 25, 50, 75 and 100.
    axisY_->setRange(0, 100);
    axisY_->setTickCount(5);
    axisY_->setLabelFormat(QStringLiteral("%.0f"));
    ui::styleChartAxis(axisX_, false);
    ui::styleChartAxis(axisY_, true);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (QSplineSeries* s : {discipline_, followed_}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
        s->setPointsVisible(false);
        connect(s, &QSplineSeries::hovered, this, &DisciplineTrendChart::onHovered);
    }
    view_ = ui::makeChartView(chart_, kTrendHeight);
    view_->setObjectName(QStringLiteral("disciplineTrendView"));
    tooltip_ = new ui::ChartTooltip(view_);
    layout->addWidget(view_);

    auto* legend = new QHBoxLayout;
    legend->setSpacing(18);
    legend->addStretch(1);
    legend->addWidget(legendItem(kDisciplineColour, QStringLiteral("Avg discipline score")));
    legend->addWidget(legendItem(kFollowedColour, QStringLiteral("Plan followed %")));
    legend->addStretch(1);
    layout->addLayout(legend);
}

void DisciplineTrendChart::setPoints(const std::vector<TrendPoint>& points)
{
    // Equal data leaves the chart alone, which spares a new layout.
    if (points == points_) {
        return;
    }
    points_ = points;
    QList<QPointF> discipline;
    QList<QPointF> followed;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        discipline.append(QPointF(static_cast<double>(i), points_[i].discipline));
        followed.append(QPointF(static_cast<double>(i), points_[i].followed));
    }
    discipline_->replace(discipline);
    followed_->replace(followed);
    // The old labels must go first, because the axis ignores a label it already has and a value
    // not above the last one. The loop walks a list returned by value, so removing labels does not
    // disturb it.
    for (const QString& label : axisX_->categoriesLabels()) {
        axisX_->remove(label);
    }
    axisX_->setStartValue(0);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        // Category labels must differ; a month's label is unique among the last twelve months.
        axisX_->append(ui::qstr(points_[i].label), static_cast<double>(i));
    }
    // Twelve points run from 0 to 11. With one point or none the range is still 0 to 1, as a range
    // of no width could not be drawn.
    const double last = points_.empty() ? 1 : static_cast<double>(points_.size() - 1);
    axisX_->setRange(0, std::max(1.0, last));
}

// Shows both values for the point, whichever line is hovered. An index past the end gives an empty
// text.
QString DisciplineTrendChart::tooltipAt(std::size_t index) const
{
    if (index >= points_.size()) {
        return {};
    }
    const TrendPoint& p = points_[index];
    return ui::qstr(p.label).toHtmlEscaped() + QStringLiteral("<br>") +
           swatch(kDisciplineColour, QStringLiteral("Avg discipline score: %1").arg(p.discipline)) +
           QStringLiteral("<br>") +
           swatch(kFollowedColour, QStringLiteral("Plan followed %: %1").arg(p.followed));
}

void DisciplineTrendChart::onHovered(const QPointF& point, bool state)
{
    if (!state || points_.empty()) {
        tooltip_->hide();
        return;
    }
    // Rounds to the nearest point, so x 3.4 gives index 3. The clamp covers positions just outside
    // the first and last point; the tooltip keeps the height of the hovered spot.
    const long i = std::clamp<long>(std::lround(point.x()), 0, static_cast<long>(points_.size()) - 1);
    const QPointF at = chart_->mapToPosition(QPointF(static_cast<double>(i), point.y()));
    tooltip_->showAt(view_->mapFromScene(at), tooltipAt(static_cast<std::size_t>(i)));
}

DrawdownChart::DrawdownChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drawdownChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    chart_ = ui::makeChart();
    line_ = new QSplineSeries;
    line_->setName(QStringLiteral("Drawdown"));
    line_->setPen(linePen(kDrawdownColour));
    line_->setPointsVisible(false);
    chart_->addSeries(line_);
    // Stands in for the spline when there are more than ui::kMaxSmoothPoints points to draw. It
    // shares name, pen and axes with line_, and setPoints fills one of the two and leaves the
    // other empty.
    straight_ = new QLineSeries;
    straight_->setName(line_->name());
    straight_->setPen(linePen(kDrawdownColour));
    straight_->setPointsVisible(false);
    chart_->addSeries(straight_);
    axisX_ = new QValueAxis;
    axisX_->setLabelFormat(QStringLiteral("#%.0f"));
    // A category axis lets setPoints place its own money labels at round values.
    axisY_ = new QCategoryAxis;
    axisY_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    ui::styleChartAxis(axisX_, false);
    ui::styleChartAxis(axisY_, true);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (QXYSeries* s : std::initializer_list<QXYSeries*>{line_, straight_}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    connect(line_, &QSplineSeries::hovered, this, &DrawdownChart::onHovered);
    connect(straight_, &QLineSeries::hovered, this, &DrawdownChart::onHovered);
    view_ = ui::makeChartView(chart_, kDrawdownHeight);
    view_->setObjectName(QStringLiteral("drawdownView"));
    tooltip_ = new ui::ChartTooltip(view_);
    layout->addWidget(view_);
}

// Stores the pointer, not a copy: the list must outlive its use here, since hovering reads it
// later. Null is drawn as an empty chart. The pointer is taken before the early return below, so
// tooltips follow the new list even when the line stays the same.
void DrawdownChart::setPoints(const std::vector<DrawdownPoint>* points)
{
    points_ = points;
    const std::size_t count = points ? points->size() : 0;
    // A long curve keeps the deepest point of each stretch, so the worst drawdown is always drawn.
    const std::size_t stretch = std::max<std::size_t>(1, (count + kMaxDrawnPoints - 1) / kMaxDrawnPoints);
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(count / stretch + 2));
    double lowest = 0;
    // With 3000 points the stretch is 3 and 1000 points are drawn; up to 1200 points the stretch
    // is 1 and nothing is dropped. On a tie the earlier point stays the deepest.
    for (std::size_t from = 0; from < count; from += stretch) {
        const std::size_t to = std::min(count, from + stretch);
        std::size_t deepest = from;
        for (std::size_t i = from; i < to; ++i) {
            if ((*points)[i].drawdown < (*points)[deepest].drawdown) {
                deepest = i;
            }
        }
        lowest = std::min(lowest, (*points)[deepest].drawdown);
        // The x axis counts from 1, so index 0 is drawn at #1.
        drawn.append(QPointF(static_cast<double>(deepest + 1), (*points)[deepest].drawdown));
    }
    // The deepest point of the last stretch may lie before the end; adding the final point makes
    // the line reach the current drawdown.
    if (count > 0 && drawn.back().x() < static_cast<double>(count)) {
        drawn.append(QPointF(static_cast<double>(count), points->back().drawdown));
    }
    drawn_ = static_cast<std::size_t>(drawn.size());
    // A curve that never falls below zero gets a span of 1, which keeps niceStep away from the
    // logarithm of 0.
    const double span = lowest < -1e-9 ? -lowest : 1;
    const double step = niceStep(span);
    // Rounds the bottom down to a whole step: a lowest of -1300 with step 500 gives -1500. For a
    // flat curve the step is 0.5 and -step makes the bottom -0.5, so the axis still has some
    // height.
    const double from = std::floor(std::min(lowest, -step) / step) * step;
    if (drawn == drawnPoints_ && count == drawnFrom_ && from == axisFrom_ && step == axisStep_) {
        return; // the same line on the same axes
    }
    drawnPoints_ = drawn;
    drawnFrom_ = count;
    axisFrom_ = from;
    axisStep_ = step;
    // Every change of an axis lays the line out again, stroke and all: the axes are set while the
    // line is empty and the points come last, so that the long line is laid out once.
    line_->clear();
    // Both series are emptied because the last call may have filled either one.
    straight_->clear();
    axisX_->setRange(1, std::max<double>(2, static_cast<double>(count)));
    // Between two and six ticks. Four points get a tick each; ten points get six ticks 1.8 apart,
    // whose labels are rounded to whole numbers.
    axisX_->setTickCount(std::clamp<int>(static_cast<int>(count), 2, 6));
    for (const QString& label : axisY_->categoriesLabels()) {
        axisY_->remove(label);
    }
    axisY_->setStartValue(from);
    // Adding steps can land slightly off zero, so the loop runs to half a step above it and still
    // includes the top label.
    for (double v = from; v <= step / 2; v += step) {
        // Snaps a tiny remainder to 0, which would otherwise be labelled as a negative zero.
        axisY_->append(axisMoney(std::fabs(v) < step / 1e6 ? 0 : v), v);
    }
    axisY_->setRange(from, 0);
    (drawn.size() <= static_cast<qsizetype>(ui::kMaxSmoothPoints) ? line_ : straight_)->replace(drawn);
}

// Counts the points in the drawn line, the added final one included, not those in the list.
std::size_t DrawdownChart::drawnCount() const
{
    return drawn_;
}

// The index refers to the full list, so points left out of the drawn line can still be described.
QString DrawdownChart::tooltipAt(std::size_t index) const
{
    if (!points_ || index >= points_->size()) {
        return {};
    }
    const DrawdownPoint& p = (*points_)[index];
    return ui::qstr(p.label).toHtmlEscaped() + QStringLiteral("<br>") +
           swatch(kDrawdownColour, QStringLiteral("Drawdown: ") + ui::money(p.drawdown));
}

void DrawdownChart::onHovered(const QPointF& point, bool state)
{
    if (!state || !points_ || points_->empty()) {
        tooltip_->hide();
        return;
    }
    // Turns the position back into an index, one less than the number on the axis. The tooltip
    // sits at that point's own drawdown, which on a thinned line can be a little off the stroke.
    const long i = std::clamp<long>(std::lround(point.x()) - 1, 0, static_cast<long>(points_->size()) - 1);
    const QPointF at = chart_->mapToPosition(
        QPointF(static_cast<double>(i + 1), (*points_)[static_cast<std::size_t>(i)].drawdown));
    tooltip_->showAt(view_->mapFromScene(at), tooltipAt(static_cast<std::size_t>(i)));
}

} // namespace qm
