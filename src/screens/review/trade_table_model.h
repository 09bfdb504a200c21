#pragma once
// The two trade tables of the Trade Log as one list model: it holds the trade pointers and
// formats a cell only when the view asks for it, so a list of 100,000 trades costs no more than
// the rows on screen.

#include "app/screen_api/derived_state.h"
#include "model/records.h"

#include <QAbstractTableModel>

#include <vector>

namespace qm {

class TradeTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kind { Active, Closed };
    // Columns of the two tables.
    enum ActiveColumn {
        AStatus,
        ASymbol,
        ADirection,
        AOpened,
        AEntry,
        AStop,
        ATarget,
        APlannedRR,
        APlannedRisk,
        ALivePnl,
        ASetup,
        ANotes,
        AActions,
        ActiveColumnCount
    };
    enum ClosedColumn {
        CStatus,
        COpened,
        CClosed,
        CSymbol,
        CInstrument,
        CMode,
        CDirection,
        CSetup,
        CPnl,
        CR,
        CRR,
        CRisk,
        CLev,
        CPlan,
        CFlags,
        CDelete,
        ClosedColumnCount
    };
    static constexpr int kRowsPerStep = 100;
    // What the cell delegate draws besides the text.
    enum Role {
        // A pill colour ("emerald", "red", "grey"): the text is drawn as a badge of that colour.
        BadgeRole = Qt::UserRole + 1,
        // An icon (int of ui::Icon) drawn in place of text.
        IconRole,
        // The Notes indicators of an open trade: {screenshots, notes, violations} as three ints.
        IndicatorsRole,
        // True on the rows that show a trade (false on the row kept free for Quick Close).
        TradeRowRole,
    };

    explicit TradeTableModel(Kind kind, QObject* parent = nullptr);

    // The whole list, shared rather than copied; only the first `shown` rows are listed.
    void setTrades(TradeListPtr trades, int shown);
    void setTrades(std::vector<TradePtr> trades, int shown);
    void setShown(int shown);
    int total() const { return static_cast<int>(trades_->size()); }
    int shown() const { return rowCount(); }
    // The trade listed on that row (not the Quick Close row).
    const TradePtr& tradeAt(int row) const { return (*trades_)[static_cast<std::size_t>(tradeIndex(row))]; }
    // The row of the trade among the listed rows, -1 when not listed.
    int rowOf(const std::string& tradeId) const;
    // Keeps one empty row right under the trade's row, where the Quick Close row opens; an empty
    // id (or a trade not listed) removes it. Returns the empty row, or -1.
    int setQuickCloseRowUnder(const std::string& tradeId);
    // The empty row kept for Quick Close, -1 when there is none.
    int quickCloseRow() const { return quickCloseRow_; }
    // Marks a row as selected (drawn highlighted) without a selection model.
    void setHighlighted(const std::string& tradeId);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int tradeIndex(int row) const { return quickCloseRow_ >= 0 && row > quickCloseRow_ ? row - 1 : row; }
    int listedTrades() const;
    QVariant activeText(const Trade& t, int column) const;
    QVariant closedText(const Trade& t, int column) const;
    QVariant foreground(const Trade& t, int column) const;
    QVariant badge(const Trade& t, int column) const;
    QVariant toolTip(const Trade& t, int column) const;

    Kind kind_;
    TradeListPtr trades_ = std::make_shared<const std::vector<TradePtr>>();
    int shown_ = kRowsPerStep;
    std::string highlighted_;
    int quickCloseRow_ = -1;
};

// 1 when the trade has a stored screenshot file or a non-blank inline screenshot.
int screenshotIndicator(const Trade& trade);

} // namespace qm
