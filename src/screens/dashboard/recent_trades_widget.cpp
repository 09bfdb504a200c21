/*
 * Shows the first few trades it is given as rows with symbol, setup, date, compliance, P&L and R.
 * The constructor builds a fixed set of rows once, and setTrades refills them and hides those
 * without a trade, so no widgets are created on an update. Slot i always stands for trades_[i],
 * which is also how a click finds the trade to pass to open_. The trades are shown in the order
 * received.
 */
#include "screens/dashboard/recent_trades_widget.h"

#include "app/formatting.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/rule_checks.h"
#include "engine/text.h"
#include "screens/dashboard/dashboard_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm::dash {

RecentTradesWidget::RecentTradesWidget(std::function<void()> viewAll, std::function<void(const TradePtr&)> open,
                                       QWidget* parent)
    : QFrame(parent), open_(std::move(open))
{
    setObjectName(QStringLiteral("recentTrades"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::makeLabel(QStringLiteral("Recent Trades"), QStringLiteral("heading")));
    top->addStretch(1);
    auto* all = ui::makeButton(QStringLiteral("View all trades"), QStringLiteral("link"));
    all->setObjectName(QStringLiteral("viewAllTrades"));
    // The callback lives in the lambda alone, which is why the class has no member for it.
    connect(all, &QPushButton::clicked, this, [f = std::move(viewAll)] { f(); });
    top->addWidget(all);
    layout->addLayout(top);

    heads_ = new QWidget;
    auto* heads = new QHBoxLayout(heads_);
    heads->setContentsMargins(8, 4, 8, 4);
    // The stretch factors 4, 2, 2, 2 must match those given to the cells of each row below, or the
    // captions drift away from their columns.
    const std::pair<const char*, int> columns[] = {
        {"Symbol / Setup / Date", 4}, {"Compliance", 2}, {"P&L", 2}, {"R Result", 2}};
    for (const auto& [text, stretch] : columns) {
        heads->addWidget(ui::makeCaption(QString::fromUtf8(text)), stretch);
    }
    layout->addWidget(heads_);

    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto* frame = new ClickableFrame;
        frame->setProperty("row", QStringLiteral("trade"));
        frame->setObjectName(QStringLiteral("recentTradeRow"));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(8, 6, 8, 6);
        auto* first = new QVBoxLayout;
        first->setSpacing(1);
        Row r{frame, ui::makeLabel({}, QStringLiteral("value")), ui::makeLabel({}, QStringLiteral("faint")),
              makeChip({}, QStringLiteral("grey")), ui::makeLabel({}, QStringLiteral("value")),
              ui::makeLabel({}, QStringLiteral("value"))};
        // The symbol text carries a coloured span for the direction, so the label is fixed to rich
        // text instead of guessing the format.
        r.symbol->setTextFormat(Qt::RichText);
        first->addWidget(r.symbol);
        first->addWidget(r.sub);
        row->addLayout(first, 4);
        auto* chipBox = new QHBoxLayout;
        chipBox->addWidget(r.chip);
        chipBox->addStretch(1);
        row->addLayout(chipBox, 2);
        row->addWidget(r.pnl, 2);
        row->addWidget(r.r, 2);
        // The click captures the slot number and not a trade, so it picks up whatever setTrades
        // stored last. The bounds check covers slots beyond the current list.
        connect(frame, &ClickableFrame::clicked, this, [this, i] {
            if (i < trades_.size()) {
                open_(trades_[i]);
            }
        });
        rows_[i] = r;
        layout->addWidget(frame);
    }
    empty_ = ui::makeLabel(QStringLiteral("No trades yet."), QStringLiteral("muted"));
    empty_->setObjectName(QStringLiteral("recentTradesEmpty"));
    layout->addWidget(empty_);
    layout->addStretch(1);
}

void RecentTradesWidget::setTrades(std::vector<TradePtr> trades)
{
    trades_ = std::move(trades);
    empty_->setVisible(trades_.empty());
    heads_->setVisible(!trades_.empty());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        r.frame->setVisible(i < trades_.size());
        // Hidden rows keep their old text, which is harmless because they are filled again before
        // they are next shown.
        if (i >= trades_.size()) {
            continue;
        }
        // Entries that fall in a visible slot must not be null, as they are dereferenced here.
        const Trade& t = *trades_[i];
        const bool isLong = t.direction == Direction::Long;
        // The symbol goes into markup, so it is escaped first: "A<B" would otherwise be read as
        // the start of a tag.
        r.symbol->setText(QStringLiteral("%1 <span style=\"color:%2; font-size:11px\">%3</span>")
                              .arg(ui::qstr(t.symbol).toHtmlEscaped(), isLong ? "#34d399" : "#f87171",
                                   ui::qstr(toString(t.direction))));
        // Trimming first means a setup made of blanks also counts as "No setup".
        const std::string_view setup = trimmed(t.setup);
        r.sub->setText((setup.empty() ? QStringLiteral("No setup") : ui::qstr(setup)) + QStringLiteral(" · ") +
                       ui::qstr(tradeShortDate(t)));
        // An open trade gets a grey chip and a dash in place of a P&L, whatever its rule checks
        // say.
        if (t.isOpen()) {
            setChip(r.chip, QStringLiteral("Open"), QStringLiteral("grey"));
            r.pnl->setText(QStringLiteral("\u2014"));
            setTone(r.pnl, QStringLiteral("neutral"));
        } else {
            const bool breach = violationCount(t) > 0;
            setChip(r.chip, breach ? QStringLiteral("Breach") : QStringLiteral("Clean"),
                    breach ? QStringLiteral("red") : QStringLiteral("emerald"));
            // The 0 serves just to choose a tone when a closed trade has no P&L; the text is made
            // from the optional itself.
            const double pnl = t.pnl.value_or(0);
            r.pnl->setText(ui::money(t.pnl));
            setTone(r.pnl, signTone(pnl));
        }
        if (t.isOpen() || !t.rMultiple) {
            r.r->setText(QStringLiteral("\u2014"));
        } else {
            // Adds the plus sign by hand, since a negative number brings its own minus: 1.5 gives
            // "+1.50R" and -0.75 gives "-0.75R".
            r.r->setText((*t.rMultiple >= 0 ? QStringLiteral("+") : QString()) + ui::qstr(toFixed(*t.rMultiple, 2)) +
                         QLatin1Char('R'));
        }
    }
}

} // namespace qm::dash
