#pragma once
// Everything that is drawn over the screens lives in one stack of layers on the window's top
// widget, each filling it, in a fixed order from the bottom up: the trade detail dialog, the
// Settings panel, the review prompt, the initial account setup, the disclaimer, the toast, and
// the alert and confirm dialogs (each new one on top of the others).

#include <QWidget>

namespace qm::ui {

enum class LayerRank {
    TradeDetail = 10,
    Settings = 20,
    AccountDialog = 25, // the new-account dialog of My Account
    ReviewPrompt = 30,
    AccountSetup = 40,
    Disclaimer = 50,
    Toast = 60,
    Dialog = 70,
};

// A widget that covers its parent entirely and follows its size (unless `fillsHost` is false, for
// the toast, which places itself). The backdrop is painted in `backdrop` (transparent by default).
class Layer : public QWidget
{
    Q_OBJECT
public:
    Layer(QWidget* host, LayerRank rank, QColor backdrop = Qt::transparent, bool fillsHost = true);
    LayerRank rank() const { return rank_; }
    // Shows the layer and puts every layer of the host back in order.
    void showLayer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Keeps Tab and Backtab among the layer's own controls while it is shown.
    bool focusNextPrevChild(bool next) override;

private:
    LayerRank rank_;
    QColor backdrop_;
    bool fillsHost_;
};

// Raises the host's layers so that they stand in rank order (equal ranks: in creation order)
// above the screens.
void restackLayers(QWidget* host);

} // namespace qm::ui
