#pragma once
// The look shared by the Trade Log's tables: dark rows, no grid, a quiet header, rows of one
// height (so the view can skip measuring them) and sideways scrolling for the wide tables.

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace qm {

QTableView* makeTradeTable(QAbstractItemModel* model, QWidget* parent = nullptr);
// Fits the view's height to that many rows (at most `maxRows`, at least one) and its header.
void fitTableHeight(QTableView* view, int rows, int maxRows);

} // namespace qm
