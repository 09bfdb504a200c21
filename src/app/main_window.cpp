/*
 * Sets up the window's styled host widget and its dialog and toast layers, then takes in the frame
 * once a root is attached. After that, it has the root refresh the trading day whenever the window
 * is shown, activated or left in a state other than minimized.
 */
#include "app/main_window.h"

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/ui/control_style.h"
#include "app/ui/dialogs.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/wheel_guard.h"

#include <QCloseEvent>
#include <QEvent>
#include <QVBoxLayout>

namespace qm {

MainWindow::MainWindow()
{
    // Before any field exists, so that every screen, overlay and dialog is covered.
    ui::installWheelGuard();
    ui::installControlStyle();
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quellmark"));
    resize(1280, 820);
    setMinimumSize(980, 720);
    host_ = new QWidget(this);
    host_->setObjectName(QStringLiteral("appRoot"));
    host_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(host_);
    ui::applyTheme(host_, ThemeMode::Dark);
    dialogs_ = new ui::Dialogs(host_);
    toasts_ = new ui::Toasts(host_);
}

MainWindow::~MainWindow() = default;

void MainWindow::attach(AppRoot& root)
{
    // The root is kept by address and used by later window events, so it must outlive them. Until
    // it is set, the handlers below skip the refresh, as events can arrive before attach().
    root_ = &root;
    frame_ = new AppFrame(root, host_);
    host_->layout()->addWidget(frame_);
    frame_->renderAll();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Back from sleep or from another program: the trading day may have rolled over meanwhile.
    if (root_ && event->type() == QEvent::ActivationChange && isActiveWindow()) {
        root_->refreshTradingDay();
    }
    // Covers more than restoring: maximizing, for example, also ends in a state that is not
    // minimized and refreshes.
    if (root_ && event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)) {
        root_->refreshTradingDay();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Runs before the base class handles the close, and returns nothing, so it cannot refuse the
    // close by a result.
    if (closeHandler_) {
        closeHandler_();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (root_) {
        root_->refreshTradingDay();
    }
}

} // namespace qm
