/*
 * Presents account figures as a row of cards. The constructor builds the five cards through one
 * helper and hands them to a flowing grid; setFigures then writes texts, tones and visibility from
 * one set of figures. The daily loss card also carries a bar that no layout manages: setFigures
 * stores the used share in dailyShare_, and placeBar turns it into pixels, both after new figures
 * and after a resize.
 */
#include "screens/dashboard/summary_cards.h"

#include "app/formatting.h"
#include "app/ui/own_style.h"
#include "app/ui/responsive.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "screens/dashboard/dashboard_style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace qm::dash {

namespace {

// Builds the shared card shape and hands the two labels back through the pointers, which must not
// be null. The layout order is caption, value, note, stretch; the constructor relies on it when it
// inserts the daily bar by index. Object names derive from the card's, so "winRateCard" yields
// "winRateCardValue" and "winRateCardNote".
QFrame* card(const QString& caption, QLabel** value, QLabel** note, const QString& name, QWidget* parent)
{
    QFrame* frame = ui::makeSurface(QStringLiteral("card"), parent);
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    layout->addWidget(ui::makeCaption(caption));
    *value = ui::makeLabel({}, QStringLiteral("cardValue"));
    (*value)->setObjectName(name + QStringLiteral("Value"));
    layout->addWidget(*value);
    *note = ui::makeLabel({}, QStringLiteral("faint"));
    (*note)->setObjectName(name + QStringLiteral("Note"));
    (*note)->setWordWrap(true);
    layout->addWidget(*note);
    layout->addStretch(1);
    return frame;
}

// Zero counts as a gain and gets the plus; for a negative amount nothing is put in front of what
// ui::money returns.
QString signedMoney(double v)
{
    return (v >= 0 ? QStringLiteral("+") : QString()) + ui::money(v);
}

// Adds a plain "s" for counts other than one, zero included: 1 gives "1 trade", 0 gives "0
// trades". Words with an irregular plural do not fit here.
QString plural(int n, const char* word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
}

} // namespace

SummaryCards::SummaryCards(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("summaryCards"));
    // As many cards a line as their figures leave room for, at most five.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new ui::FlowGrid(5);
    grid_->setSpacing(14);
    layout->addWidget(grid_);
    equityCard_ = card(QStringLiteral("Account Equity"), &equity_, &cumulative_,
                       QStringLiteral("accountEquityCard"), this);
    // This note is fixed text, so a local pointer is enough and setFigures never touches it.
    QLabel* pnlNote = nullptr;
    pnlCard_ =
        card(QStringLiteral("30D Realized P&L"), &pnl30_, &pnlNote, QStringLiteral("realizedPnlCard"), this);
    pnlNote->setText(QStringLiteral("Last 30 days"));
    winCard_ = card(QStringLiteral("Win Rate"), &winRate_, &winBasis_, QStringLiteral("winRateCard"), this);
    avgCard_ = card(QStringLiteral("Average R"), &avgR_, &avgBasis_, QStringLiteral("averageRCard"), this);
    dailyCard_ = card(QStringLiteral("Daily Loss Remaining"), &dailyValue_, &dailyNote_,
                      QStringLiteral("dailyLossCard"), this);
    dailyTrack_ = new QFrame;
    dailyTrack_->setProperty("bar", QStringLiteral("track"));
    // The bar is a child of the track without a layout, so its size comes from placeBar alone.
    dailyBar_ = new QFrame(dailyTrack_);
    // Index 3 is the place of the stretch, so the track lands between the note and the stretch.
    // The cast holds because card() always installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(dailyCard_->layout())->insertWidget(3, dailyTrack_);
    cumulative_->setTextFormat(Qt::RichText);
    for (QFrame* f : {equityCard_, pnlCard_, winCard_, avgCard_, dailyCard_}) {
        grid_->addTile(f);
    }
}

// Figures are written to hidden cards too, so a card shown later by the same call path is never
// left with old text. Win rate and average R share the one "performanceMetrics" switch.
void SummaryCards::setFigures(const SummaryFigures& f, const QStringList& visible)
{
    const AccountStatus& s = f.status;
    const bool showBalance = visible.contains(QStringLiteral("currentBalance"));
    const bool showPnl = visible.contains(QStringLiteral("todayPnl"));
    const bool showMetrics = visible.contains(QStringLiteral("performanceMetrics"));
    const bool showDaily = visible.contains(QStringLiteral("dailyLossRemaining"));
    setVisible(showBalance || showPnl || showMetrics || showDaily);
    equityCard_->setVisible(showBalance);
    pnlCard_->setVisible(showPnl);
    winCard_->setVisible(showMetrics);
    avgCard_->setVisible(showMetrics);
    // The grid places its cards again by itself when one is shown or hidden or asks for another
    // size: placing them here as well would lay the row out twice per commit.
    dailyCard_->setVisible(showDaily);

    equity_->setText(ui::money(s.currentBalance));
    // The accent follows accountPnl while the line below follows netPnl, so the card's edge and
    // its text can differ in colour.
    ui::setStyleRole(equityCard_, "accent",
                     s.accountPnl >= 0 ? QStringLiteral("emerald") : QStringLiteral("red"));
    // The label renders rich text, so the amount is escaped before it goes into the markup. Both
    // arguments are filled in one call, which keeps a percent sign in one from being taken as a
    // placeholder.
    cumulative_->setText(QStringLiteral("Cumulative trading P&L: <span style=\"color:%1\">%2</span>")
                             .arg(s.netPnl >= 0 ? QStringLiteral("#34d399") : QStringLiteral("#f87171"),
                                  signedMoney(s.netPnl).toHtmlEscaped()));

    pnl30_->setText(signedMoney(f.last30DaysPnl));
    setTone(pnl30_, f.last30DaysPnl >= 0 ? QStringLiteral("positive") : QStringLiteral("negative"));

    winRate_->setText(ui::qstr(toFixed(s.winRate, 1)) + QLatin1Char('%'));
    winBasis_->setText(QStringLiteral("Based on ") + plural(s.closedTrades, "trade"));
    // A missing average is kept apart from an average of zero: the first reads "N/A" in a neutral
    // tone, the second "0.00R" in the positive one.
    if (f.averageR.value) {
        avgR_->setText(ui::qstr(toFixed(*f.averageR.value, 2)) + QLatin1Char('R'));
        setTone(avgR_, *f.averageR.value >= 0 ? QStringLiteral("positive") : QStringLiteral("negative"));
    } else {
        avgR_->setText(QStringLiteral("N/A"));
        setTone(avgR_, QStringLiteral("neutral"));
    }
    avgBasis_->setText(QStringLiteral("Across ") + plural(f.averageR.trades, "closed trade"));

    if (!s.dailyLossRemaining) {
        dailyValue_->setText(QStringLiteral("N/A"));
        dailyNote_->setText(QStringLiteral("No daily cap set"));
        // The stored share is left as it was here, which does not show because the track is
        // hidden.
        dailyTrack_->setVisible(false);
        ui::setStyleRole(dailyCard_, "accent", QString());
    } else {
        const double remaining = *s.dailyLossRemaining;
        dailyValue_->setText(ui::money(remaining));
        // Remaining loss can be known without a cap. Then the amount still shows, but the track
        // and the note have nothing to measure against and the share is set to 0.
        dailyTrack_->setVisible(f.dailyCap.has_value());
        dailyNote_->setText(f.dailyCap ? QStringLiteral("of %1 cap").arg(ui::money(*f.dailyCap)) : QString());
        dailyShare_ = f.dailyCap ? dailyLossUsedShare(*f.dailyCap, remaining) : 0;
        // The limits are exclusive: a share of exactly 50 stays green, 60 is yellow, exactly 75 is
        // still yellow and 80 is red.
        const QString colour = dailyShare_ > 75   ? QStringLiteral("#f87171")
                               : dailyShare_ > 50 ? QStringLiteral("#facc15")
                                                  : QStringLiteral("#34d399");
        ui::setOwnStyleSheet(dailyBar_, QStringLiteral("background: %1; border-radius: 2px;").arg(colour));
        ui::setStyleRole(dailyCard_, "accent", remaining <= 0 ? QStringLiteral("red") : QString());
        // A new share does not resize the widget, so no resize event would redraw the bar to its
        // new length.
        placeBar();
    }
}

void SummaryCards::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBar();
}

// The share is in percent and the result is cut to whole pixels: a track 150 wide at a share of
// 33.5 gives 50.25, so the bar is 50 wide.
void SummaryCards::placeBar()
{
    const int width = static_cast<int>(dailyTrack_->width() * dailyShare_ / 100);
    dailyBar_->setGeometry(0, 0, width, 4);
}

} // namespace qm::dash
