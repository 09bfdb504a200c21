#pragma once
// A running application for interface tests: a temporary home (XDG_DATA_HOME and HOME point into
// it before any store is created), a clock and timers moved by hand, and desktop services that
// record instead of opening system dialogs.

#include "app/application.h"
#include "shell/desktop_services.h"
#include "store/manual_timing.h"

#include <QColor>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;

namespace qm::test {

// Points the per-user folders into a fresh temporary folder for as long as it lives.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldData_;
};

class RecordingDesktop final : public DesktopServices
{
public:
    Expected<void> openFolder(const std::string& path) override;
    Expected<void> openLink(const std::string& url) override;
    Expected<void> copyText(const std::string& text) override;
    std::optional<ChosenFile> chooseFile(const AcceptedTypes& accepted) override;
    Expected<void> deliverFile(const std::string& name, std::string_view content,
                               const std::string& type) override;

    std::vector<std::string> delivered;
    std::vector<std::string> deliveredContent; // beside `delivered`
    std::vector<std::string> deliveredTypes;
    std::vector<std::string> copied;
    // What the next file chooser returns (once); nothing stands for a cancelled chooser.
    std::optional<ChosenFile> nextChosenFile;
};

// 2025-03-04T15:00:00Z unless a test says otherwise.
Instant defaultStart();

class TestApp
{
public:
    explicit TestApp(Instant start = defaultStart());
    ~TestApp();

    // Starts the application; `acknowledged` stores the disclaimer acknowledgement first and
    // `journal` is written as the local mirror before the start.
    void start(LocalStoreOptions local = {}, std::optional<Journal> journal = std::nullopt,
               bool acknowledged = false);

    // Ends the application (its stores closed), so that start() can run it again on the same home.
    void stop() { app_.reset(); }

    Application& app() { return *app_; }
    AppRoot& root();
    QWidget* host();

    TemporaryHome home;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    RecordingDesktop desktop;
    // When set before start(), the application gets these services instead of `desktop`.
    DesktopServices* desktopInUse = nullptr;

private:
    std::unique_ptr<Application> app_;
};

// A journal that has been through the setup: starting balance, setup complete.
Journal setUpJournal(Instant now, double startingBalance = 50000);
// A closed trade of the account with that result, opened an hour before it closed.
TradePtr closedTrade(const std::string& id, const std::string& accountId, double pnl, Instant closedAt,
                     double rMultiple = -1);
// The journal with the trade put first.
Journal withTrade(Journal journal, TradePtr trade);

// The visible widget of that type and name under `parent` (the last one created when several).
template <class T> T* visibleChild(QWidget* parent, const QString& name)
{
    T* found = nullptr;
    for (T* w : parent->template findChildren<T*>(name)) {
        if (w->isVisible()) {
            found = w;
        }
    }
    return found;
}
QWidget* visibleWidget(QWidget* parent, const QString& name);
QPushButton* visibleButton(QWidget* parent, const QString& name);

// The colour the widget draws its text in, once its style sheets have been applied.
QColor textColour(QWidget* widget);
// The colour of one pixel of the widget as drawn on screen (its parents' painting included).
QColor drawnColour(QWidget* widget, QPoint at);

// The dialog on top, or null; its title and message.
QWidget* topDialog(QWidget* host);
QString dialogTitle(QWidget* dialog);
QString dialogMessage(QWidget* dialog);
int openDialogCount(QWidget* host);

// The visible toast's text and kind ("success" / "error"), empty without one.
QString toastText(QWidget* host);
QString toastKind(QWidget* host);

// Clicks a button with the mouse and lets posted events run.
void click(QPushButton* button);
void settle();

} // namespace qm::test
