#pragma once
// The look shared by the Trade Log's tables: dark rows, no grid, a quiet header, rows of one
// height (so the view can skip measuring them) and sideways scrolling for the wide tables.

#include "store/store_keys.h"

#include <string_view>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QString;
class QTableView;
class QWidget;

namespace qm {

class UiPreferences;

QTableView* makeTradeTable(QAbstractItemModel* model, QWidget* parent = nullptr);
// The trade tables' dark look (body, rows and header) as a style sheet for any table view.
QString tradeTableStyleSheet();
// Fits the view's height to that many rows (at most `maxRows`, at least one) and its header.
void fitTableHeight(QTableView* view, int rows, int maxRows);

// The first columns on screen, left to right, with their widths (column of the model, width in
// px); the columns not named follow in the model's order.
void arrangeColumns(QTableView* view, const std::vector<std::pair<int, int>>& leading);
// Columns can be dragged wider, narrower and elsewhere; the trader's layout is restored from the
// interface preferences under `key` and kept there after every change.
void rememberColumns(QTableView* view, UiPreferences& preferences, Preference key);

} // namespace qm
