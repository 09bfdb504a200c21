/*
 * Builds a card with four figures for one day, a red violation banner and a table of trades. The
 * constructor lays out the widgets once; setDay then fills them and can be called again for
 * another day. The shared state is trades_: setDay writes the table rows in its order, and a click
 * turns a row number back into a trade through it. Closing, opening a trade and viewing the whole
 * day go out through the callbacks in actions_, so the owner decides what each of them does.
 */
#include "screens/review/day_detail_dialog.h"

#include "app/formatting.h"
#include "app/ui/icons.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/calendar.h"
#include "engine/format.h"
#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "screens/review/trade_cell_delegate.h"
#include "screens/review/trade_table_model.h"
#include "screens/review/trade_table_view.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qm {

namespace {

using ui::qstr;

// Item data role for the violation count of a plan cell: setDay writes it and PlanCellDelegate
// reads it back, so the number stays out of the cell's text.
constexpr int kViolationsRole = TradeTableModel::TradeRowRole + 20;

// The order must match the header labels in the constructor and the cells list in setDay.
// ColumnCount stays last, because its value is the number of columns.
enum Column { SymbolColumn, DirectionColumn, DurationColumn, PnlColumn, RColumn, PlanColumn, ColumnCount };

// The plan badge, followed by the violation count in red when there are any.
class PlanCellDelegate : public TradeCellDelegate
{
public:
    using TradeCellDelegate::TradeCellDelegate;
    // Lets the base class paint the cell first and then adds the count on top. A cell without the
    // role reads as 0 and gets no count.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TradeCellDelegate::paint(painter, option, index);
        const int violations = index.data(kViolationsRole).toInt();
        if (violations <= 0) {
            return;
        }
        // Worked out from the same rectangle, text and font as the cell, so the count can start 6
        // pixels to the right of the badge whatever the badge says.
        const QRect badge = badgeRect(option.rect, index.data(Qt::DisplayRole).toString(), option.font);
        QFont font = option.font;
        font.setPixelSize(12);
        font.setBold(true);
        // The view paints its cells with one painter, so the bold font and red pen must be undone
        // or they would carry over to what is painted next.
        painter->save();
        painter->setFont(font);
        painter->setPen(ui::themed(ui::colour::red400, true));
        painter->drawText(QRect(badge.right() + 6, option.rect.top(), 60, option.rect.height()),
                          Qt::AlignVCenter, QStringLiteral("(%1)").arg(violations));
        painter->restore();
    }
};

// Makes a read-only cell. With no tone the text keeps the table's own colour; a tone other than
// Positive comes out red, Neutral included. The caller owns the item until setItem hands it to the
// model.
QStandardItem* item(const QString& text, std::optional<ui::Tone> tone = std::nullopt)
{
    auto* it = new QStandardItem(text);
    it->setEditable(false);
    if (tone) {
        it->setForeground(
            ui::themed(*tone == ui::Tone::Positive ? ui::colour::emerald400 : ui::colour::red400, true));
    }
    return it;
}

} // namespace

// The callbacks are called without a check, and an empty std::function throws when called, so all
// three must be set.
DayDetailDialog::DayDetailDialog(QWidget* host, Actions actions)
    : CardLayer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 191), 860), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("dayDetail"));
    // Key events go to the widget with focus, so the dialog must be able to take it for
    // keyPressEvent to see Escape.
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* card = cardLayout();

    auto* header = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(ui::makeCaption(QStringLiteral("Day Detail"), QStringLiteral("eyebrow")));
    title_ = ui::makeLabel({}, QStringLiteral("heading"));
    title_->setObjectName(QStringLiteral("dayDetailTitle"));
    heading->addWidget(title_);
    header->addLayout(heading, 1);
    auto* close = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(close, ui::Icon::Close);
    close->setObjectName(QStringLiteral("dayDetailClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { actions_.close(); });
    header->addWidget(close, 0, Qt::AlignTop);
    card->addLayout(header);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    pnl_ = new ui::StatTile(QStringLiteral("P&L"));
    pnl_->setObjectName(QStringLiteral("dayTilePnl"));
    winRate_ = new ui::StatTile(QStringLiteral("Win Rate"));
    winRate_->setObjectName(QStringLiteral("dayTileWinRate"));
    profitFactor_ = new ui::StatTile(QStringLiteral("Profit Factor"));
    profitFactor_->setObjectName(QStringLiteral("dayTileProfitFactor"));
    count_ = new ui::StatTile(QStringLiteral("Trades"));
    count_->setObjectName(QStringLiteral("dayTileTrades"));
    for (ui::StatTile* tile : {pnl_, winRate_, profitFactor_, count_}) {
        tile->setMinimumWidth(0);
        tiles->addWidget(tile, 1);
    }
    card->addLayout(tiles);

    banner_ = new QFrame;
    banner_->setObjectName(QStringLiteral("dayDetailBanner"));
    QColor soft = ui::colour::red400;
    soft.setAlphaF(0.10);
    QColor line = ui::colour::red400;
    line.setAlphaF(0.35);
    // The rule names the banner's object name because QLabel is itself a QFrame: a plain QFrame
    // rule would also draw the border and background round the icon and the text inside.
    banner_->setStyleSheet(QStringLiteral("QFrame#dayDetailBanner { background: %1; border: 1px solid %2;"
                                          " border-radius: 12px; }")
                               .arg(ui::cssColour(ui::themed(soft)), ui::cssColour(ui::themed(line))));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    auto* icon = new QLabel;
    icon->setPixmap(
        ui::iconPixmap(ui::Icon::Flag, {16, 16}, ui::themed(ui::colour::red400, true), devicePixelRatioF()));
    bannerRow->addWidget(icon);
    bannerText_ = ui::makeLabel({}, QStringLiteral("value"));
    bannerText_->setObjectName(QStringLiteral("dayDetailBannerText"));
    ui::setStyleRole(bannerText_, "tone", QStringLiteral("negative"));
    bannerRow->addWidget(bannerText_, 1);
    card->addWidget(banner_);

    model_ = new QStandardItemModel(0, ColumnCount, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Direction"),
                                       QStringLiteral("Duration"), QStringLiteral("P&L"), QStringLiteral("R"),
                                       QStringLiteral("Plan")});
    table_ = makeTradeTable(model_);
    table_->setObjectName(QStringLiteral("dayDetailTable"));
    table_->setItemDelegateForColumn(PlanColumn, new PlanCellDelegate(table_));
    table_->horizontalHeader()->setSectionsMovable(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call that stretches every section, which would otherwise overwrite it. The
    // plan column keeps 150 pixels for badge and count while the other five share the rest.
    table_->horizontalHeader()->setSectionResizeMode(PlanColumn, QHeaderView::Fixed);
    table_->horizontalHeader()->resizeSection(PlanColumn, 150);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row number indexes trades_ directly, so the rows must stay in the order setDay gave
    // them. The callback gets a reference into trades_ and must copy the pointer if it needs it
    // after another setDay.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const auto row = static_cast<std::size_t>(index.row());
        if (row < trades_.size()) {
            actions_.openTrade(trades_[row]);
        }
    });
    card->addWidget(table_);

    auto* viewAll = new ui::PrimaryButton(QStringLiteral("View all trades for this day"));
    viewAll->setObjectName(QStringLiteral("dayDetailViewAll"));
    connect(viewAll, &QPushButton::clicked, this, [this] { actions_.viewAll(); });
    card->addWidget(viewAll);
    // Starts hidden; setDay fills the dialog but does not show it.
    hide();
}

// Keeps the trades in the order given, without sorting, and takes the figures, the banner and the
// rows from that one list.
void DayDetailDialog::setDay(const std::string& dayKey, std::vector<TradePtr> trades)
{
    trades_ = std::move(trades);
    title_->setText(qstr(dayDetailTitle(dayKey)));
    const DayStats s = dayStats(trades_);
    // A break-even day counts as positive. The win rate turns positive from 50 and is neutral
    // below that, never red.
    pnl_->setValue(ui::money(s.netPnl), s.netPnl >= 0 ? ui::Tone::Positive : ui::Tone::Negative);
    winRate_->setValue(qstr(percent(s.winRate, 1)), s.winRate >= 50 ? ui::Tone::Positive : ui::Tone::Neutral);
    profitFactor_->setValue(qstr(cappedProfitFactorText(s.profitFactor, s.count)));
    count_->setValue(QString::number(s.count));
    banner_->setVisible(s.violations > 0);
    bannerText_->setText(qstr(dayViolationBanner(s.violations)));

    // All rows in one insertion while the table does not repaint; a row at a time would lay the
    // table out again per row.
    table_->setUpdatesEnabled(false);
    model_->setRowCount(0);
    // Both row count changes come before the signals are blocked: the view must hear that rows
    // went and came, or its own row count would no longer match the model. Dropping to 0 first
    // also deletes the old items.
    model_->setRowCount(static_cast<int>(trades_.size()));
    // The view hears of the cells once, below: one notice per cell would have it work out each
    // cell's place on its own.
    QSignalBlocker quiet(model_);
    int row = 0;
    for (const TradePtr& t : trades_) {
        const bool isLong = t->direction == Direction::Long;
        // A trade without a P&L is toned as 0, which counts as positive, while the text is made
        // from the optional value itself.
        const double pnl = t->pnl.value_or(0);
        auto* plan = item(t->followedPlan ? QStringLiteral("Followed") : QStringLiteral("Broke Plan"));
        plan->setData(t->followedPlan ? QStringLiteral("emerald") : QStringLiteral("red"),
                      TradeTableModel::BadgeRole);
        plan->setData(violationCount(*t), kViolationsRole);
        const QList<QStandardItem*> cells = {
            item(qstr(t->symbol)),
            item(isLong ? QStringLiteral("LONG") : QStringLiteral("SHORT"),
                 isLong ? ui::Tone::Positive : ui::Tone::Negative),
            item(qstr(tradeDurationText(*t))),
            item(ui::money(t->pnl), pnl >= 0 ? ui::Tone::Positive : ui::Tone::Negative),
            item(t->rMultiple ? qstr(toFixed(*t->rMultiple, 2)) : QStringLiteral("N/A")),
            plan};
        for (int c = 0; c < cells.size(); ++c) {
            // The model takes ownership of the item here and deletes it when the rows are next
            // cleared.
            model_->setItem(row, c, cells[c]);
        }
        ++row;
    }
    // Unblocked by hand rather than at the end of the scope, since the notice below would be
    // swallowed too.
    quiet.unblock();
    // One notice covers the whole table: three trades give the range from cell (0, 0) to cell (2,
    // 5). With no rows there is no valid index to name.
    if (row > 0) {
        emit model_->dataChanged(model_->index(0, 0), model_->index(row - 1, ColumnCount - 1));
    }
    table_->setUpdatesEnabled(true);
    fitTableHeight(table_, static_cast<int>(trades_.size()), 8);
}

// The card's geometry is in its parent's coordinates and the click in the dialog's, so the click
// is mapped over before the test. A click on the card goes on to CardLayer.
void DayDetailDialog::mousePressEvent(QMouseEvent* event)
{
    // A click beside the card closes the dialog.
    if (!card()->geometry().contains(card()->parentWidget()->mapFrom(this, event->position().toPoint()))) {
        actions_.close();
        event->accept();
        return;
    }
    CardLayer::mousePressEvent(event);
}

// Escape takes the same close callback as the button and is accepted, so it does not travel on to
// a parent widget; other keys go to CardLayer.
void DayDetailDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        actions_.close();
        event->accept();
        return;
    }
    CardLayer::keyPressEvent(event);
}

} // namespace qm
