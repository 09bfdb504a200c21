#pragma once
// Success and error toasts: one at a time at the bottom right of the window, above everything but
// the dialogs, gone after 2.4 s (success) or 3.6 s (error) with a short fade.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace qm::ui {

class ToastLayer;

class Toasts : public QObject
{
    Q_OBJECT
public:
    explicit Toasts(QWidget* host);

    void success(const QString& text);
    void error(const QString& text);

    // The toast on screen, or null; for tests and screenshots.
    QWidget* current() const;

private:
    void show(const QString& text, bool isError);

    QWidget* host_;
    QPointer<ToastLayer> current_;
};

} // namespace qm::ui
