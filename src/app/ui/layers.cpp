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
    // Cycle among this layer's own focusable controls, so the keyboard never reaches what lies
    // underneath. They are taken from the layer itself rather than by walking the window's whole
    // focus chain, which on a full window runs to thousands of widgets.
    QList<QWidget*> controls;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            controls.push_back(w);
        }
    }
    if (controls.isEmpty()) {
        return true;
    }
    // Keep the order the focus chain gives them.
    QList<QWidget*> ordered;
    ordered.reserve(controls.size());
    QWidget* w = controls.front();
    for (qsizetype guard = 0; guard <= controls.size() * 64 && ordered.size() < controls.size(); ++guard) {
        if (controls.contains(w) && !ordered.contains(w)) {
            ordered.push_back(w);
        }
        w = w->nextInFocusChain();
    }
    for (QWidget* c : controls) {
        if (!ordered.contains(c)) {
            ordered.push_back(c); // out of the chain's reach: after the rest, in creation order
        }
    }
    const qsizetype at = ordered.indexOf(focusWidget());
    const qsizetype n = ordered.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    ordered[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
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
