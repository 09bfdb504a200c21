/*
 * Draws the bar charts and the equity line, with value axes in round steps and tooltips on hover.
 * Each setPoints returns early when points and currency are unchanged; otherwise it keeps a copy
 * of the full data, thins it for drawing, refills the series and rescales the axes. Hover handlers
 * lead from a drawn position back to that copy, so a tooltip states the figures of a real point.
 * The bar chart does this through drawn_, the equity line through x values that are trade numbers
 * counted from 1.
 */
#include "screens/review/charts_chart_views.h"

#include "app/formatting.h"
#include "app/ui/chart_style.h"
#include "app/ui/palette.h"
#include "engine/chart_decimation.h"
#include "engine/format.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplineSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

using ui::qstr;

// A bar wider than a few pixels on a card half a window wide.
constexpr std::size_t kMaxBars = 120;
// More points than a line a thousand pixels long can show.
constexpr std::size_t kMaxLinePoints = 1200;

QColor hexColour(const std::string& hex)
{
    return QColor(QString::fromStdString(hex));
}

std::string colourOf(const ChartPoint& p)
{
    if (p.color) {
        return *p.color;
    }
    return p.value >= 0 ? "#34d399" : "#f87171";
}

// Rounds span / steps up to 1, 2, 5 or 10 times a power of ten. For a span of 870 in 4 steps the
// raw step is 217.5, the magnitude 100 and f 2.175, which gives 500. The span must be above 0
// because of the logarithm; fillValueAxis sees to that.
double niceStep(double span, int steps)
{
    const double raw = span / steps;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
}

// Counts are rounded to whole numbers. Money gets its minus sign before the dollar sign, so the
// number itself is formatted from the absolute value.
QString axisText(double v, ChartValueFormat format)
{
    if (format != ChartValueFormat::Money) {
        return QString::number(std::llround(v));
    }
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + qstr(groupedDecimal(std::fabs(v), 0));
}

// Round steps from the lowest to the highest value, 0 included, labelled in the card's value format.
void fillValueAxis(QCategoryAxis* axis, double lo, double hi, ChartValueFormat format, int steps)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // With all values at 0 there is no span to divide, so the axis runs from 0 to 1.
    if (hi - lo < 1e-9) {
        hi = lo + 1;
    }
    double step = niceStep(hi - lo, steps);
    if (format != ChartValueFormat::Money) {
        // Counts are labelled as whole numbers, so a step below 1 would give neighbouring marks
        // the same text, and the axis takes a text only once.
        step = std::max(1.0, std::round(step));
    }
    // Both ends move outward to a multiple of the step. Values from -120 to 750 with a step of 500
    // give an axis from -500 to 1000, marked at -500, 0, 500 and 1000.
    const double from = std::floor(lo / step) * step;
    const double to = std::ceil(hi / step) * step;
    for (const QString& label : axis->categoriesLabels()) {
        axis->remove(label);
    }
    axis->setStartValue(from);
    // The half step of slack keeps the last mark when repeated addition ends slightly above `to`.
    // The same rounding can leave a tiny negative number where 0 belongs, which would read as -$0,
    // so values that close to 0 are written as exactly 0.
    for (double v = from; v <= to + step / 2; v += step) {
        axis->append(axisText(std::fabs(v) < step / 1e6 ? 0 : v, format), v);
    }
    axis->setRange(from, to);
}

QCategoryAxis* valueAxis(double lo, double hi, ChartValueFormat format, int steps)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    fillValueAxis(axis, lo, hi, format, steps);
    QPen grid(ui::themed(ui::colour::zinc800));
    grid.setStyle(Qt::CustomDashLine);
    grid.setDashPattern({2, 6});
    axis->setGridLinePen(grid);
    axis->setLineVisible(false);
    axis->setLabelsColor(ui::themed(ui::colour::zinc600, true));
    QFont f = axis->labelsFont();
    f.setPixelSize(10);
    axis->setLabelsFont(f);
    return axis;
}

// Labels at some of the bars; a repeated label is told apart by invisible marks, since the axis
// keeps one entry per text.
void fillCategoryAxis(QCategoryAxis* axis, const std::vector<QString>& labels,
                      const std::vector<std::size_t>& at)
{
    for (const QString& label : axis->categoriesLabels()) {
        axis->remove(label);
    }
    // Bar k is centred on k, so the axis starts half a bar before the first one and ends half a
    // bar after the last: three bars span -0.5 to 2.5. The positions in `at` must rise, since the
    // axis refuses a category that does not end above the previous one.
    axis->setStartValue(-0.5);
    QStringList used;
    for (std::size_t i : at) {
        QString label = labels[i];
        while (used.contains(label)) {
            label += QChar(0x200B);
        }
        used.append(label);
        axis->append(label, static_cast<double>(i));
    }
    // Counting at least one label keeps the range one bar wide when the list is empty.
    axis->setRange(-0.5, static_cast<double>(std::max<std::size_t>(labels.size(), 1)) - 0.5);
}

QCategoryAxis* categoryAxis(bool horizontal)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    axis->setLineVisible(false);
    QFont f = axis->labelsFont();
    f.setPixelSize(horizontal ? 11 : 10);
    axis->setLabelsFont(f);
    axis->setLabelsColor(ui::themed(horizontal ? ui::colour::zinc400 : ui::colour::zinc600, true));
    return axis;
}

void styleChart(QChart* chart)
{
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
}

} // namespace

BarChartView::BarChartView(Qt::Orientation orientation, ChartValueFormat format, QWidget* parent)
    : QChartView(new QChart, parent), orientation_(orientation), format_(format)
{
    QChart* c = chart();
    styleChart(c);
    setRenderHint(QPainter::Antialiasing);
    setStyleSheet(QStringLiteral("background: transparent"));
    const bool horizontal = orientation_ == Qt::Horizontal;
    series_ = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                         : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
    series_->setBarWidth(horizontal ? 0.62 : 0.72);
    c->addSeries(series_);
    categories_ = categoryAxis(horizontal);
    // A range of 0 to 1 stands in until setPoints brings the first values.
    values_ = valueAxis(0, 1, format_, 4);
    c->addAxis(categories_, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values_, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series_->attachAxis(categories_);
    series_->attachAxis(values_);
    // The bar set is dropped from the signal because the index alone identifies the bar: every set
    // holds one value per drawn bar.
    connect(series_, &QAbstractBarSeries::hovered, this,
            [this](bool status, int index, QBarSet*) { onHovered(status, index); });
}

void BarChartView::setPoints(const std::vector<ChartPoint>& points, const std::string& currency)
{
    // A commit mostly leaves a chart as it was: its bars are then not made again.
    if (drawnOnce_ && points == points_ && currency == currency_) {
        return;
    }
    // Tells the first call from a repeated one. An empty first list with an empty currency equals
    // the initial members, and would otherwise be skipped without setting up the axes.
    drawnOnce_ = true;
    points_ = points;
    currency_ = currency;
    // Also deletes the old bar sets, which the series owns from the moment they are appended.
    series_->clear();
    std::vector<double> values;
    values.reserve(points_.size());
    for (const auto& p : points_) {
        values.push_back(p.value);
    }
    // drawn_ holds positions into points_, not values. Colours, labels, the value range and the
    // tooltips below all go through it.
    drawn_ = barDecimation(values, kMaxBars);

    // One set per colour, stacked: a bar is its value in the set of its colour and 0 in the others.
    std::vector<std::string> colours;
    for (std::size_t i : drawn_) {
        const std::string colour = colourOf(points_[i]);
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
            colours.push_back(colour);
        }
    }
    const bool horizontal = orientation_ == Qt::Horizontal;
    for (const std::string& colour : colours) {
        auto* set = new QBarSet(QString());
        QColor fill = ui::themed(hexColour(colour));
        fill.setAlphaF(0.88F);
        set->setColor(fill);
        set->setBorderColor(Qt::transparent);
        // Horizontal bars run top to bottom in list order, so they are added from the last.
        for (std::size_t k = 0; k < drawn_.size(); ++k) {
            // The same mirroring is used for the labels and in tooltipOfBar, and the three must
            // agree. With three horizontal bars, k = 0 takes drawn_[2], the last in the list.
            const std::size_t i = drawn_[horizontal ? drawn_.size() - 1 - k : k];
            // The 0 keeps all sets equally long, so that position k means the same bar in each of
            // them.
            set->append(colourOf(points_[i]) == colour ? points_[i].value : 0.0);
        }
        series_->append(set);
    }
    double lo = 0;
    double hi = 0;
    for (std::size_t i : drawn_) {
        lo = std::min(lo, points_[i].value);
        hi = std::max(hi, points_[i].value);
    }
    std::vector<QString> labels;
    labels.reserve(drawn_.size());
    qsizetype longest = 0;
    for (std::size_t k = 0; k < drawn_.size(); ++k) {
        const std::size_t i = drawn_[horizontal ? drawn_.size() - 1 - k : k];
        labels.push_back(qstr(points_[i].label));
        longest = std::max(longest, labels.back().size());
    }
    // A horizontal chart asks for a label at every bar. A vertical one asks for up to 8 when it
    // has no more than 8 bars, else for 6, to leave room for the text.
    const auto labelled = horizontal ? axisLabelPositions(labels.size(), labels.size())
                                     : axisLabelPositions(labels.size(), labels.size() <= 8 ? 8 : 6);
    // Every bar named under a narrow card: a long name breaks before its last word.
    if (!horizontal && labelled.size() == labels.size() && longest > 5) {
        // The line break makes the labels rich text, so the names themselves are escaped,
        // including those left on one line. "New York Open" becomes "New York" over "Open". A name
        // without a space, or with its only space in front, is not split.
        for (QString& label : labels) {
            const qsizetype space = label.lastIndexOf(QLatin1Char(' '));
            label = space > 0 ? label.left(space).toHtmlEscaped() + QStringLiteral("<br>") +
                                    label.mid(space + 1).toHtmlEscaped()
                              : label.toHtmlEscaped();
        }
    }
    fillCategoryAxis(categories_, labels, labelled);
    fillValueAxis(values_, lo, hi, format_, 4);
}

// Turns a bar's position in the chart into a position in drawn_ and from there into points_. With
// three horizontal bars, index 0 is the bottom bar and reads drawn_[2]. An index outside the drawn
// bars gives an empty text.
QString BarChartView::tooltipOfBar(int drawnIndex) const
{
    if (drawnIndex < 0 || static_cast<std::size_t>(drawnIndex) >= drawn_.size()) {
        return {};
    }
    const std::size_t k = orientation_ == Qt::Horizontal
                              ? drawn_.size() - 1 - static_cast<std::size_t>(drawnIndex)
                              : static_cast<std::size_t>(drawnIndex);
    return qstr(barTooltipText(points_[drawn_[k]], format_, currency_));
}

void BarChartView::onHovered(bool status, int index)
{
    if (!status) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), tooltipOfBar(index), this);
}

EquityChartView::EquityChartView(QWidget* parent) : QChartView(new QChart, parent)
{
    QChart* c = chart();
    styleChart(c);
    setRenderHint(QPainter::Antialiasing);
    setStyleSheet(QStringLiteral("background: transparent"));
    line_ = new QSplineSeries;
    line_->setName(QStringLiteral("Cumulative P&L"));
    straight_ = new QLineSeries;
    straight_->setName(line_->name());
    QPen pen(ui::themed(QColor(0x34, 0xd3, 0x99)));
    pen.setWidthF(2.5);
    line_->setPen(pen);
    line_->setPointsVisible(false);
    straight_->setPen(pen);
    straight_->setPointsVisible(false);
    dot_ = new QScatterSeries;
    dot_->setMarkerSize(10); // radius 5
    dot_->setColor(ui::themed(QColor(0x34, 0xd3, 0x99)));
    dot_->setBorderColor(ui::themed(ui::colour::zinc950));
    c->addSeries(line_);
    c->addSeries(straight_);
    c->addSeries(dot_);
    axisX_ = new QValueAxis;
    axisX_->setLabelFormat(QStringLiteral("#%.0f"));
    axisX_->setGridLineVisible(false);
    axisX_->setLineVisible(false);
    axisX_->setLabelsColor(ui::themed(ui::colour::zinc600, true));
    QFont f = axisX_->labelsFont();
    f.setPixelSize(10);
    axisX_->setLabelsFont(f);
    axisY_ = valueAxis(0, 1, ChartValueFormat::Money, 4);
    c->addAxis(axisX_, Qt::AlignBottom);
    c->addAxis(axisY_, Qt::AlignLeft);
    // The smooth line, the straight line and the dot share one pair of axes, so switching between
    // the lines or moving the dot needs no rescaling.
    for (QXYSeries* s : std::initializer_list<QXYSeries*>{line_, straight_, dot_}) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    connect(line_, &QSplineSeries::hovered, this, &EquityChartView::onHovered);
    connect(straight_, &QLineSeries::hovered, this, &EquityChartView::onHovered);
}

void EquityChartView::setPoints(const EquityCurveSeries& series, const std::string& currency)
{
    if (drawnOnce_ && series == series_ && currency == currency_) {
        return;
    }
    drawnOnce_ = true;
    series_ = series;
    currency_ = currency;
    // The dot marks a trade of the previous curve, so it goes before the new one is drawn.
    dot_->clear();
    double lo = 0;
    double hi = 0;
    // The range comes from the full series, before thinning, and starts at 0 on both sides.
    for (const double v : series_.pnl) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const std::vector<std::size_t> kept = lineDecimation(series_.pnl, kMaxLinePoints);
    drawnCount_ = kept.size();
    QList<QPointF> drawn;
    drawn.reserve(static_cast<qsizetype>(kept.size()));
    for (std::size_t i : kept) {
        // The x value is the trade's own number, not its place among the kept points, so a thinned
        // curve keeps its shape and hovering still finds the right trade.
        drawn.append(QPointF(static_cast<double>(i + 1), series_.pnl[i]));
    }
    // One of the two series takes the points and the other is emptied, so just one line shows at a
    // time.
    const bool smooth = kept.size() <= ui::kMaxSmoothPoints;
    (smooth ? line_ : straight_)->replace(drawn);
    (smooth ? straight_ : line_)->clear();
    // A single trade would make the range 1 to 1, with no width, so the axis reaches at least 2.
    // The tick count stays between 2, the least a value axis accepts, and 6; three trades get
    // ticks at 1, 2 and 3.
    const double last = std::max<double>(2, static_cast<double>(series_.size()));
    axisX_->setRange(1, last);
    axisX_->setTickCount(std::clamp<int>(static_cast<int>(series_.size()), 2, 6));

    fillValueAxis(axisY_, lo, hi, ChartValueFormat::Money, 4);
}

QString EquityChartView::tooltipAt(double x) const
{
    if (series_.empty()) {
        return {};
    }
    // Rounds to the nearest trade number and turns it into an index: 3.4 becomes trade 3, index 2.
    // Clamping keeps positions beyond either end on the first or last trade.
    const long index = std::clamp<long>(std::lround(x) - 1, 0, static_cast<long>(series_.size()) - 1);
    return qstr(equityTooltipText(series_.point(static_cast<std::size_t>(index)), currency_));
}

// Puts the dot on the nearest trade of the full series, so it can land on a trade that thinning
// left out of the line. Leaving the line removes both dot and tooltip.
void EquityChartView::onHovered(const QPointF& point, bool state)
{
    dot_->clear();
    if (!state || series_.empty()) {
        QToolTip::hideText();
        return;
    }
    const long index = std::clamp<long>(std::lround(point.x()) - 1, 0, static_cast<long>(series_.size()) - 1);
    dot_->append(static_cast<double>(index + 1), series_.pnl[static_cast<std::size_t>(index)]);
    QToolTip::showText(QCursor::pos(), tooltipAt(point.x()), this);
}

} // namespace qm
