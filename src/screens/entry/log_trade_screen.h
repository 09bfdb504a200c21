#pragma once
// The Log Trade form (screen `new`): the trade's plan typed by the trader, its live risk figures
// against the plan and the account, and the log-trade gate that decides whether it is logged. The
// root draws the "Logging to" badge and the behaviour guard banner above it.
//
// The form starts from its defaults each time the screen is shown and keeps what was typed until
// the trader leaves the screen; a refusal or a failed save leaves every value as it was.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "engine/log_trade_figures.h"
#include "engine/log_trade_gate.h"
#include "engine/log_trade_values.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class LogTradeCalculator;
class LogTradeChecklist;
class LogTradeReview;
class LogTradeSummary;
class StepBar;

class LogTradeScreen : public QWidget
{
    Q_OBJECT
public:
    LogTradeScreen(LogTradeActions actions, ScreenServices services, QWidget* parent = nullptr);
    ~LogTradeScreen() override;
    void setProps(const LogTradeProps& props);

    // What the form holds and shows now (for tests and screenshots).
    const LogTradeValues& values() const { return values_; }
    const LogTradeFigures& figures() const { return figures_; }
    // Presses "Log Trade".
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTradeSection();
    void edit(const std::function<void(LogTradeValues&)>& change);
    void startFresh();
    void render();
    std::string openedAtNow() const;

    // The toolkit's own constraints on the fields, before any step of the gate.
    bool fieldsAcceptable();
    void runGate(GateStep from);
    void logTrade();

    void chooseScreenshot();
    void toggleScreenshotSection();
    void saveTemplate(const QString& name);

    LogTradeActions actions_;
    ScreenServices services_;
    LogTradeProps props_;
    LogTradeValues values_;
    LogTradeFigures figures_;
    bool startFreshOnShow_ = true;
    bool gateRunning_ = false;
    bool screenshotExpanded_ = true;

    StepBar* steps_;
    QLineEdit* symbol_;
    QComboBox* direction_;
    QLineEdit* entry_;
    QLineEdit* stop_;
    QLineEdit* target_;
    QLineEdit* size_;
    QPushButton* sizeGuideToggle_;
    QLabel* sizeGuide_;
    QDateTimeEdit* openedAt_;
    LogTradeCalculator* calculator_;
    LogTradeReview* review_;
    LogTradeChecklist* checklist_;
    LogTradeSummary* summary_;
};

} // namespace qm
