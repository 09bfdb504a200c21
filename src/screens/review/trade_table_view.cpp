/*
 * Builds and sizes the table views for trades: makeTradeTable sets up a read-only view in the
 * shared style over a model the caller supplies, and fitTableHeight later sizes it with the same
 * row height. arrangeColumns sets a default order and widths, and rememberColumns then lays the
 * saved layout over it and starts writing changes back. Call those two in that order: arranging
 * columns after rememberColumns counts as a change and would be saved over the stored layout.
 */
#include "screens/review/trade_table_view.h"

#include "app/screen_api/app_services.h"
#include "app/ui/palette.h"
#include "screens/review/trade_cell_delegate.h"

#include <QByteArray>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {
// Used both for the rows themselves and in fitTableHeight's sum, so the two cannot drift apart.
constexpr int kRowHeight = 38;
} // namespace

QString tradeTableStyleSheet()
{
    using ui::cssColour;
    namespace c = ui::colour;
    return QStringLiteral("QTableView { background: %1; border: 1px solid %2; border-radius: 12px; color: %3;"
                          " font-size: 13px; }"
                          "QTableView::item { padding: 0 8px; border-bottom: 1px solid %4; }"
                          "QHeaderView::section { background: %5; color: %6; border: none;"
                          " border-bottom: 1px solid %2; padding: 8px 8px; font-size: 11px; font-weight: 700; }"
                          "QTableCornerButton::section { background: %5; border: none; }")
        .arg(cssColour(ui::themed(c::zinc950)), cssColour(QColor(255, 255, 255, 20)),
             cssColour(ui::themed(c::zinc300, true)), cssColour(QColor(255, 255, 255, 10)),
             cssColour(ui::themed(c::zinc900)), cssColour(ui::themed(c::zinc400, true)));
}

QTableView* makeTradeTable(QAbstractItemModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    // The view does not take ownership of the model; the caller keeps it alive.
    view->setModel(model);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setMouseTracking(true);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setDefaultSectionSize(118);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setSectionsMovable(true);
    view->horizontalHeader()->setMinimumSectionSize(40);
    view->setTextElideMode(Qt::ElideRight);
    view->setCursor(Qt::PointingHandCursor);
    // setItemDelegate does not take ownership either, so the view is made the delegate's parent.
    view->setItemDelegate(new TradeCellDelegate(view)); // badges and icons
    view->setStyleSheet(tradeTableStyleSheet());
    return view;
}

void fitTableHeight(QTableView* view, int rows, int maxRows)
{
    // An empty list still gets the height of one row. maxRows must be at least 1, since std::clamp
    // needs its bounds in order.
    const int shown = std::clamp(rows, 1, maxRows);
    const int header = view->horizontalHeader()->sizeHint().height();
    const int scrollBar = view->horizontalScrollBar()->sizeHint().height();
    // Three rows take 3 * 38 = 114 px plus header, scroll bar and 4 px. The scroll bar's height is
    // counted whether or not it is showing.
    view->setFixedHeight(header + shown * kRowHeight + scrollBar + 4);
}

void arrangeColumns(QTableView* view, const std::vector<std::pair<int, int>>& leading)
{
    QHeaderView* header = view->horizontalHeader();
    int place = 0;
    for (const auto& [column, width] : leading) {
        // moveSection takes positions on screen, resizeSection the model's column. Leading columns
        // 5 then 2 turn 0 1 2 3 4 5 into 5 0 1 2 3 4, where column 2 now sits at position 3, hence
        // the fresh visualIndex lookup for each move.
        header->moveSection(header->visualIndex(column), place++);
        header->resizeSection(column, width);
    }
}

void rememberColumns(QTableView* view, UiPreferences& preferences, Preference key)
{
    QHeaderView* header = view->horizontalHeader();
    if (const std::optional<std::string> saved = preferences.stored(key)) {
        // A layout of another number of columns (an older version) is refused and the default kept.
        header->restoreState(QByteArray::fromBase64(QByteArray::fromStdString(*saved)));
    }
    // Written once the dragging has stopped, not at every pixel of it.
    auto* save = new QTimer(header);
    // Each start() restarts the wait: changes at 0, 100 and 300 ms give one write at 700 ms.
    save->setSingleShot(true);
    save->setInterval(400);
    // The preferences are captured by reference and must outlive the header, whose destruction
    // ends the connection.
    QObject::connect(save, &QTimer::timeout, header, [header, &preferences, key] {
        preferences.set(key, header->saveState().toBase64().toStdString());
    });
    // Connected after restoreState, so that restoring a layout does not set off a save of it.
    QObject::connect(header, &QHeaderView::sectionResized, save, qOverload<>(&QTimer::start));
    QObject::connect(header, &QHeaderView::sectionMoved, save, qOverload<>(&QTimer::start));
}

} // namespace qm
