#pragma once
// The Trade Log (screen `trades`): header with "Import Trades", the summary tiles, and the four
// tabs (Active Trades, Calendar, Closed Trades, Charts). The page starts afresh at every visit
// (startVisit); the search text lives in the root and survives.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"

#include <QWidget>

#include <array>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace qm {

class ActiveTradesTab;
class CalendarTab;
class ChartsTab;
class ClosedTradesTab;
class ImportWizard;
struct ImportWizardProps;
namespace ui {
class StatTile;
}

class TradeLogScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Tab { Active, Calendar, Closed, Charts };

    TradeLogScreen(TradeLogActions actions, ScreenServices services, QWidget* parent = nullptr);
    void setProps(const TradeLogProps& props);
    // Called when the page is shown: chooses the tab again, reads the filters, clears the
    // quick-close row and day filter, and takes a pending import or charts request.
    void startVisit(const TradeLogProps& props);

    // Operations for the calendar and the charts.
    void setDayFilter(const std::string& dayKey);
    void applyDrillDown(std::string_view dimension, std::string_view label);

    void setTab(Tab tab);
    Tab tab() const { return tab_; }
    bool importWizardOpen() const;
    ImportWizard* importWizard() const { return importWizard_; }
    ActiveTradesTab* activeTab() const { return active_; }
    ClosedTradesTab* closedTab() const { return closed_; }
    CalendarTab* calendarTab() const { return calendar_; }
    ChartsTab* chartsTab() const { return charts_; }

private:
    void applyProps(const TradeLogProps& props);
    void render();
    void renderTiles();
    void takeRequests();
    bool hasOpenTrade() const;
    // Quick Close: checks the figures, asks, then hands the close to the root.
    bool quickClose(const std::string& tradeId, double exitPrice, std::optional<double> fees);
    void openImport();
    ImportWizardProps importProps() const;
    void closeImport();

    TradeLogActions actions_;
    ScreenServices services_;
    TradeLogProps props_;
    TradeListPtr tilesFrom_;
    TradeListPtr openFrom_;
    std::vector<TradePtr> openTrades_; // the account trades without an exit, in stored order

    Tab tab_ = Tab::Calendar;
    int seenImportRequest_ = 0;
    int seenChartsRequest_ = 0;

    QWidget* noTrades_;
    ImportWizard* importWizard_ = nullptr; // made at the first opening, over the window
    QWidget* content_;
    ui::StatTile* pnlTile_;
    ui::StatTile* tradesTile_;
    ui::StatTile* winRateTile_;
    ui::StatTile* profitFactorTile_;
    ui::StatTile* feesTile_;
    std::array<QPushButton*, 4> tabButtons_{};
    QLabel* activeBadge_;
    QStackedWidget* tabs_;
    ActiveTradesTab* active_;
    ClosedTradesTab* closed_;
    CalendarTab* calendar_;
    ChartsTab* charts_;
};

} // namespace qm
