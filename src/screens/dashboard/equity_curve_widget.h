#pragma once
// The equity curve: the scope's closed trades as a smooth line (balance, cumulative P&L or
// drawdown) over a chosen time range, with its header line and point tooltips.

#include "app/screen_api/derived_state.h"
#include "engine/equity_range.h"

#include <QFrame>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

class QChart;
class QChartView;
class QLineSeries;
class QSplineSeries;
class QValueAxis;
class QCategoryAxis;

namespace qm::dash {

enum class EquitySeriesKind { Balance, Pnl, Drawdown };

// The tooltip of one point: label (" / symbol"), date, then the plotted value named.
QString equityTooltip(const EquitySeriesPoint& point, EquitySeriesKind kind, double startingEquity);

struct EquityCurveInput {
    EquitySeriesPtr series;
    std::size_t cutByRange[kEquityRanges.size()] = {}; // first point per range
    double startingEquity = 0;
    double netPnl = 0;
};

class EquityCurveWidget : public QFrame
{
    Q_OBJECT
public:
    explicit EquityCurveWidget(QWidget* parent = nullptr);
    void setInput(const EquityCurveInput& input);

    EquityRange range() const { return range_; }
    EquitySeriesKind kind() const { return kind_; }
    void setRange(EquityRange range);
    void setKind(EquitySeriesKind kind);
    // The points drawn now (after the range cut), for the tooltips and tests.
    std::size_t firstShown() const;
    std::size_t shownCount() const;
    QString tooltipAt(std::size_t shownIndex) const;

private:
    void redraw();
    void onHovered(const QPointF& point, bool state);

    EquityCurveInput input_;
    EquityRange range_ = EquityRange::All;
    EquitySeriesKind kind_ = EquitySeriesKind::Pnl;
    QLabel* net_;
    std::array<QPushButton*, 5> rangeButtons_{};
    std::array<QPushButton*, 3> kindButtons_{};
    QStackedWidget* body_;
    QLabel* empty_;
    QChart* chart_;
    QChartView* view_;
    QSplineSeries* line_;   // up to a few hundred points
    QLineSeries* straight_; // more
    QValueAxis* axisX_;
    QCategoryAxis* axisY_;
    std::vector<double> values_; // the plotted values of the last redraw
};

} // namespace qm::dash
