#pragma once
// The "Manage" and "Quick Close" buttons of an Active Trades row, drawn by the view rather than
// made as widgets per row, so a long list of open trades costs nothing until it is on screen.

#include <QStyledItemDelegate>

namespace qm {

class RowActionsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Action { Manage = 0, QuickClose = 1 };

    explicit RowActionsDelegate(QObject* parent = nullptr);

    // Where a button lies within its cell.
    static QRect buttonRect(const QRect& cell, Action action);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void triggered(int row, RowActionsDelegate::Action action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace qm
