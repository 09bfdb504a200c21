/*
 * Puts a proxy over Qt's Fusion style and changes three things: how check indicators are drawn,
 * how large they are, and that no focus rectangle appears. Everything else is passed on to Fusion.
 * installControlStyle() sets the proxy on the application once, and from then on Qt calls the
 * overrides whenever a widget is painted or measured.
 */
#include "app/ui/control_style.h"

#include "app/ui/palette.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace qm::ui {

namespace {

class ControlStyle final : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style it wraps.
    ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_IndicatorCheckBox:
        // Check marks in item views share the drawing of check boxes, so both look the same.
        case PE_IndicatorItemViewItemCheck:
            drawTick(option, painter);
            return;
        case PE_FrameFocusRect:
            // Buttons, entries and rows show the focus with their own border.
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
            // Leaves a 14 px box once drawTick() has kept back 4 px for the focus ring.
            return 18;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static void drawTick(const QStyleOption* option, QPainter* painter)
    {
        // A partly checked box counts as ticked for its colours; only the mark inside differs.
        const bool ticked = option->state & (State_On | State_NoChange);
        const bool enabled = option->state & State_Enabled;
        const bool hovered = option->state & State_MouseOver;
        const bool focused = option->state & State_HasFocus;
        // Room around the box for the focus ring.
        const int side = std::min(option->rect.width(), option->rect.height()) - 4;
        // Centres the square in the given rectangle and shifts it by half a pixel. For an 18 by 18
        // rectangle at 0, 0 the side is 14 and the box starts at 0 + 4 / 2 + 0.5 = 2.5 in both
        // directions.
        const QRectF box(option->rect.x() + (option->rect.width() - side) / 2.0 + 0.5,
                         option->rect.y() + (option->rect.height() - side) / 2.0 + 0.5, side, side);

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor fill = ticked ? themed(colour::emerald400) : themed(colour::zinc950);
        QColor rim = ticked || hovered ? themed(colour::emerald400) : themed(colour::zinc500, true);
        // Comes after the normal colours so that it overrides the hover rim. A ticked box fades to
        // 45%, while an empty one keeps its opaque fill.
        if (!enabled) {
            fill.setAlphaF(ticked ? 0.45 : 1.0);
            rim = themed(colour::zinc700);
        }
        // Painted before the box, so that the box's rim lies over the inner edge of the ring.
        if (focused) {
            QColor ring = themed(colour::emerald400);
            ring.setAlphaF(0.45);
            painter->setPen(QPen(ring, 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), 5, 5);
        }
        painter->setPen(QPen(rim, 1.5));
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 4, 4);
        if (ticked) {
            // The stroke grows with the box but never gets thinner than 2 px: a side of 14 gives
            // 2, a side of 28 gives 4.
            QPen pen(themed(colour::onEmerald, true), std::max(2.0, side / 7.0));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->setPen(pen);
            // The partly checked state gets a horizontal bar in place of the tick.
            if (option->state & State_NoChange) {
                painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                                  QPointF(box.right() - side * 0.25, box.center().y()));
            } else {
                QPainterPath tick;
                tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
                tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.71);
                tick.lineTo(box.left() + side * 0.77, box.top() + side * 0.31);
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            }
        }
        painter->restore();
    }
};

// Stays true for the rest of the process, so a second style is not created over the first.
bool installed = false;

} // namespace

void installControlStyle()
{
    // Without an application object the call returns before the flag is set, so a later call can
    // still install the style.
    if (installed || !qApp) {
        return;
    }
    installed = true;
    // The application takes ownership of the style.
    QApplication::setStyle(new ControlStyle);
}

} // namespace qm::ui
