/*
 * Paints two push buttons into a table cell and turns a mouse release over one of them into the
 * triggered signal. Painting and hit testing both take their rectangles from buttonRect, so what
 * is drawn and what reacts stay in step. Both also ask the model's TradeRowRole first and leave
 * the row alone where it is false.
 */
#include "screens/review/row_actions_delegate.h"

#include "app/ui/palette.h"
#include "screens/review/trade_table_model.h"

#include <QMouseEvent>
#include <QPainter>

namespace qm {

namespace {

constexpr int kManageWidth = 76;
constexpr int kQuickCloseWidth = 96;
constexpr int kGap = 6;
constexpr int kHeight = 26;

QString label(RowActionsDelegate::Action action)
{
    return action == RowActionsDelegate::Manage ? QStringLiteral("Manage") : QStringLiteral("Quick Close");
}

} // namespace

RowActionsDelegate::RowActionsDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect RowActionsDelegate::buttonRect(const QRect& cell, Action action)
{
    const int top = cell.top() + (cell.height() - kHeight) / 2;
    // Manage starts 8 px into the cell and Quick Close at 8 + 76 + 6 = 90 px; sizeHint adds up the
    // same parts, so a change here has to be made there too.
    const int left = cell.left() + 8 + (action == Manage ? 0 : kManageWidth + kGap);
    return {left, top, action == Manage ? kManageWidth : kQuickCloseWidth, kHeight};
}

void RowActionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (!index.data(TradeTableModel::TradeRowRole).toBool()) {
        return; // the row kept free for Quick Close
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    font.setPixelSize(12);
    font.setBold(true);
    painter->setFont(font);
    for (Action action : {Manage, QuickClose}) {
        // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp
        // under antialiasing.
        const QRectF r = QRectF(buttonRect(option.rect, action)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool primary = action == Manage;
        painter->setPen(primary ? ui::themed(QColor(52, 211, 153, 90)) : ui::themed(ui::colour::zinc700));
        painter->setBrush(primary ? ui::themed(QColor(16, 185, 129, 30)) : QColor(Qt::transparent));
        painter->drawRoundedRect(r, 8, 8);
        painter->setPen(primary ? ui::themed(ui::colour::emerald300, true)
                                : ui::themed(ui::colour::zinc300, true));
        painter->drawText(r, Qt::AlignCenter, label(action));
    }
    painter->restore();
}

QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // 8 + 76 + 6 + 96 + 8 = 194 px wide and 26 + 8 = 34 px high, whatever the row holds.
    return {8 + kManageWidth + kGap + kQuickCloseWidth + 8, kHeight + 8};
}

bool RowActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease || !index.data(TradeTableModel::TradeRowRole).toBool()) {
        return false;
    }
    // The event's position and option.rect are both in the view's viewport coordinates, so they
    // compare without any mapping.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (Action action : {Manage, QuickClose}) {
        if (buttonRect(option.rect, action).contains(at)) {
            emit triggered(index.row(), action);
            return true;
        }
    }
    // A release in the gap or margin ends here unhandled, which leaves it to the view.
    return false;
}

} // namespace qm
