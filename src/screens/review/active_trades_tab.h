#pragma once
// The Trade Log's Active Trades tab: the open trades newest first, the one-line Quick Close, and
// the summary and risk-guard panels of the selected open trade.

#include "model/records.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace qm {

class TradeTableModel;
namespace ui {
class LabelValueRow;
class StatTile;
} // namespace ui

class ActiveTradesTab : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const TradePtr&)> manage;
        std::function<bool(const std::string& tradeId, double exitPrice, std::optional<double> fees)>
            quickClose;
        std::function<void()> logTrade;
    };

    explicit ActiveTradesTab(Actions actions, QWidget* parent = nullptr);

    // The open account trades in stored order, and whether recovery mode is on.
    void setTrades(const std::vector<TradePtr>& openTrades, bool recoveryActive);
    // A new visit: no selection, no quick-close row.
    void reset();

    void openQuickClose(const std::string& tradeId);
    std::string quickCloseTradeId() const { return quickCloseId_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    // Sizes the empty row under the chosen trade and lays the quick-close row over it.
    void placeQuickRow();
    int quickRowHeight() const;
    void renderPanels();
    void runQuickClose();
    void closeQuickClose();

    Actions actions_;
    std::vector<TradePtr> given_; // as handed in
    std::vector<TradePtr> open_;  // newest opened first
    bool recoveryActive_ = false;
    std::string selectedId_;
    std::string quickCloseId_;
    bool busy_ = false;

    QWidget* emptyPanel_;
    QWidget* body_;
    ui::StatTile* countTile_;
    ui::StatTile* riskTile_;
    QLabel* note_;
    QTableView* view_;
    TradeTableModel* model_;
    QWidget* quickRow_;
    QLabel* quickTitle_;
    QLineEdit* exitInput_;
    QLineEdit* feeInput_;
    QPushButton* closeButton_;
    std::vector<ui::LabelValueRow*> summaryRows_;
    QVBoxLayout* guardRows_;
};

} // namespace qm
