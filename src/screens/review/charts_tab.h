#pragma once
// The Trade Log's Charts tab: the scope switch, six charts of the scope's closed trades, the edge
// insights, the Performance Breakdown by one of eleven dimensions (sortable, each row opening the
// Closed Trades list filtered to it) and the Playbook Performance table. Everything is computed by
// the engine when the inputs, the scope, the dimension or the sort change, and only while the tab
// is on screen.

#include "engine/breakdowns.h"
#include "engine/chart_data.h"
#include "engine/closed_trade_facts.h"
#include "engine/review_scope.h"
#include "model/records.h"

#include <QWidget>

#include <array>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;

namespace qm {

class BarChartView;
class EquityChartView;
class SerialWorker;

class ChartsTab : public QWidget
{
    Q_OBJECT
public:
    struct Actions {
        std::function<void(std::string_view dimension, std::string_view label)> drillDown;
    };
    struct Inputs {
        std::shared_ptr<const std::vector<TradePtr>> accountTrades; // the active account's trades
        std::shared_ptr<const std::vector<TradePtr>> allTrades;     // every trade of the journal
        std::vector<Playbook> playbooks;
        std::string activeAccountName;
        bool multipleAccounts = false;
        std::string currency = "USD";
    };

    explicit ChartsTab(Actions actions, QWidget* parent = nullptr);
    ~ChartsTab() override;
    void setInputs(Inputs inputs);
    // A new visit of the page: the active account's scope.
    void startVisit();

    ReviewScope scope() const { return scope_; }
    void setScope(ReviewScope scope);
    BreakdownDimension dimension() const { return dimension_; }
    void setDimension(BreakdownDimension dimension);
    void sortBy(BreakdownColumn column);
    // Rows as shown, for the tests.
    const std::vector<GroupStats>& breakdownRows() const { return rows_; }
    const std::vector<PlaybookStats>& playbookRows() const { return playbookRows_; }
    // Computes now whatever is out of date (done by itself when the tab is shown).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void computeScope();
    // While the tab is not shown and has never gathered its facts, gathers them and works the
    // charts out on a worker, so that the first opening finds them (or waits for what is left).
    void prepare();
    void renderCharts();
    void computeBreakdown();
    void renderBreakdown();
    void renderPlaybooks();
    void updateScrollNotes();

    Actions actions_;
    Inputs inputs_;
    ReviewScope scope_ = ReviewScope::Active;
    BreakdownDimension dimension_ = BreakdownDimension::Setup;
    BreakdownSort sort_;

    // What the figures were computed from; a change of any makes them stale.
    std::shared_ptr<const std::vector<TradePtr>> computedFrom_;
    ReviewScope computedScope_ = ReviewScope::Active;
    bool stale_ = true;
    // What the charts, the breakdown and the playbook table read of each closed trade, and the
    // list it was gathered from: carried to the next version of the list, so that a commit reads
    // only the trades it changed.
    std::vector<ClosedTradeFacts> facts_;
    std::shared_ptr<const std::vector<TradePtr>> factsFrom_;
    // The breakdown keys of each dimension asked for since the list last changed; a commit
    // carries those of the shown dimension with the facts and lets the others go.
    std::map<BreakdownDimension, BreakdownKeys> keysByDimension_;
    ChartsData data_;
    struct Prepared {
        std::vector<ClosedTradeFacts> facts;
        ChartsData data;
    };
    // The facts and charts being gathered on the worker, with the list and currency they are for.
    // A list changed since is reached from them as from facts the tab held.
    struct Preparation {
        std::shared_ptr<const std::vector<TradePtr>> source;
        std::string currency;
        std::future<Prepared> result;
    };
    std::optional<Preparation> preparing_;
    std::unique_ptr<SerialWorker> worker_;
    std::vector<GroupStats> groups_; // group order
    // The groups of each dimension shown since the figures were computed: going back to one costs
    // no walk over the trades.
    std::map<BreakdownDimension, std::vector<GroupStats>> groupsByDimension_;
    std::vector<GroupStats> rows_; // sorted
    std::vector<PlaybookStats> playbookRows_;
    // The insight sentences on screen, so that unchanged ones are not made again.
    std::vector<std::string> drawnInsights_;
    bool insightsDrawn_ = false;

    QWidget* scopeRow_;
    QPushButton* scopeActive_;
    QPushButton* scopeAll_;
    QLabel* scopeNote_;
    QWidget* placeholder_;
    QLabel* placeholderText_;
    QWidget* body_;
    EquityChartView* equity_;
    BarChartView* daily_;
    BarChartView* winLoss_;
    QLabel* winLossSubtitle_;
    BarChartView* bySetup_;
    BarChartView* rBuckets_;
    BarChartView* plan_;
    QVBoxLayout* insights_;
    QWidget* breakdown_;
    QComboBox* dimensionBox_;
    QStandardItemModel* breakdownModel_;
    QTableView* breakdownTable_;
    QLabel* breakdownNote_;
    QWidget* playbooks_;
    QStandardItemModel* playbookModel_;
    QTableView* playbookTable_;
    QLabel* playbookNote_;
};

} // namespace qm
