/*
 * Builds a layer whose single card sits in the middle of a scroll area, with stretches on all four
 * sides taking up the spare room. The constructor makes the whole widget tree but leaves the card
 * empty, so callers fill it through cardLayout().
 */
#include "app/ui/card_layer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm::ui {

CardLayer::CardLayer(QWidget* host, LayerRank rank, QColor backdrop, int maxCardWidth)
    : Layer(host, rank, backdrop)
{
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent: setWidget() below hands the body to the scroll area, which then
    // owns it and everything laid out in it.
    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* centre = new QVBoxLayout(body);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch(1);
    card_ = new QFrame;
    card_->setProperty("role", QStringLiteral("overlayCard"));
    card_->setMaximumWidth(maxCardWidth);
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(32, 30, 32, 30);
    cardLayout_->setSpacing(14);
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The card takes its full width when there is room and shrinks with the window otherwise.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Stretch 100 against 1 on either side gives the card nearly the whole row until its maximum
    // width stops it; the side stretches then share what is left.
    row->addWidget(card_, 100);
    row->addStretch(1);
    centre->addLayout(row);
    centre->addStretch(1);
    scroll->setWidget(body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void CardLayer::showEvent(QShowEvent* event)
{
    Layer::showEvent(event);
    scroll_->verticalScrollBar()->setValue(0);
    scroll_->horizontalScrollBar()->setValue(0);
}

} // namespace qm::ui
