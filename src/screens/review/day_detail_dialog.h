#pragma once
// Day Detail: one calendar day's figures, its violation banner and its trades in time order, over
// the window. A row opens the trade; "View all trades for this day" narrows the Closed Trades list
// to the day. A click outside the card, the close button or Escape closes it.

#include "app/ui/card_layer.h"
#include "model/records.h"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QStandardItemModel;
class QTableView;
class QFrame;

namespace qm {

namespace ui {
class StatTile;
}

class DayDetailDialog : public ui::CardLayer
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> close;
        std::function<void(const TradePtr&)> openTrade;
        std::function<void()> viewAll;
    };
    DayDetailDialog(QWidget* host, Actions actions);

    // The day's trades in time order.
    void setDay(const std::string& dayKey, std::vector<TradePtr> trades);
    const std::vector<TradePtr>& trades() const { return trades_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Actions actions_;
    std::vector<TradePtr> trades_;
    QLabel* title_;
    ui::StatTile* pnl_;
    ui::StatTile* winRate_;
    ui::StatTile* profitFactor_;
    ui::StatTile* count_;
    QFrame* banner_;
    QLabel* bannerText_;
    QStandardItemModel* model_;
    QTableView* table_;
};

} // namespace qm
