/*
 * Shows alerts and questions as layers over the host widget, each answered exactly once at most.
 * Dialogs creates a DialogLayer, records it and opens it; a button, a key or a click beside the
 * card leads to finish(), which hides the layer, gives the focus back, schedules deletion and runs
 * the callback. The waiting variants are the same calls with a callback that ends a local event
 * loop. The layer's destruction then removes it from the record and emits closed().
 */
#include "app/ui/dialogs.h"

#include "app/ui/layers.h"
#include "app/ui/palette.h"
#include "app/ui/widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::ui {

namespace {

// The colours of one tone: a translucent border for the card, a fainter ring around it, and the
// opaque accent of the primary button with the text colour that goes on it.
struct ToneColours {
    QColor border;
    QColor ring;
    QColor accent;
    QColor accentText;
};

ToneColours toneColours(DialogTone tone)
{
    switch (tone) {
    case DialogTone::Warning:
        return {QColor(251, 191, 36, 89), QColor(251, 191, 36, 41), QColor(0xfb, 0xbf, 0x24),
                QColor(0x1c, 0x16, 0x08)};
    case DialogTone::Destructive:
        return {QColor(248, 113, 113, 89), QColor(248, 113, 113, 41), QColor(0xf8, 0x71, 0x71),
                QColor(0x1c, 0x0a, 0x0a)};
    case DialogTone::Default:
        // Leaves the switch so that the return below serves the default tone and also any value
        // outside the enum.
        break;
    }
    return {QColor(52, 211, 153, 89), QColor(52, 211, 153, 41), QColor(0x34, 0xd3, 0x99), QColor(0x04, 0x12, 0x0b)};
}

QString toneKey(DialogTone tone)
{
    switch (tone) {
    case DialogTone::Warning:
        return QStringLiteral("warning");
    case DialogTone::Destructive:
        return QStringLiteral("destructive");
    case DialogTone::Default:
        break;
    }
    return QStringLiteral("default");
}

} // namespace

// One dialog: the dark layer over the window with its card in the middle.
class DialogLayer : public Layer
{
public:
    using Done = std::function<void(bool)>;

    DialogLayer(QWidget* host, DialogTone tone, const QString& title, const QString& message,
                const QString& confirmLabel, const QString& cancelLabel, bool isConfirm, Done done)
        : Layer(host, LayerRank::Dialog, QColor(0, 0, 0, 191)), isConfirm_(isConfirm), done_(std::move(done))
    {
        setObjectName(QStringLiteral("dialogLayer"));
        setProperty("dialogKind", isConfirm ? QStringLiteral("confirm") : QStringLiteral("alert"));
        setProperty("tone", toneKey(tone));
        const ToneColours colours = toneColours(tone);

        ring_ = new QFrame(this);
        ring_->setObjectName(QStringLiteral("dialogRing"));
        // The ring's layout keeps 6 px on each side, so 432 px here leaves the card its 420.
        ring_->setMaximumWidth(420 + 12);
        ring_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The rule names the object because an unqualified one would also apply to the widgets
        // inside the ring.
        ring_->setStyleSheet(QStringLiteral("QFrame#dialogRing { background: %1; border-radius: 30px; }")
                                 .arg(cssColour(themed(colours.ring))));
        auto* card = new QFrame(ring_);
        card->setObjectName(QStringLiteral("dialogCard"));
        card->setStyleSheet(
            QStringLiteral("QFrame#dialogCard { background: %1; border: 1px solid %2; border-radius: 24px; }")
                .arg(cssColour(themed(QColor(0x0c, 0x0c, 0x0f))), cssColour(themed(colours.border))));
        auto* ringLayout = new QVBoxLayout(ring_);
        ringLayout->setContentsMargins(6, 6, 6, 6);
        ringLayout->addWidget(card);

        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(28, 28, 28, 28);
        layout->setSpacing(12);
        // An empty title adds no label at all, so no gap is left above the message.
        if (!title.isEmpty()) {
            auto* titleLabel = makeLabel(title);
            titleLabel->setObjectName(QStringLiteral("dialogTitle"));
            titleLabel->setWordWrap(true);
            titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 20px; font-weight: 900;")
                                          .arg(cssColour(themed(colour::white, true))));
            layout->addWidget(titleLabel);
        }
        auto* messageLabel = makeLabel(message);
        messageLabel->setObjectName(QStringLiteral("dialogMessage"));
        messageLabel->setWordWrap(true);
        messageLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: 400;")
                                        .arg(cssColour(themed(colour::zinc300, true))));
        layout->addWidget(messageLabel);
        layout->addSpacing(8);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addStretch(1);
        // An alert has no cancel button and cancel_ stays null, which the key handling has to
        // check.
        if (isConfirm_) {
            cancel_ = makeButton(cancelLabel, QStringLiteral("ghost"));
            cancel_->setObjectName(QStringLiteral("dialogCancel"));
            buttons->addWidget(cancel_);
            connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });
        }
        primary_ = new QPushButton(buttonText(confirmLabel));
        primary_->setObjectName(isConfirm_ ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogButton"));
        primary_->setCursor(Qt::PointingHandCursor);
        primary_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %1; border-radius: 12px;"
                           " padding: 10px 18px; font-weight: %3; }"
                           "QPushButton:focus { border: 1px solid %4; }")
                .arg(cssColour(themed(colours.accent)), cssColour(themed(colours.accentText, true)),
                     isConfirm_ ? QStringLiteral("900") : QStringLiteral("800"),
                     cssColour(themed(colour::white))));
        buttons->addWidget(primary_);
        // Alerts report true here as well; finish() turns that into false because there is no
        // question to confirm.
        connect(primary_, &QPushButton::clicked, this, [this] { finish(true); });
        layout->addLayout(buttons);

        // The card is 420 px wide when the window allows, narrower otherwise.
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(ring_, 100);
        row->addStretch(1);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->addStretch(1);
        outer->addLayout(row);
        outer->addStretch(1);
    }

    void open()
    {
        // Must be read before the layer is shown and the primary button takes the focus, or the
        // widget to return to would be lost.
        previousFocus_ = QApplication::focusWidget();
        showLayer();
        primary_->setFocus(Qt::OtherFocusReason);
    }

    // Closes this dialog with the answer (an alert ignores it).
    void finish(bool confirmed)
    {
        // The layer lives on until its deferred deletion, so a second click or key press could
        // still get here. The flag keeps the callback from running twice.
        if (finished_) {
            return;
        }
        finished_ = true;
        hide();
        // The pointer turns null if that widget was destroyed while the dialog was open, and a
        // widget hidden in the meantime is not given the focus.
        if (previousFocus_ && previousFocus_->isVisible()) {
            previousFocus_->setFocus(Qt::OtherFocusReason);
        }
        // Moved into a local so that the callback does not depend on this object's lifetime. It
        // runs last, with the layer already hidden, so it can open another dialog, and finish()
        // reads no member once it has started.
        Done done = std::move(done_);
        deleteLater();
        if (done) {
            // The answer is true only for a confirmed question; an alert passes false however it
            // was closed.
            done(isConfirm_ && confirmed);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            finish(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // Enter presses the focused button, as it would in a browser; the primary by default.
            QWidget* focused = focusWidget();
            // For an alert cancel_ is null, so Enter takes the other branch and closes it through
            // the primary path.
            if (cancel_ && focused == cancel_) {
                finish(false);
            } else {
                finish(true);
            }
            return;
        }
        default:
            break;
        }
        Layer::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A click beside the card answers "no" to a question and does nothing to an alert.
        if (isConfirm_ && !ring_->geometry().contains(event->position().toPoint())) {
            finish(false);
        }
        // Accepted in both cases, so that the click does not travel on to the widget under the
        // layer.
        event->accept();
    }

private:
    bool isConfirm_;
    Done done_;
    bool finished_ = false;
    QFrame* ring_ = nullptr;
    QPushButton* primary_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // Guarded because the widget belongs to the page below and may be destroyed while the dialog
    // is open.
    QPointer<QWidget> previousFocus_;
};

// The host is also the QObject parent, so this object is destroyed with it.
Dialogs::Dialogs(QWidget* host) : QObject(host), host_(host) {}

// Open dialogs go with the window; their answers are never given. A local event loop still
// waiting in ask() is ended by the application's own exit, which ends every running loop.
Dialogs::~Dialogs() = default;

void Dialogs::alert(const AlertOptions& options, std::function<void()> done)
{
    // Adapts the callback without arguments to the layer's bool one and drops the answer. The
    // cancel label is empty because an alert builds no such button.
    auto* layer = new DialogLayer(host_, options.tone, options.title, options.message, options.buttonLabel, {},
                                  false, [done = std::move(done)](bool) {
                                      if (done) {
                                          done();
                                      }
                                  });
    open(layer);
}

void Dialogs::confirm(const ConfirmOptions& options, std::function<void(bool)> done)
{
    auto* layer = new DialogLayer(host_, options.tone, options.title, options.message, options.confirmLabel,
                                  options.cancelLabel, true, std::move(done));
    open(layer);
}

void Dialogs::alertAndWait(const AlertOptions& options)
{
    QEventLoop loop;
    // alert() returns at once, so the loop below does the waiting; closing the dialog runs this
    // callback and ends it.
    alert(options, [&loop] { loop.quit(); });
    loop.exec(QEventLoop::DialogExec);
}

bool Dialogs::ask(const ConfirmOptions& options)
{
    QEventLoop loop;
    // Starts as "no", so a loop that ends without an answer, as when the application exits, counts
    // as not confirmed.
    bool answer = false;
    confirm(options, [&loop, &answer](bool yes) {
        answer = yes;
        loop.quit();
    });
    loop.exec(QEventLoop::DialogExec);
    return answer;
}

int Dialogs::openCount() const
{
    int n = 0;
    for (const auto& layer : open_) {
        // A finished layer stays in the list until it is destroyed, so only visible ones count.
        // Visibility also depends on the parents: while the host is hidden the count is 0.
        if (layer && layer->isVisible()) {
            ++n;
        }
    }
    return n;
}

void Dialogs::open(DialogLayer* layer)
{
    // Recorded before it is shown, so openCount() already includes the new dialog when opened() is
    // emitted.
    open_.emplace_back(layer);
    // Covers every way a layer can go, whether deleted after its answer or destroyed with the
    // host. The captured pointer is only compared, not dereferenced.
    connect(layer, &QObject::destroyed, this, [this, layer] { forget(layer); });
    layer->open();
    emit opened();
}

void Dialogs::forget(DialogLayer* layer)
{
    // Guarded pointers are already null when destroyed() is emitted, so the null test is what
    // normally removes the entry.
    std::erase_if(open_, [layer](const QPointer<DialogLayer>& p) { return !p || p.data() == layer; });
    // Follows from the layer's destruction, not from finish(), so an answered dialog is reported
    // closed only once its deferred deletion has happened.
    emit closed();
}

} // namespace qm::ui
