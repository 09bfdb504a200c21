#pragma once
// What the window shows for the root: the sidebar, the current screen (with the banners the root
// draws above the dashboard and the Log Trade form) and the overlays, redrawn from the root's
// state whenever it changes. Screens are given new props only while they are shown; a hidden
// screen catches up when it is shown again.

#include "app/screen_api/navigation.h"

#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLayout;
class QScrollArea;
class QStackedWidget;

namespace qm {

class AccountSetupOverlay;
class AppRoot;
class DashboardScreen;
class DisclaimerOverlay;
class GuardBanner;
class LogTradeScreen;
class MyAccountScreen;
class ReviewPrompt;
class ReviewScreen;
class SettingsOverlay;
class SetupTagsTab;
class Sidebar;
class TradeDetailDialog;
class TradeLogScreen;
class TradingPlanScreen;

class AppFrame : public QWidget
{
    Q_OBJECT
public:
    // Overlays are placed on `host`, the window's top widget.
    AppFrame(AppRoot& root, QWidget* host);

    void renderAll();

    Sidebar* sidebar() const { return sidebar_; }
    SettingsOverlay* settings() const { return settings_; }
    DashboardScreen* dashboard() const { return dashboard_; }
    QWidget* screenWidget(Screen screen) const;

protected:
    // Below 1100 px narrower page margins give the pages room.
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(int changes);
    void renderScreen(Screen screen);
    void renderOverlays(int changes);
    void focusTopOverlay();
    QScrollArea* page(QWidget* content, QWidget* above = nullptr);

    AppRoot& root_;
    QWidget* host_;
    Sidebar* sidebar_;
    std::vector<QLayout*> pageLayouts_;
    QStackedWidget* stack_;
    GuardBanner* dashboardBanner_;
    GuardBanner* logTradeBanner_;
    QLabel* loggingTo_;
    DashboardScreen* dashboard_;
    TradeLogScreen* tradeLog_;
    ReviewScreen* review_;
    LogTradeScreen* logTrade_;
    TradingPlanScreen* plans_;
    MyAccountScreen* account_;
    DisclaimerOverlay* disclaimer_;
    AccountSetupOverlay* setup_;
    ReviewPrompt* reviewPrompt_;
    SettingsOverlay* settings_;
    SetupTagsTab* setupTags_;
    TradeDetailDialog* tradeDetail_;
    std::array<bool, 6> stale_{};
};

} // namespace qm
