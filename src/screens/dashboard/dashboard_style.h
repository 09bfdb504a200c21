#pragma once
// The dashboard's own looks on top of the shared style sheet: severity and status chips, the
// tinted status strip, dashed placeholders, card accents, and a frame that reacts to clicks.

#include <QFrame>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace qm::dash {

// Applied on the dashboard and on its overlays (they live on the window, not under the page).
QString styleSheet();

// Chip colours: "red", "yellow", "amber", "grey", "emerald".
QLabel* makeChip(const QString& text, const QString& colour);
void setChip(QLabel* chip, const QString& text, const QString& colour);

// A card with a heading; widgets go into the returned layout.
QFrame* makeCard(const QString& heading, QVBoxLayout** body, const QString& objectName = {});

// Sets a label's text colour role: "positive", "negative", "warning", "caution" or "neutral".
void setTone(QLabel* label, const QString& tone);
// Green when above 0 (or at 0 with `zeroPositive`), red below, neutral at 0.
QString signTone(double value, bool zeroPositive = false);

// A surface that emits clicked() on a left click.
class ClickableFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ClickableFrame(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace qm::dash
