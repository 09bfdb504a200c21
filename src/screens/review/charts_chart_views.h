#pragma once
// The chart views of the Charts tab in the shared chart look: a bar chart (vertical or horizontal,
// each bar in its point's colour, else green from 0 up and red below) and the equity line. Long
// series are thinned for drawing; tooltips read the full series.

#include "engine/chart_data.h"
#include "engine/charts_view.h"

#include <QChartView>

#include <string>
#include <vector>

class QAbstractAxis;
class QAbstractBarSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QCategoryAxis;

namespace qm {

class BarChartView : public QChartView
{
    Q_OBJECT
public:
    BarChartView(Qt::Orientation orientation, ChartValueFormat format, QWidget* parent = nullptr);
    void setPoints(const std::vector<ChartPoint>& points, const std::string& currency);

    // The bars drawn (positions into the points given) and the tooltip of a drawn bar.
    const std::vector<std::size_t>& drawn() const { return drawn_; }
    QString tooltipOfBar(int drawnIndex) const;

private:
    void onHovered(bool status, int index);

    Qt::Orientation orientation_;
    ChartValueFormat format_;
    std::vector<ChartPoint> points_;
    std::vector<std::size_t> drawn_;
    std::string currency_;
    bool drawnOnce_ = false;
    QAbstractBarSeries* series_;
    QCategoryAxis* categories_;
    QCategoryAxis* values_;
};

class EquityChartView : public QChartView
{
    Q_OBJECT
public:
    explicit EquityChartView(QWidget* parent = nullptr);
    void setPoints(const EquityCurveSeries& series, const std::string& currency);

    std::size_t drawnCount() const { return drawnCount_; }
    // The tooltip of the trade nearest to a point of the horizontal axis (trade numbers from 1).
    QString tooltipAt(double x) const;

private:
    void onHovered(const QPointF& point, bool state);

    EquityCurveSeries series_;
    std::size_t drawnCount_ = 0;
    std::string currency_;
    bool drawnOnce_ = false;
    QLineSeries* line_;     // smooth, for a curve of few points
    QLineSeries* straight_; // for a curve of more points than a smooth line shows apart from it
    QScatterSeries* dot_;
    QValueAxis* axisX_;
    QCategoryAxis* axisY_;
};

} // namespace qm
