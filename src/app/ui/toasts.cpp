#include "app/ui/toasts.h"

#include "app/ui/layers.h"
#include "app/ui/palette.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::ui {

namespace {
constexpr int kSuccessMs = 2400;
constexpr int kErrorMs = 3600;
constexpr int kFadeMs = 180;
constexpr int kRemoveAfterFadeMs = 220;
constexpr int kEdge = 24;
} // namespace

class ToastLayer : public Layer
{
public:
    ToastLayer(QWidget* host, const QString& text, bool isError)
        : Layer(host, LayerRank::Toast, Qt::transparent, false)
    {
        setObjectName(QStringLiteral("toast"));
        setProperty("kind", isError ? QStringLiteral("error") : QStringLiteral("success"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground, false);

        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("toastText"));
        label_->setWordWrap(true);
        label_->setTextFormat(Qt::RichText);
        label_->setText(QStringLiteral("<div style=\"line-height:135%\">%1</div>").arg(text.toHtmlEscaped()));
        label_->setProperty("plainText", text);
        label_->setMaximumWidth(360);
        const QColor border = isError ? QColor(248, 113, 113, 128) : QColor(72, 255, 143, 115);
        const QColor ground = isError ? QColor(24, 8, 8, 245) : QColor(7, 20, 14, 245);
        const QColor ink = isError ? QColor(0xfe, 0xe2, 0xe2) : QColor(0xea, 0xff, 0xf1);
        label_->setStyleSheet(QStringLiteral("QLabel#toastText { background: %1; border: 1px solid %2;"
                                             " border-radius: 14px; padding: 14px 18px; color: %3;"
                                             " font-size: 14px; font-weight: 700; }")
                                  .arg(cssColour(themed(ground)), cssColour(themed(border)),
                                       cssColour(themed(ink, true))));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label_);
        host->installEventFilter(this);
    }

    void place()
    {
        adjustSize();
        const QWidget* host = parentWidget();
        move(host->width() - width() - kEdge, host->height() - height() - kEdge + offset_);
    }

    void startFade()
    {
        auto* effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
        auto* group = new QParallelAnimationGroup(this);
        auto* fade = new QPropertyAnimation(effect, "opacity", group);
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        auto* drop = new QPropertyAnimation(this, "pos", group);
        drop->setDuration(kFadeMs);
        drop->setStartValue(pos());
        drop->setEndValue(pos() + QPoint(0, 8));
        offset_ = 8;
        group->start(QAbstractAnimation::DeleteWhenStopped);
        QTimer::singleShot(kRemoveAfterFadeMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            place();
        }
        return Layer::eventFilter(watched, event);
    }

private:
    QLabel* label_;
    int offset_ = 0;
};

Toasts::Toasts(QWidget* host) : QObject(host), host_(host) {}

void Toasts::success(const QString& text) { show(text, false); }
void Toasts::error(const QString& text) { show(text, true); }

QWidget* Toasts::current() const { return current_.data(); }

void Toasts::show(const QString& text, bool isError)
{
    if (current_) {
        // At most one: the old one goes at once, without its fade.
        current_->hide();
        current_->deleteLater();
    }
    auto* toast = new ToastLayer(host_, text, isError);
    current_ = toast;
    toast->showLayer();
    toast->place();
    QPointer<ToastLayer> guard(toast);
    QTimer::singleShot(isError ? kErrorMs : kSuccessMs, toast, [guard] {
        if (guard) {
            guard->startFade();
        }
    });
}

} // namespace qm::ui
