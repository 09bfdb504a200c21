/*
 * Shows short success and error messages at the bottom right of a host widget, one at a time.
 * Toasts::show() replaces the toast on screen, builds a ToastLayer, places it and starts its
 * display timer. When that runs out the layer fades, drops a little and deletes itself. place()
 * has to run before the first paint, because it makes the text layout that paintEvent() only
 * draws.
 */
#include "app/ui/toasts.h"

#include "app/ui/layers.h"
#include "app/ui/palette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {
constexpr int kSuccessMs = 2400;
constexpr int kErrorMs = 3600;
constexpr int kFadeMs = 180;
// Longer than kFadeMs by 40 ms, so the animation has ended before the toast is deleted.
constexpr int kRemoveAfterFadeMs = 220;
constexpr int kEdge = 24;
} // namespace

// Drawn by hand: the text is laid out with a line height of 1.35 inside the 14 x 18 px padding,
// as wide as it needs up to 360 px.
class ToastLayer : public Layer
{
public:
    ToastLayer(QWidget* host, const QString& text, bool isError)
        : Layer(host, LayerRank::Toast, Qt::transparent, false), text_(text), isError_(isError)
    {
        setObjectName(QStringLiteral("toast"));
        setProperty("kind", isError ? QStringLiteral("error") : QStringLiteral("success"));
        setProperty("text", text);
        // Clicks pass through to whatever lies under the toast.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        font_ = font();
        font_.setPixelSize(14);
        font_.setBold(true);
        // No layout holds the toast in its corner, so it watches the host and moves itself on each
        // resize.
        host->installEventFilter(this);
    }

    // Sizes the toast to its text, then pins it to the corner. A text 200 px wide gives 200 + 36 =
    // 236 px across and, on one line, 18.9 + 28 = 46.9, rounded up to 47 px high. In a 1000 x 700
    // host it lands at 740, 629.
    void place()
    {
        const QFontMetricsF metrics(font_);
        const double natural = std::ceil(metrics.horizontalAdvance(text_)) + 2;
        // The limit for the text alone is 360 - 36 = 324 px; anything wider wraps at that width.
        const bool fits = natural <= kMaxWidth - 2 * kPadX;
        const double textWidth = fits ? natural : kMaxWidth - 2 * kPadX;
        // Sets height_, which the height below is worked out from.
        layOutText(textWidth, fits);
        const int w = static_cast<int>(std::ceil(textWidth + 2 * kPadX));
        const int h = static_cast<int>(std::ceil(height_ + 2 * kPadY));
        setFixedSize(w, h);
        const QWidget* host = parentWidget();
        move(host->width() - w - kEdge, host->height() - h - kEdge + offset_);
    }

    // The effect and the animations belong to the toast, so deleting it in mid-fade takes them
    // along.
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
        // Read only now, so the drop starts from wherever the last resize put the toast.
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

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = isError_ ? QColor(248, 113, 113, 128) : QColor(72, 255, 143, 115);
        const QColor ground = isError_ ? QColor(24, 8, 8, 245) : QColor(7, 20, 14, 245);
        const QColor ink = isError_ ? QColor(0xfe, 0xe2, 0xe2) : QColor(0xea, 0xff, 0xf1);
        p.setPen(QPen(themed(border), 1));
        p.setBrush(themed(ground));
        // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.setPen(themed(ink, true));
        textLayout_.draw(&p, QPointF(kPadX, kPadY));
    }

private:
    void layOutText(double width, bool oneLine)
    {
        textLayout_.setText(text_);
        textLayout_.setFont(font_);
        QTextOption option;
        option.setWrapMode(oneLine ? QTextOption::NoWrap : QTextOption::WordWrap);
        textLayout_.setTextOption(option);
        const double lineHeight = font_.pixelSize() * 1.35;
        const QFontMetricsF metrics(font_);
        textLayout_.beginLayout();
        double y = 0;
        while (true) {
            QTextLine line = textLayout_.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            // Centre the glyphs in the taller line, as the web's line-height does.
            line.setPosition(QPointF(0, y + (lineHeight - metrics.height()) / 2));
            y += lineHeight;
        }
        textLayout_.endLayout();
        height_ = y;
    }

    static constexpr double kMaxWidth = 360;
    static constexpr double kPadX = 18;
    static constexpr double kPadY = 14;

    QString text_;
    bool isError_;
    QFont font_;
    QTextLayout textLayout_;
    double height_ = 0;
    int offset_ = 0;
};

Toasts::Toasts(QWidget* host) : QObject(host), host_(host) {}

void Toasts::success(const QString& text)
{
    show(text, false);
}
void Toasts::error(const QString& text)
{
    show(text, true);
}

QWidget* Toasts::current() const
{
    // Still the toast while it fades; the QPointer turns null by itself once the toast is deleted.
    return current_.data();
}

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
    // The toast is the timer's context, so a replaced toast takes its pending timer with it and
    // cannot disturb its successor.
    QTimer::singleShot(isError ? kErrorMs : kSuccessMs, toast, [guard] {
        if (guard) {
            guard->startFade();
        }
    });
}

} // namespace qm::ui
