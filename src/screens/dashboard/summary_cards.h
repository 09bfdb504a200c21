#pragma once
// The row of summary cards: account equity, 30-day realized P&L, win rate and average R, and the
// daily loss remaining with its bar.

#include "engine/account_status.h"
#include "engine/dashboard_status.h"

#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;

namespace qm::ui {
class FlowGrid;
}

namespace qm::dash {

struct SummaryFigures {
    AccountStatus status;
    double last30DaysPnl = 0;
    AverageR averageR;
    std::optional<double> dailyCap;
};

class SummaryCards : public QWidget
{
    Q_OBJECT
public:
    explicit SummaryCards(QWidget* parent = nullptr);
    // Shows the cards whose widgets are in `visible`; hides itself when none is.
    void setFigures(const SummaryFigures& f, const QStringList& visible);

private:
    QFrame* equityCard_;
    QLabel* equity_;
    QLabel* cumulative_;
    QFrame* pnlCard_;
    QLabel* pnl30_;
    QFrame* winCard_;
    QLabel* winRate_;
    QLabel* winBasis_;
    QFrame* avgCard_;
    QLabel* avgR_;
    QLabel* avgBasis_;
    QFrame* dailyCard_;
    QLabel* dailyValue_;
    QLabel* dailyNote_;
    QFrame* dailyTrack_;
    QFrame* dailyBar_;
    double dailyShare_ = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void placeBar();
    ui::FlowGrid* grid_;
};

} // namespace qm::dash
