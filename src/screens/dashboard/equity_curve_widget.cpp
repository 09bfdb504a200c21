/*
 * Draws the closed-trade series as a line chart and lets the user switch the time range and the
 * plotted quantity. setInput, setRange and setKind each store their piece of state and call
 * redraw, which rebuilds buttons, header line, axes and line from input_, range_ and kind_. redraw
 * walks the series once, thins the plotted values and gives the points to one of two line series,
 * or shows a message when there is nothing to plot. Tooltips are built from the full series, not
 * from the thinned points.
 */
#include "screens/dashboard/equity_curve_widget.h"

#include "app/formatting.h"
#include "app/ui/chart_style.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/chart_decimation.h"
#include "engine/format.h"
#include "screens/dashboard/dashboard_style.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSplineSeries>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qm::dash {

namespace {

// A stretch's lowest and highest point about every three pixels of a plot up to 1,000 wide: more
// add drawing time and nothing else.
constexpr std::size_t kMaxDrawnPoints = 700;

// The key serves equityTooltip, which picks the number format by searching it for substrings.
// Renaming a key can therefore change how values are shown.
const char* kindKey(EquitySeriesKind kind)
{
    switch (kind) {
    case EquitySeriesKind::Balance:
        return "balance";
    case EquitySeriesKind::Drawdown:
        return "drawdown";
    case EquitySeriesKind::Pnl:
        break;
    }
    return "equity";
}

QString kindName(EquitySeriesKind kind)
{
    switch (kind) {
    case EquitySeriesKind::Balance:
        return QStringLiteral("Account Balance");
    case EquitySeriesKind::Drawdown:
        return QStringLiteral("Drawdown");
    case EquitySeriesKind::Pnl:
        break;
    }
    return QStringLiteral("Cumulative P&L");
}

// A point's equity is the gain or loss since the start, so only Balance adds the starting equity:
// 10,000 at the start and a point at -250 plot as 9,750. Drawdown is taken as stored, and redraw
// treats the lowest value as the deepest.
double valueOf(const EquitySeriesPoint& p, EquitySeriesKind kind, double startingEquity)
{
    switch (kind) {
    case EquitySeriesKind::Balance:
        return startingEquity + p.equity;
    case EquitySeriesKind::Drawdown:
        return p.drawdown;
    case EquitySeriesKind::Pnl:
        break;
    }
    return p.equity;
}

QString axisMoney(double v)
{
    return (v < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + ui::qstr(groupedDecimal(std::fabs(v), 0));
}

// Divides the span by five and rounds up to 1, 2, 5 or 10 times a power of ten. For a span of
// 1,234 the raw step is 246.8, the magnitude 100 and f 2.468, which gives 500. The span must be
// above zero, because log10 has no finite result at 0; redraw widens a flat curve first.
double niceStep(double span)
{
    const double raw = span / 5;
    const double magnitude = std::pow(10, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
}

// The text is escaped because it lands in a rich-text label, while the colour goes in as it is and
// should stay a fixed literal. Passing both to a single arg() call replaces them in one pass, so a
// "%1" inside the text would be left alone.
QString coloured(const QString& text, const char* colour)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(QLatin1String(colour), text.toHtmlEscaped());
}

} // namespace

// Builds three lines: label with an optional symbol, date, and the named value. A point without a
// trade, or with an empty symbol, drops the " / " part. The order of the format tests matters:
// "drawdown" also contains an "r", so the money test has to come before the one that appends "R".
QString equityTooltip(const EquitySeriesPoint& point, EquitySeriesKind kind, double startingEquity)
{
    QString text = ui::qstr(equityPointLabel(point));
    if (point.trade && !point.trade->symbol.empty()) {
        text += QStringLiteral(" / ") + ui::qstr(point.trade->symbol);
    }
    text += QLatin1Char('\n') + ui::qstr(equityPointDate(point)) + QLatin1Char('\n');
    const std::string key = kindKey(kind);
    const double value = valueOf(point, kind, startingEquity);
    QString shown;
    if (key.find("equity") != std::string::npos || key.find("pnl") != std::string::npos ||
        key.find("drawdown") != std::string::npos) {
        shown = ui::money(value);
    } else if (key.find('r') != std::string::npos) {
        shown = ui::qstr(toFixed(value, 2)) + QLatin1Char('R');
    } else {
        shown = ui::qstr(toFixed(value, 2));
    }
    return text + kindName(kind) + QStringLiteral(": ") + shown;
}

EquityCurveWidget::EquityCurveWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("equityCurve"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->addWidget(ui::makeLabel(QStringLiteral("Equity Curve"), QStringLiteral("heading")));
    top->addStretch(1);
    for (std::size_t i = 0; i < kEquityRanges.size(); ++i) {
        auto* b = ui::makeButton(ui::qstr(equityRangeLabel(kEquityRanges[i])), QStringLiteral("choice"));
        b->setObjectName(QStringLiteral("equityRange") + ui::qstr(equityRangeLabel(kEquityRanges[i])));
        // The index is captured by value because the loop variable is gone when the click arrives.
        // rangeButtons_ has five slots, so kEquityRanges may not grow beyond that without
        // enlarging the array.
        connect(b, &QPushButton::clicked, this, [this, i] { setRange(kEquityRanges[i]); });
        rangeButtons_[i] = b;
        top->addWidget(b);
    }
    layout->addLayout(top);

    auto* second = new QHBoxLayout;
    net_ = ui::makeLabel({}, QStringLiteral("muted"));
    net_->setObjectName(QStringLiteral("equityHeaderLine"));
    net_->setTextFormat(Qt::RichText);
    net_->setWordWrap(true);
    second->addWidget(net_, 1);
    const QString kinds[] = {QStringLiteral("Balance"), QStringLiteral("P&L"), QStringLiteral("Drawdown")};
    // The position in `kinds` is cast straight to EquitySeriesKind here and compared the same way
    // in redraw, so these captions must keep the enum's order: Balance 0, P&L 1, Drawdown 2.
    for (int i = 0; i < 3; ++i) {
        auto* b = ui::makeButton(kinds[i], QStringLiteral("choice"));
        b->setObjectName(QStringLiteral("equitySeries%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { setKind(static_cast<EquitySeriesKind>(i)); });
        kindButtons_[static_cast<std::size_t>(i)] = b;
        second->addWidget(b, 0, Qt::AlignTop);
    }
    layout->addLayout(second);

    body_ = new QStackedWidget;
    empty_ = ui::makeLabel({}, QStringLiteral("muted"));
    empty_->setObjectName(QStringLiteral("equityEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setMargins(QMargins(0, 4, 4, 0));
    chart_->setAnimationOptions(QChart::NoAnimation);
    // Two series share the same axes and redraw fills just one of them, leaving the other empty.
    // The choice depends on the thinned point count: up to ui::kMaxSmoothPoints goes to the
    // spline, more goes to the straight line, which has no control points to compute.
    line_ = new QSplineSeries;
    chart_->addSeries(line_);
    straight_ = new QLineSeries;
    chart_->addSeries(straight_);
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{line_, straight_}) {
        series->setPointsVisible(false);
    }
    axisX_ = new QValueAxis;
    axisX_->setLabelFormat(QStringLiteral("#%.0f"));
    axisX_->setGridLineVisible(false);
    axisY_ = new QCategoryAxis;
    // Places each label at its category's end value instead of in the middle of the interval. This
    // makes the category axis behave like a value axis whose labels can be any text, here the
    // dollar amounts from axisMoney.
    axisY_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QPen grid(ui::themed(ui::colour::zinc800));
    grid.setStyle(Qt::DashLine);
    axisY_->setGridLinePen(grid);
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{axisX_, axisY_}) {
        axis->setLabelsColor(ui::themed(ui::colour::zinc500, true));
        axis->setLinePenColor(ui::themed(ui::colour::zinc800));
        QFont f = axis->labelsFont();
        f.setPixelSize(11);
        axis->setLabelsFont(f);
    }
    // The axes have to belong to the chart before attachAxis below can find them; the series were
    // added above for the same reason.
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{line_, straight_}) {
        series->attachAxis(axisX_);
        series->attachAxis(axisY_);
        connect(series, &QXYSeries::hovered, this, &EquityCurveWidget::onHovered);
    }
    view_ = new QChartView(chart_);
    view_->setObjectName(QStringLiteral("equityChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setStyleSheet(QStringLiteral("background: transparent"));
    view_->setFixedHeight(260);
    body_->addWidget(view_);
    // The message and the chart share one fixed height, so the card does not jump when redraw
    // switches between them.
    body_->setFixedHeight(260);
    layout->addWidget(body_);
    redraw();
}

void EquityCurveWidget::setInput(const EquityCurveInput& input)
{
    input_ = input;
    redraw();
}

void EquityCurveWidget::setRange(EquityRange range)
{
    range_ = range;
    redraw();
}

void EquityCurveWidget::setKind(EquitySeriesKind kind)
{
    kind_ = kind;
    redraw();
}

// Index of the first point in the chosen range. A cut at or past the end falls back to 0: with 40
// points, a cut of 25 shows the last 15, while a cut of 40 shows all 40. The result never exceeds
// the size, so the unsigned subtractions in shownCount and redraw cannot wrap. range_ must be one
// of kEquityRanges, as its position there indexes cutByRange.
std::size_t EquityCurveWidget::firstShown() const
{
    const auto i = static_cast<std::size_t>(std::find(kEquityRanges.begin(), kEquityRanges.end(), range_) -
                                            kEquityRanges.begin());
    const std::size_t size = input_.series ? input_.series->size() : 0;
    const std::size_t cut = input_.cutByRange[i];
    return cut < size ? cut : 0;
}

std::size_t EquityCurveWidget::shownCount() const
{
    const std::size_t size = input_.series ? input_.series->size() : 0;
    return size - firstShown();
}

// `shownIndex` counts from the start of the range over all its points, including those that
// thinning leaves out of the drawing. An index past the end gives an empty string.
QString EquityCurveWidget::tooltipAt(std::size_t shownIndex) const
{
    const std::size_t i = firstShown() + shownIndex;
    if (!input_.series || i >= input_.series->size()) {
        return {};
    }
    return equityTooltip((*input_.series)[i], kind_, input_.startingEquity);
}

void EquityCurveWidget::onHovered(const QPointF& point, bool state)
{
    if (!state || !input_.series || input_.series->empty()) {
        QToolTip::hideText();
        return;
    }
    // The x axis carries trade numbers, and this relies on them running from 1 in series order: x
    // = 12.4 rounds to trade 12, which is index 11. No range offset is added because the numbers
    // count over the whole series. The clamp maps a position just beyond either end to the end
    // point.
    const long number = std::lround(point.x());
    const long index = std::clamp<long>(number - 1, 0, static_cast<long>(input_.series->size()) - 1);
    QToolTip::showText(
        QCursor::pos(),
        equityTooltip((*input_.series)[static_cast<std::size_t>(index)], kind_, input_.startingEquity),
        view_);
}

void EquityCurveWidget::redraw()
{
    for (std::size_t i = 0; i < rangeButtons_.size(); ++i) {
        ui::setStyleRole(rangeButtons_[i], "active", kEquityRanges[i] == range_ ? "true" : "false");
    }
    for (std::size_t i = 0; i < kindButtons_.size(); ++i) {
        ui::setStyleRole(kindButtons_[i], "active",
                         static_cast<int>(i) == static_cast<int>(kind_) ? "true" : "false");
    }

    // Gives the reference below something to bind to when there is no series, so the rest can
    // treat that case as an empty curve.
    const std::vector<EquitySeriesPoint> none;
    const std::vector<EquitySeriesPoint>& all = input_.series ? *input_.series : none;
    // One pass over the curve (a long one is megabytes): the headline's extremes over all of it,
    // the plotted values and their extremes over the range shown.
    const std::size_t first = firstShown();
    const std::size_t count = all.size() - first;
    // Kept between redraws: a long curve's values are megabytes the next commit need not fault in.
    std::vector<double>& values = values_;
    values.resize(count);
    double lowestDrawdown = 0;
    // Starts from the first point rather than from 0, so a curve that is below zero throughout
    // peaks under the starting equity: from 10,000 with points at -50 and -200, the peak reads
    // 9,950. The lowest drawdown does start at 0, which is its value when no point lies below.
    double highest = all.empty() ? 0 : all.front().equity;
    // Opposite infinities let the first plotted value set both bounds. They stay infinite when
    // nothing is plotted, and the early return below keeps them away from the axis arithmetic.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    const double startingEquity = input_.startingEquity;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const EquitySeriesPoint& p = all[i];
        lowestDrawdown = std::min(lowestDrawdown, p.drawdown);
        highest = std::max(highest, p.equity);
        if (i >= first) {
            const double v = valueOf(p, kind_, startingEquity);
            values[i - first] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const double net = input_.netPnl;
    // Set before the early return, so the header line is refreshed for an empty curve as well.
    net_->setText(QStringLiteral("Net ") +
                  coloured((net >= 0 ? QStringLiteral("+") : QString()) + ui::money(net),
                           net >= 0 ? "#34d399" : "#f87171") +
                  QStringLiteral(" · Performance Max DD ") + coloured(ui::money(lowestDrawdown), "#f87171") +
                  QStringLiteral(" · Peak ") + ui::money(input_.startingEquity + highest).toHtmlEscaped());

    if (count == 0) {
        empty_->setText(range_ == EquityRange::All
                            ? QStringLiteral("Close trades to build your equity curve.")
                            : QStringLiteral("No closed trades in this range."));
        body_->setCurrentWidget(empty_);
        // The line and axes keep their former content here, hidden behind the message, until a
        // redraw with points replaces them.
        return;
    }
    body_->setCurrentWidget(view_);

    // Each stretch's lowest and highest point are kept, so a thinned curve never hides a drawdown.
    const std::vector<std::size_t> drawn = lineDecimation(values, kMaxDrawnPoints);
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(drawn.size()));
    for (const std::size_t at : drawn) {
        // `at` counts within the range, like `values`, whereas `all` needs the offset: with first
        // = 25 and at = 3, the point pairs all[28] with values[3].
        points.append(QPointF(all[first + at].tradeNumber, values[at]));
    }
    // Every change of an axis or of the pen lays a line out again, stroke and all: they are set
    // while the lines are empty and the points come last, so that the line is laid out once.
    line_->clear();
    straight_->clear();
    const QColor colour =
        kind_ == EquitySeriesKind::Drawdown ? QColor(0xf8, 0x71, 0x71) : QColor(0x34, 0xd3, 0x99);
    QPen pen(ui::themed(colour));
    pen.setWidthF(2.2);
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{line_, straight_}) {
        if (series->pen() != pen) {
            series->setPen(pen);
        }
        series->setName(kindName(kind_));
    }

    const double x0 = all[first].tradeNumber;
    const double x1 = all.back().tradeNumber;
    // A single trade would give a range of zero width, so it is widened by one. Ticks follow the
    // point count between 2, the least the axis can use, and 7: one point gives 2, four give 4,
    // 300 give 7.
    axisX_->setRange(x0, x1 > x0 ? x1 : x0 + 1);
    axisX_->setTickCount(std::clamp<int>(static_cast<int>(count), 2, 7));

    // A flat curve has no span for niceStep to work with. If every value is 500, the bounds become
    // 499 and 501 and the step 0.5.
    if (hi - lo < 1e-9) {
        hi += 1;
        lo -= 1;
    }
    const double step = niceStep(hi - lo);
    // Rounding outwards to multiples of the step keeps the whole curve inside the plot and puts a
    // grid line at 0 whenever the curve crosses it. Values from -130 to 1,104 have a step of 500
    // and an axis from -500 to 1,500.
    const double from = std::floor(lo / step) * step;
    const double to = std::ceil(hi / step) * step;
    // Old categories must go first: the axis refuses a label it already has and an end value that
    // is not above the last one. categoriesLabels returns a copy, so removing inside the loop does
    // not disturb it.
    for (const QString& label : axisY_->categoriesLabels()) {
        axisY_->remove(label);
    }
    axisY_->setStartValue(from);
    // The half step of slack keeps the top label when repeated addition leaves v slightly above
    // `to`.
    for (double v = from; v <= to + step / 2; v += step) {
        // Adding steps up from a negative start can miss 0 by a tiny amount; without the snap, a v
        // of -1e-13 would be labelled "-$0".
        axisY_->append(axisMoney(std::fabs(v) < step / 1e6 ? 0 : v), v);
    }
    axisY_->setRange(from, to);
    (points.size() <= static_cast<qsizetype>(ui::kMaxSmoothPoints) ? static_cast<QXYSeries*>(line_)
                                                                   : straight_)
        ->replace(points);
}

} // namespace qm::dash
