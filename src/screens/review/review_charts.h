#pragma once
// The Review page's two charts: the monthly discipline trend (average discipline score and the
// share of plan-following trades) and the underwater drawdown curve by trade number.

#include "engine/review_data.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QSplineSeries;
class QValueAxis;
class QCategoryAxis;

namespace qm::ui {
class ChartTooltip;
}

namespace qm {

class DisciplineTrendChart : public QWidget
{
    Q_OBJECT
public:
    explicit DisciplineTrendChart(QWidget* parent = nullptr);
    // Two points at least.
    void setPoints(const std::vector<TrendPoint>& points);
    // The tooltip of one point, for the hover and tests.
    QString tooltipAt(std::size_t index) const;
    std::size_t pointCount() const { return points_.size(); }

private:
    void onHovered(const QPointF& point, bool state);

    std::vector<TrendPoint> points_;
    QChart* chart_;
    QChartView* view_;
    QSplineSeries* discipline_;
    QSplineSeries* followed_;
    QCategoryAxis* axisX_;
    QValueAxis* axisY_;
    ui::ChartTooltip* tooltip_;
};

class DrawdownChart : public QWidget
{
    Q_OBJECT
public:
    explicit DrawdownChart(QWidget* parent = nullptr);
    // Two points at least. The list must outlive the next call (the page keeps it).
    void setPoints(const std::vector<DrawdownPoint>* points);
    QString tooltipAt(std::size_t index) const;
    // The points drawn: every point of a short curve, the deepest of each stretch of a long one.
    std::size_t drawnCount() const;

private:
    void onHovered(const QPointF& point, bool state);

    const std::vector<DrawdownPoint>* points_ = nullptr;
    std::size_t drawn_ = 0;
    // What the line and its axes were last set from.
    QList<QPointF> drawnPoints_;
    std::size_t drawnFrom_ = 0;
    double axisFrom_ = 0;
    double axisStep_ = 0;
    QChart* chart_;
    QChartView* view_;
    QSplineSeries* line_;   // a short curve
    QLineSeries* straight_; // a long one
    QValueAxis* axisX_;
    QCategoryAxis* axisY_;
    ui::ChartTooltip* tooltip_;
};

} // namespace qm
