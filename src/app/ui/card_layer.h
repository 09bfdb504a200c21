#pragma once
// A layer over the window holding one card in its middle, scrolling when the window is too small
// for it: the disclaimer, the initial account setup and the review prompt.

#include "app/ui/layers.h"

class QFrame;
class QScrollArea;
class QVBoxLayout;

namespace qm::ui {

class CardLayer : public Layer
{
    Q_OBJECT
public:
    CardLayer(QWidget* host, LayerRank rank, QColor backdrop, int maxCardWidth);
    QFrame* card() const { return card_; }
    QVBoxLayout* cardLayout() const { return cardLayout_; }

protected:
    // Every opening starts at the top of the card.
    void showEvent(QShowEvent* event) override;

private:
    QScrollArea* scroll_;
    QFrame* card_;
    QVBoxLayout* cardLayout_;
};

} // namespace qm::ui
