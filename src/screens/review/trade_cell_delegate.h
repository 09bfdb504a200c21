#pragma once
// Draws the cells of the Trade Log's tables that are more than text: status and flag badges (the
// pill the other tables use), the trash icon of the Delete column and the Notes indicators of an
// open trade. Plain cells are left to the standard delegate.

#include <QStyledItemDelegate>

namespace qm {

class TradeCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TradeCellDelegate(QObject* parent = nullptr);

    // Where a badge with that text lies within its cell.
    static QRect badgeRect(const QRect& cell, const QString& text, const QFont& font);
    // Where the icon of an icon cell lies within its cell.
    static QRect iconRect(const QRect& cell);
    // The font badges are written in.
    static QFont badgeFont(const QFont& base);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace qm
