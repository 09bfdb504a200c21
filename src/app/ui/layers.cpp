#include "app/ui/layers.h"

#include "app/ui/palette.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace qm::ui {

Layer::Layer(QWidget* host, LayerRank rank, QColor backdrop, bool fillsHost)
    : QWidget(host), rank_(rank), backdrop_(backdrop), fillsHost_(fillsHost)
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (fillsHost_) {
        setGeometry(host->rect());
    }
    host->installEventFilter(this);
    hide();
}

void Layer::showLayer()
{
    if (fillsHost_) {
        setGeometry(parentWidget()->rect());
    }
    show();
    restackLayers(parentWidget());
}

bool Layer::eventFilter(QObject* watched, QEvent* event)
{
    if (fillsHost_ && watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void Layer::paintEvent(QPaintEvent*)
{
    if (backdrop_.alpha() == 0) {
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), themed(backdrop_));
}

bool Layer::focusNextPrevChild(bool next)
{
    // Walk the focus chain from the current widget and stop at the first focusable control of
    // this layer, so the keyboard never reaches what lies underneath.
    QWidget* start = focusWidget();
    if (!start || !isAncestorOf(start)) {
        start = this;
    }
    QWidget* w = start;
    for (int guard = 0; guard < 1000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) {
            break;
        }
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void restackLayers(QWidget* host)
{
    std::vector<Layer*> layers;
    for (QObject* child : host->children()) {
        if (auto* layer = qobject_cast<Layer*>(child)) {
            layers.push_back(layer);
        }
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Layer* a, const Layer* b) {
        return static_cast<int>(a->rank()) < static_cast<int>(b->rank());
    });
    for (Layer* layer : layers) {
        layer->raise();
    }
}

} // namespace qm::ui
