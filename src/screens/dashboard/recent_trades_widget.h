/*
 * Declares a card with a fixed number of trade rows that are refilled in place and report clicks
 * through a callback.
 */
#pragma once
// The six most recently opened trades in scope with their compliance, P&L and R.

#include "app/screen_api/derived_state.h"

#include <QFrame>

#include <array>
#include <functional>

class QGridLayout;
class QLabel;

namespace qm::dash {

class RecentTradesWidget : public QFrame
{
    Q_OBJECT
public:
    RecentTradesWidget(std::function<void()> viewAll, std::function<void(const TradePtr&)> open,
                       QWidget* parent = nullptr);
    void setTrades(std::vector<TradePtr> trades);
    // Returns the whole list last passed to setTrades, which may be longer than what the rows can
    // show.
    const std::vector<TradePtr>& trades() const { return trades_; }

private:
    struct Row {
        QFrame* frame;
        QLabel* symbol;
        QLabel* sub;
        QLabel* chip;
        QLabel* pnl;
        QLabel* r;
    };
    std::function<void(const TradePtr&)> open_;
    std::vector<TradePtr> trades_;
    // The array size sets how many trades can be seen; the constructor and setTrades both loop
    // over it.
    std::array<Row, 6> rows_{};
    QWidget* heads_;
    QLabel* empty_;
};

} // namespace qm::dash
