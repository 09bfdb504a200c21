#pragma once
// The one window: "Quellmark", 1280 x 820, at least 980 x 720, with the system's frame. Its top
// widget hosts the frame (sidebar and screens) and every layer drawn over it.

#include <QMainWindow>

#include <functional>
#include <memory>

namespace qm {

class AppFrame;
class AppRoot;
namespace ui {
class Dialogs;
class Toasts;
} // namespace ui

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    QWidget* host() const { return host_; }
    ui::Dialogs& dialogs() { return *dialogs_; }
    ui::Toasts& toasts() { return *toasts_; }

    // Builds the frame for the root; the window shows nothing but its background before.
    void attach(AppRoot& root);
    AppFrame* frame() const { return frame_; }

    // Told when the trader closes the window (its geometry is kept then).
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* host_;
    ui::Dialogs* dialogs_;
    ui::Toasts* toasts_;
    AppFrame* frame_ = nullptr;
    AppRoot* root_ = nullptr;
    std::function<void()> closeHandler_;
};

} // namespace qm
