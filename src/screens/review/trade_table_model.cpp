/*
 * Presents one list of trades as a Qt table, with the columns and texts of either the active or
 * the closed trades depending on the kind given at construction. The first shown_ trades are
 * listed, and one extra quick-close row may sit beneath one of them, so row numbers and list
 * positions differ below it. Changes to the rows are announced to the views through Qt's begin and
 * end calls, around the change itself. data() handles the extra row first, then answers each role
 * from the trade through the small helpers at the end.
 */
#include "screens/review/trade_table_model.h"

#include "app/formatting.h"
#include "app/ui/icons.h"
#include "app/ui/palette.h"
#include "engine/format.h"
#include "engine/display_format.h"
#include "engine/rule_checks.h"
#include "engine/text.h"

#include <QFont>

#include <algorithm>

namespace qm {

namespace {

using ui::qstr;

QString twoDecimals(std::optional<double> value)
{
    return qstr(ratio(value, 2));
}

QString setupOrNa(const Trade& t)
{
    return t.setup.empty() ? QStringLiteral("N/A") : qstr(t.setup);
}

// Short in the cell; the full date and time are the cell's tooltip.
QString when(std::optional<std::string_view> instant)
{
    return qstr(shortDateTime(instant));
}

} // namespace

// Answers whether there is a screenshot, not how many: a file and a link together still give 1. A
// link of blanks alone counts as none.
int screenshotIndicator(const Trade& t)
{
    return (t.screenshotFile && !t.screenshotFile->empty()) || !trimmed(t.screenshotUrl).empty() ? 1 : 0;
}

TradeTableModel::TradeTableModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

void TradeTableModel::setTrades(TradeListPtr trades, int shown)
{
    beginResetModel();
    // The row number belongs to the old list, so the quick-close row goes with it; the caller has
    // to set it again if it is still wanted.
    quickCloseRow_ = -1;
    // A null list is replaced by an empty one, so trades_ can be dereferenced afterwards.
    trades_ = trades ? std::move(trades) : std::make_shared<const std::vector<TradePtr>>();
    shown_ = shown;
    endResetModel();
}

void TradeTableModel::setTrades(std::vector<TradePtr> trades, int shown)
{
    setTrades(std::make_shared<const std::vector<TradePtr>>(std::move(trades)), shown);
}

// Grows or shrinks the table without a reset, which lets views keep their selection and scroll
// position. With 200 trades, 50 listed and no quick-close row, setShown(100) inserts rows 50 to
// 99. The begin call must come before shown_ changes, because rowCount depends on it.
void TradeTableModel::setShown(int shown)
{
    const int before = rowCount();
    const int after = std::min(shown, total());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        shown_ = shown;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        shown_ = shown;
        endRemoveRows();
    } else {
        // No rows change, yet the number is still remembered: with 80 trades listed, a request for
        // 100 stays stored as 100 and listedTrades caps it.
        shown_ = shown;
    }
}

int TradeTableModel::listedTrades() const
{
    return std::min(shown_, total());
}

// Gives the table row, not the list position. With the quick-close row at 3, the trade at position
// 2 is on row 2 and the one at position 3 is on row 4. A trade beyond the listed ones gives -1,
// like an unknown id.
int TradeTableModel::rowOf(const std::string& tradeId) const
{
    for (int i = 0; i < listedTrades(); ++i) {
        if ((*trades_)[static_cast<std::size_t>(i)]->id == tradeId) {
            return quickCloseRow_ >= 0 && i >= quickCloseRow_ ? i + 1 : i;
        }
    }
    return -1;
}

// Keeps at most one quick-close row. The old one is removed first, so rowOf then counts without
// its offset: a trade on row 2 gets the new row at 3. An empty id just removes the row. Returns
// the new row, or -1 when there is none.
int TradeTableModel::setQuickCloseRowUnder(const std::string& tradeId)
{
    if (quickCloseRow_ >= 0) {
        beginRemoveRows({}, quickCloseRow_, quickCloseRow_);
        quickCloseRow_ = -1;
        endRemoveRows();
    }
    const int row = tradeId.empty() ? -1 : rowOf(tradeId);
    if (row < 0) {
        return -1;
    }
    beginInsertRows({}, row + 1, row + 1);
    quickCloseRow_ = row + 1;
    endInsertRows();
    return quickCloseRow_;
}

void TradeTableModel::setHighlighted(const std::string& tradeId)
{
    if (highlighted_ == tradeId) {
        return;
    }
    highlighted_ = tradeId;
    if (rowCount() > 0) {
        // The whole table is announced because both the old and the new highlighted row need
        // repainting; the role limits the update to backgrounds. An empty table has no valid
        // corner cells to name, hence the check before.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    }
}

int TradeTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, meaning a cell, has no rows beneath it.
    return parent.isValid() ? 0 : listedTrades() + (quickCloseRow_ >= 0 ? 1 : 0);
}

int TradeTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    return kind_ == Kind::Active ? int(ActiveColumnCount) : int(ClosedColumnCount);
}

QVariant TradeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The names are looked up by section number, so their order has to follow the column constants
    // used in activeText and closedText.
    static const QStringList active{
        QStringLiteral("Status"),      QStringLiteral("Symbol"),      QStringLiteral("Direction"),
        QStringLiteral("Opened"),      QStringLiteral("Entry"),       QStringLiteral("Stop Loss"),
        QStringLiteral("Take Profit"), QStringLiteral("Planned R:R"), QStringLiteral("Planned Risk"),
        QStringLiteral("Live P&L"),    QStringLiteral("Setup"),       QStringLiteral("Notes"),
        QStringLiteral("Actions")};
    static const QStringList closed{
        QStringLiteral("Status"),    QStringLiteral("Opened"),     QStringLiteral("Closed"),
        QStringLiteral("Symbol"),    QStringLiteral("Instrument"), QStringLiteral("Mode"),
        QStringLiteral("Direction"), QStringLiteral("Setup"),      QStringLiteral("P&L"),
        QStringLiteral("R"),         QStringLiteral("R:R"),        QStringLiteral("Risk"),
        QStringLiteral("Lev"),       QStringLiteral("Plan"),       QStringLiteral("Flags"),
        QStringLiteral("Delete")};
    const QStringList& names = kind_ == Kind::Active ? active : closed;
    return section >= 0 && section < names.size() ? names[section] : QVariant();
}

QVariant TradeTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    // Must come before the trade lookup, as no trade stands behind this row. It answers false to
    // TradeRowRole, by which callers can tell it apart, and nothing to other roles.
    if (index.row() == quickCloseRow_) {
        return role == TradeRowRole ? QVariant(false) : QVariant();
    }
    const Trade& t = *tradeAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return kind_ == Kind::Active ? activeText(t, index.column()) : closedText(t, index.column());
    case TradeRowRole:
        return true;
    case BadgeRole:
        return badge(t, index.column());
    case IconRole:
        if (kind_ == Kind::Closed && index.column() == CDelete) {
            return static_cast<int>(ui::Icon::Trash);
        }
        return {};
    case IndicatorsRole:
        if (kind_ == Kind::Active && index.column() == ANotes) {
            // Screenshot, notes and rule violations, in that order; the first two are 0 or 1, the
            // last is a count. A trade with a screenshot, blank notes and two violations gives 1,
            // 0, 2.
            return QVariantList{screenshotIndicator(t), trimmed(t.notes).empty() ? 0 : 1, violationCount(t)};
        }
        return {};
    case Qt::ForegroundRole:
        return foreground(t, index.column());
    case Qt::BackgroundRole:
        if (!highlighted_.empty() && t.id == highlighted_) {
            // An alpha of 28 out of 255 makes this a light tint over the normal background.
            return QColor(16, 185, 129, 28);
        }
        return {};
    case Qt::ToolTipRole:
        return toolTip(t, index.column());
    case Qt::AccessibleTextRole:
        if (kind_ == Kind::Closed && index.column() == CDelete) {
            return QStringLiteral("Delete %1 trade").arg(qstr(t.symbol));
        }
        return {};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    default:
        return {};
    }
}

QVariant TradeTableModel::toolTip(const Trade& t, int column) const
{
    const bool closedTable = kind_ == Kind::Closed;
    if (closedTable && column == CDelete) {
        return QStringLiteral("Delete trade");
    }
    if ((closedTable && column == COpened) || (!closedTable && column == AOpened)) {
        return qstr(dateTime(t.openedAt));
    }
    // An open trade has no closing time to spell out, so its Closed cell gets no tooltip.
    if (closedTable && column == CClosed && !t.isOpen()) {
        return qstr(dateTime(t.closedAt));
    }
    if ((closedTable && column == CSetup) || (!closedTable && column == ASetup)) {
        return setupOrNa(t); // the cell may be cut short
    }
    return {};
}

QVariant TradeTableModel::activeText(const Trade& t, int column) const
{
    switch (column) {
    case AStatus:
        return QStringLiteral("Active");
    case ASymbol:
        return qstr(t.symbol);
    case ADirection:
        return qstr(toString(t.direction));
    case AOpened:
        return when(t.openedAt);
    case AEntry:
        return qstr(price(t.entryPrice));
    case AStop:
        return qstr(price(t.stopLoss));
    case ATarget:
        return qstr(price(t.takeProfit));
    case APlannedRR:
        return twoDecimals(t.plannedRR);
    case APlannedRisk:
        return ui::money(t.plannedRisk);
    case ALivePnl:
        return QStringLiteral("N/A");
    case ASetup:
        return setupOrNa(t);
    case ANotes: {
        // Read out for assistive technology and tests; the cell draws icons and a badge instead.
        QString text = QStringLiteral("Screenshots %1, notes %2")
                           .arg(screenshotIndicator(t))
                           .arg(trimmed(t.notes).empty() ? 0 : 1);
        if (const int flags = violationCount(t); flags > 0) {
            text += QStringLiteral(", violations %1").arg(flags);
        }
        return text;
    }
    default:
        return {};
    }
}

// Copes with open trades too: their Status and Closed cells both read "Active".
QVariant TradeTableModel::closedText(const Trade& t, int column) const
{
    switch (column) {
    case CStatus:
        return t.isOpen() ? QStringLiteral("Active") : QStringLiteral("Closed");
    case COpened:
        return when(t.openedAt);
    case CClosed:
        return t.isOpen() ? QStringLiteral("Active") : when(t.closedAt);
    case CSymbol:
        return qstr(t.symbol);
    case CInstrument:
        return qstr(toString(t.instrumentProfile));
    case CMode:
        return qstr(toString(t.positionMode));
    case CDirection:
        return qstr(toString(t.direction));
    case CSetup:
        return setupOrNa(t);
    case CPnl:
        return ui::money(t.pnl);
    case CR:
        return twoDecimals(t.rMultiple);
    case CRR:
        return twoDecimals(t.plannedRR);
    case CRisk:
        return ui::money(t.plannedRisk);
    case CLev:
        return twoDecimals(t.effectiveLeverage) + QStringLiteral("x");
    case CPlan:
        return t.followedPlan ? QStringLiteral("Followed") : QStringLiteral("Broke Plan");
    case CFlags:
        // Handed out as a number, not as text, and zero is included.
        return violationCount(t);
    case CDelete:
        return {}; // drawn as the trash icon
    default:
        return {};
    }
}

// An empty variant means the cell has no badge. In the closed table the Flags cell gets one from
// the first violation on; at zero it has just the grey text colour from foreground.
QVariant TradeTableModel::badge(const Trade& t, int column) const
{
    if (kind_ == Kind::Active) {
        return column == AStatus ? QVariant(QStringLiteral("emerald")) : QVariant();
    }
    switch (column) {
    case CStatus:
        return t.isOpen() ? QStringLiteral("emerald") : QStringLiteral("grey");
    case CFlags:
        return violationCount(t) > 0 ? QVariant(QStringLiteral("red")) : QVariant();
    default:
        return {};
    }
}

QVariant TradeTableModel::foreground(const Trade& t, int column) const
{
    const QColor green = ui::themed(ui::colour::emerald400, true);
    const QColor red = ui::themed(ui::colour::red400, true);
    if (kind_ == Kind::Active) {
        return {};
    }
    switch (column) {
    case CPnl:
        // A missing P&L counts as zero, and zero is green.
        return t.pnl.value_or(0) >= 0 ? green : red;
    case CPlan:
        return t.followedPlan ? green : red;
    case CFlags:
        return ui::themed(ui::colour::zinc500, true); // a clean trade's grey "0"
    default:
        return {};
    }
}

} // namespace qm
