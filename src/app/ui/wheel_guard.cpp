#include "app/ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include <cstdlib>

namespace qm::ui {

namespace {

bool isValueField(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QSlider*>(widget);
}

// The field a wheel event over `widget` would reach: the widget itself, or the field whose inner
// part it is (the text line of a spin box or an editable drop-down).
QWidget* fieldUnder(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (isValueField(w)) {
            return w;
        }
        if (w->isWindow() || qobject_cast<QAbstractScrollArea*>(w)) {
            return nullptr;
        }
    }
    return nullptr;
}

bool canScroll(const QScrollBar* bar)
{
    return bar && bar->isEnabled() && bar->maximum() > bar->minimum();
}

// The nearest area around the field that can move in the wheel's direction, else the nearest one.
QAbstractScrollArea* scrollAreaAround(QWidget* field, bool vertical)
{
    QAbstractScrollArea* nearest = nullptr;
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            if (canScroll(vertical ? area->verticalScrollBar() : area->horizontalScrollBar())) {
                return area;
            }
            if (!nearest) {
                nearest = area;
            }
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nearest;
}

class WheelGuard final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            // By default a wheel turn gives these fields the focus, which would let it edit them.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && isValueField(widget) && widget->focusPolicy() == Qt::WheelFocus) {
                widget->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        }
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* field = widget ? fieldUnder(widget) : nullptr;
        if (!field || !wheelEditsField(field)) {
            return false;
        }
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
        if (QAbstractScrollArea* area = scrollAreaAround(field, vertical)) {
            QWidget* viewport = area->viewport();
            const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
            QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), delta, wheel->buttons(),
                                  wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                                  wheel->pointingDevice());
            QCoreApplication::sendEvent(viewport, &forwarded);
        }
        // Taken either way: the field keeps its value.
        event->accept();
        return true;
    }
};

QPointer<WheelGuard> installed;

} // namespace

bool wheelEditsField(const QWidget* widget)
{
    if (!widget || !isValueField(widget)) {
        return false;
    }
    if (qobject_cast<const QComboBox*>(widget)) {
        // An open list takes the wheel itself; the closed box never changes by it.
        return true;
    }
    return !widget->hasFocus();
}

void installWheelGuard()
{
    if (installed || !qApp) {
        return;
    }
    installed = new WheelGuard(qApp);
    qApp->installEventFilter(installed);
}

} // namespace qm::ui
