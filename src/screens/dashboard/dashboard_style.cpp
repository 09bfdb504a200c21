/*
 * Gives the dashboard its look through one style sheet and a few helpers that build or recolour
 * widgets. The two sides meet in dynamic properties: a helper stores a word such as "red" in the
 * property "chip", and the rule QLabel[chip="red"] picks it up. The words set from C++ and the
 * selectors in the sheet must therefore match exactly, since a word with no rule simply gets no
 * colour of its own. ClickableFrame adds the mouse handling that a plain QFrame lacks.
 */
#include "screens/dashboard/dashboard_style.h"

#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qm::dash {

QString styleSheet()
{
    return QStringLiteral(R"(
QLabel[chip] { border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700; }
QLabel[chip="red"] { color: #f87171; background: rgba(248, 113, 113, 0.12); border: 1px solid rgba(248, 113, 113, 0.35); }
QLabel[chip="yellow"] { color: #facc15; background: rgba(250, 204, 21, 0.12); border: 1px solid rgba(250, 204, 21, 0.35); }
QLabel[chip="amber"] { color: #fbbf24; background: rgba(251, 191, 36, 0.12); border: 1px solid rgba(251, 191, 36, 0.35); }
QLabel[chip="grey"] { color: #a1a1aa; background: rgba(161, 161, 170, 0.10); border: 1px solid rgba(161, 161, 170, 0.30); }
QLabel[chip="emerald"] { color: #34d399; background: rgba(52, 211, 153, 0.12); border: 1px solid rgba(52, 211, 153, 0.35); }
QFrame[strip="yes"] { background: rgba(52, 211, 153, 0.07); border: 1px solid rgba(52, 211, 153, 0.35); border-radius: 16px; }
QFrame[strip="caution"] { background: rgba(251, 191, 36, 0.07); border: 1px solid rgba(251, 191, 36, 0.35); border-radius: 16px; }
QFrame[strip="locked"] { background: rgba(248, 113, 113, 0.07); border: 1px solid rgba(248, 113, 113, 0.35); border-radius: 16px; }
QLabel[stripWord="yes"] { color: #34d399; font-size: 30px; font-weight: 900; }
QLabel[stripWord="caution"] { color: #fbbf24; font-size: 30px; font-weight: 900; }
QLabel[stripWord="locked"] { color: #f87171; font-size: 30px; font-weight: 900; }
QFrame[dashed="true"] { border: 1px dashed #3f3f46; border-radius: 14px; background: transparent; }
QFrame[role="card"][accent="emerald"] { border-top: 2px solid #34d399; }
QFrame[role="card"][accent="red"] { border-top: 2px solid #f87171; }
QLabel[struck="true"] { color: #71717a; text-decoration: line-through; font-size: 13px; }
QLabel[struck="false"] { color: #f4f4f5; font-size: 13px; font-weight: 600; }
QLabel[check="done"] { color: #04120b; background: #34d399; border-radius: 9px; font-size: 11px; font-weight: 900; }
QLabel[check="todo"] { color: transparent; background: transparent; border: 1px solid #52525b; border-radius: 9px; }
QFrame[row="attention"] { background: rgba(24, 24, 27, 0.6); border: 1px solid #27272a; border-radius: 12px; }
QFrame[row="attention"][clickable="true"]:hover { border-color: rgba(52, 211, 153, 0.45); }
QFrame[row="trade"] { border-bottom: 1px solid #27272a; }
QFrame[row="trade"]:hover { background: rgba(39, 39, 42, 0.6); }
QFrame#customizePanel, QFrame#attentionModal { background: #0f0f11; border: 1px solid #3f3f46; }
QFrame#attentionModal { border-radius: 20px; }
QListView#attentionRows { background: transparent; border: none; color: #e4e4e7; font-size: 13px; }
QListView#attentionRows::item { border-bottom: 1px solid #27272a; padding: 8px 4px; }
QListView#attentionRows::item:hover { background: rgba(39, 39, 42, 0.7); }
QLabel[role="statValue"] { font-size: 26px; font-weight: 800; }
QLabel[role="cardValue"] { font-size: 18px; font-weight: 800; }
QPushButton[variant="choice"]:disabled { color: #52525b; border-color: #27272a; }
QFrame[bar="track"] { background: #27272a; border-radius: 2px; min-height: 4px; max-height: 4px; }
)");
}

QLabel* makeChip(const QString& text, const QString& colour)
{
    auto* chip = new QLabel(text);
    // A plain setProperty is enough on a label that has not been styled yet. Qt does not
    // re-evaluate property selectors by itself afterwards, so later colour changes go through
    // setChip.
    chip->setProperty("chip", colour);
    return chip;
}

void setChip(QLabel* chip, const QString& text, const QString& colour)
{
    chip->setText(text);
    ui::setStyleRole(chip, "chip", colour);
}

// The card owns the layout handed back through `body`, which must not be null. A non-empty heading
// is already the layout's first item, so callers append below it.
QFrame* makeCard(const QString& heading, QVBoxLayout** body, const QString& objectName)
{
    QFrame* card = ui::makeSurface(QStringLiteral("card"));
    if (!objectName.isEmpty()) {
        card->setObjectName(objectName);
    }
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    if (!heading.isEmpty()) {
        layout->addWidget(ui::makeLabel(heading, QStringLiteral("heading")));
    }
    *body = layout;
    return card;
}

void setTone(QLabel* label, const QString& tone)
{
    ui::setStyleRole(label, "tone", tone);
}

// With `zeroPositive`, 0 gives "positive"; without it, "neutral". NaN fails all three comparisons
// and ends as "neutral".
QString signTone(double value, bool zeroPositive)
{
    if (value > 0 || (zeroPositive && value == 0)) {
        return QStringLiteral("positive");
    }
    return value < 0 ? QStringLiteral("negative") : QStringLiteral("neutral");
}

ClickableFrame::ClickableFrame(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // Testing the release position lets the user cancel a click by dragging off the frame before
    // letting go. The base handler still runs after the signal, so a directly connected slot must
    // not delete this frame on the spot; deleteLater is the way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace qm::dash
