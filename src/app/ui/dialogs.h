#pragma once
// The alert and confirm dialogs: modal over the whole window, awaitable either with a callback or
// with a local event loop (alertAndWait, ask). Several may be open at once, each new one on top,
// and each closes only itself.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace qm::ui {

enum class DialogTone { Default, Warning, Destructive };

struct AlertOptions {
    QString title; // optional
    QString message;
    DialogTone tone = DialogTone::Default;
    QString buttonLabel = QStringLiteral("OK");
};

struct ConfirmOptions {
    QString title; // optional
    QString message;
    QString confirmLabel = QStringLiteral("Confirm");
    QString cancelLabel = QStringLiteral("Cancel");
    DialogTone tone = DialogTone::Default;
};

class DialogLayer;

class Dialogs : public QObject
{
    Q_OBJECT
public:
    // Dialogs are drawn over `host` (the window's top widget).
    explicit Dialogs(QWidget* host);
    ~Dialogs() override;

    // Shows the alert and returns at once; `done` runs when it is closed.
    void alert(const AlertOptions& options, std::function<void()> done = {});
    // Shows the question and returns at once; `done` gets true when confirmed.
    void confirm(const ConfirmOptions& options, std::function<void(bool)> done);

    // The same, waiting in a local event loop until the trader answers.
    void alertAndWait(const AlertOptions& options);
    bool ask(const ConfirmOptions& options);

    int openCount() const;

signals:
    void opened();
    void closed();

private:
    void open(DialogLayer* layer);
    void forget(DialogLayer* layer);

    QWidget* host_;
    std::vector<QPointer<DialogLayer>> open_;
};

} // namespace qm::ui
