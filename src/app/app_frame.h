#pragma once
// What the window shows for the root: the sidebar, the current screen (with the banners the root
// draws above the dashboard and the Log Trade form) and the overlays, redrawn from the root's
// state whenever it changes. Screens are given new props only while they are shown; a hidden
// screen catches up when it is shown again. Only the dashboard is built with the frame: the other
// screens and the larger overlays are built at their first need, or one by one once the window
// has been painted, so that the first paint waits for none of them.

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
    SettingsOverlay* settings();
    DashboardScreen* dashboard() const { return dashboard_; }
    QWidget* screenWidget(Screen screen);

protected:
    // Below 1100 px narrower page margins give the pages room.
    void resizeEvent(QResizeEvent* event) override;
    // The first paint starts building what was left for later.
    void paintEvent(QPaintEvent* event) override;

private:
    void render(int changes);
    void renderScreen(Screen screen);
    void renderOverlays(int changes);
    void focusTopOverlay();
    // An empty page of the stack (with what stands above its screen) and the screen placed in it.
    QScrollArea* page(QWidget* above = nullptr);
    void place(Screen screen, QWidget* content);
    // Each builds its part at the first call.
    TradeLogScreen* tradeLog();
    ReviewScreen* review();
    LogTradeScreen* logTrade();
    TradingPlanScreen* plans();
    MyAccountScreen* account();
    TradeDetailDialog* tradeDetail();
    ReviewPrompt* reviewPrompt();
    // Builds the next part not built yet, then asks for the one after it at the next turn of the
    // event loop.
    void buildNextLater();

    AppRoot& root_;
    QWidget* host_;
    Sidebar* sidebar_;
    std::vector<QLayout*> pageLayouts_; // by screen
    bool restStarted_ = false;
    QStackedWidget* stack_;
    GuardBanner* dashboardBanner_;
    GuardBanner* logTradeBanner_;
    QLabel* loggingTo_;
    DashboardScreen* dashboard_;
    TradeLogScreen* tradeLog_ = nullptr;
    ReviewScreen* review_ = nullptr;
    LogTradeScreen* logTrade_ = nullptr;
    TradingPlanScreen* plans_ = nullptr;
    MyAccountScreen* account_ = nullptr;
    DisclaimerOverlay* disclaimer_;
    AccountSetupOverlay* setup_;
    ReviewPrompt* reviewPrompt_ = nullptr;
    SettingsOverlay* settings_ = nullptr;
    SetupTagsTab* setupTags_ = nullptr;
    TradeDetailDialog* tradeDetail_ = nullptr;
    std::array<bool, 6> stale_{};
};

} // namespace qm
