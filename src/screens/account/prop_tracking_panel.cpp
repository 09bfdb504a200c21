/*
 * Lays out the tracking card once and refills it from an account, its tracking figures and its
 * rule events on each showAccount() call. Nothing is computed from trades here: the tiles format
 * figures that are handed in, with wording for those that are absent. User actions leave through
 * the handlers, which are called unchecked and so must all be set. The start date field works in
 * both directions, so refilling it takes care not to disturb typing.
 */
#include "screens/account/prop_tracking_panel.h"

#include "app/formatting.h"
#include "app/ui/date_input.h"
#include "app/ui/responsive.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "model/number_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {

// The tile is returned without a parent, so the caller has to place it in a container that takes
// ownership.
ui::StatTile* tile(const QString& label, const QString& name)
{
    auto* t = new ui::StatTile(label);
    t->setObjectName(name);
    t->setMinimumWidth(170);
    return t;
}

QString chipTone(PropTrackingState state)
{
    // There is no default case, so a compiler that checks enum switches can point out a state
    // added later. The return after the switch covers a value outside the listed ones.
    switch (state) {
    case PropTrackingState::Incomplete:
        return QStringLiteral("neutral");
    case PropTrackingState::LimitExceeded:
        return QStringLiteral("warning");
    case PropTrackingState::WithinLimits:
        return QStringLiteral("positive");
    }
    return QStringLiteral("neutral");
}

// The 'f' format keeps plain digits without an exponent: fixed(42.54, 1) gives "42.5".
QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

PropTrackingPanel::PropTrackingPanel(Handlers handlers, QWidget* parent)
    : QFrame(parent), handlers_(std::move(handlers))
{
    setObjectName(QStringLiteral("propTrackingPanel"));
    ui::setStyleRole(this, "role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->addWidget(ui::makeLabel(QStringLiteral("Prop Account Tracking"), QStringLiteral("heading")));
    chip_ = ui::makeLabel({}, QStringLiteral("badge"));
    chip_->setObjectName(QStringLiteral("propStatusChip"));
    head->addWidget(chip_);
    head->addStretch(1);
    layout->addLayout(head);

    target_ = tile(QStringLiteral("Profit Target"), QStringLiteral("propProfitTarget"));
    lossUsed_ = tile(QStringLiteral("Max Loss Used"), QStringLiteral("propMaxLossUsed"));
    days_ = tile(QStringLiteral("Trading Days"), QStringLiteral("propTradingDays"));
    floor_ = tile(QStringLiteral("Drawdown Floor Distance"), QStringLiteral("propFloorDistance"));
    consistency_ = tile(QStringLiteral("Consistency"), QStringLiteral("propConsistency"));
    daily_ = tile(QStringLiteral("Daily Loss Remaining"), QStringLiteral("propDailyRemaining"));
    challengeDay_ = tile(QStringLiteral("Challenge Day"), QStringLiteral("propChallengeDay"));
    auto* tiles = new ui::FlowGrid(4);
    for (ui::StatTile* t : {target_, lossUsed_, days_, floor_, consistency_, daily_, challengeDay_}) {
        tiles->addTile(t);
    }
    layout->addWidget(tiles);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    start_ = new ui::DateInput;
    start_->setObjectName(QStringLiteral("challengeStartDate"));
    start_->setMaximumWidth(220);
    // textEdited fires for the user's edits but not for setText, so the refill in showAccount()
    // does not come back as a new choice and start a loop.
    connect(start_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString t = text.trimmed();
        // Only a whole date or an emptied field is a choice; partial typing waits.
        if (t.isEmpty() || t.size() == 10) {
            // Only the length is tested, so the handler receives the ten characters as they were
            // typed, less outer spaces. With "2024-05-1" the size is 9 and nothing is sent; the
            // next digit sends the date.
            handlers_.setChallengeStart(t);
        }
    });
    controls->addWidget(new ui::LabelledField(QStringLiteral("Challenge Start Date"), start_));
    controls->addStretch(1);
    restart_ = ui::makeButton(QStringLiteral("Archive & Start New Challenge"), QStringLiteral("secondary"));
    restart_->setObjectName(QStringLiteral("archiveAndRestart"));
    connect(restart_, &QPushButton::clicked, this, [this] { handlers_.archiveAndRestart(); });
    controls->addWidget(restart_, 0, Qt::AlignBottom);
    layout->addLayout(controls);

    events_ = new QWidget;
    events_->setObjectName(QStringLiteral("propEvents"));
    auto* eventsLayout = new QVBoxLayout(events_);
    eventsLayout->setContentsMargins(0, 0, 0, 0);
    eventsLayout->setSpacing(6);
    eventsTitle_ = ui::makeLabel({}, QStringLiteral("fieldLabel"));
    eventsTitle_->setObjectName(QStringLiteral("propEventsTitle"));
    eventsLayout->addWidget(eventsTitle_);
    auto* scroll = new QScrollArea;
    // The body follows the width of the scroll area, which lets the label wrap its lines; with the
    // horizontal bar switched off, wider text could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A long event list scrolls inside this height instead of pushing the export buttons down the
    // page.
    scroll->setMaximumHeight(150);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listBody = new QWidget;
    auto* eventList = new QVBoxLayout(listBody);
    eventList->setContentsMargins(0, 0, 0, 0);
    eventLines_ = ui::makeLabel({}, QStringLiteral("muted"));
    eventLines_->setObjectName(QStringLiteral("propEventLines"));
    // A QLabel otherwise guesses whether its text is rich text. Plain text shows characters such
    // as < in a label or detail literally and keeps the line breaks that showAccount() joins with.
    eventLines_->setTextFormat(Qt::PlainText);
    eventLines_->setWordWrap(true);
    eventList->addWidget(eventLines_);
    eventList->addStretch(1);
    scroll->setWidget(listBody);
    eventsLayout->addWidget(scroll);
    auto* eventsNote = ui::makeLabel(
        QStringLiteral("Based on your entered rules and logged trades. Confirm status with your prop firm."),
        QStringLiteral("faint"));
    eventsNote->setWordWrap(true);
    eventsLayout->addWidget(eventsNote);
    layout->addWidget(events_);

    auto* exports = new QHBoxLayout;
    exports->setSpacing(10);
    auto* html = ui::makeButton(QStringLiteral("Export Prop Summary (HTML)"), QStringLiteral("secondary"));
    html->setObjectName(QStringLiteral("exportPropSummary"));
    connect(html, &QPushButton::clicked, this, [this] { handlers_.exportSummary(false); });
    auto* pdf = ui::makeButton(QStringLiteral("Export Prop Summary (PDF)"), QStringLiteral("ghost"));
    pdf->setObjectName(QStringLiteral("exportPropSummaryPdf"));
    connect(pdf, &QPushButton::clicked, this, [this] { handlers_.exportSummary(true); });
    exports->addWidget(html);
    exports->addWidget(pdf);
    exports->addStretch(1);
    layout->addLayout(exports);
    ui::stackWhenNarrow(exports, this, 520);

    auto* footer = ui::makeLabel(
        QStringLiteral(
            "Tracking only, based on your entered rules and logged trades (drawdown on an end-of-day "
            "basis). Always confirm status with your prop firm."),
        QStringLiteral("faint"));
    footer->setWordWrap(true);
    layout->addWidget(footer);
}

// Refreshes every changing part of the card, including those that become empty, so nothing remains
// from the account shown before. It can run while the user is in the date field, which is why that
// field has its own conditions below.
void PropTrackingPanel::showAccount(const Account& account, const PropTracking& t,
                                    const std::vector<PropRuleEvent>& events)
{
    const std::string& currency = account.currency;
    const auto cash = [&](double v) { return ui::money(v, currency); };
    const QString notSet = QStringLiteral("Not set");

    chip_->setText(ui::qstr(propTrackingLabel(t.state)));
    ui::setStyleRole(chip_, "tone", chipTone(t.state));

    // The test is for presence, not size: a target of 0 would still be shown as an amount, and
    // only an absent one reads "Not set". The loss tile follows the same rule.
    target_->setValue(t.profitTarget ? cash(t.closedPnl) + QStringLiteral(" / ") + cash(*t.profitTarget)
                                     : notSet);
    lossUsed_->setValue(t.maxTotalLoss ? cash(t.lossUsed) + QStringLiteral(" / ") + cash(*t.maxTotalLoss)
                                       : notSet);
    // A minimum that is absent, not finite, zero or negative counts as no minimum. Four trading
    // days against a minimum of 10 read "4 / 10"; without a usable minimum the tile shows just
    // "4".
    const bool minimumSet =
        account.minTradingDays && std::isfinite(*account.minTradingDays) && *account.minTradingDays > 0;
    days_->setValue(
        minimumSet
            ? QStringLiteral("%1 / %2").arg(t.tradingDays).arg(ui::qstr(jsNumber(*account.minTradingDays)))
            : QString::number(t.tradingDays));
    if (t.floorDistance) {
        // A distance of exactly 0 already gets the warning tone, since the floor has then been
        // reached.
        floor_->setValue(cash(*t.floorDistance),
                         *t.floorDistance <= 0 ? ui::Tone::Warning : ui::Tone::Neutral);
    } else {
        floor_->setValue(notSet);
    }
    // An absent share means there is no best-day percentage to show, so the rule's maximum is left
    // out as well.
    if (!t.bestDaySharePct) {
        consistency_->setValue(QStringLiteral("N/A until profitable"));
    } else {
        QString text = QStringLiteral("Best day ") + fixed(*t.bestDaySharePct, 1) + QStringLiteral("%");
        if (account.consistencyRulePct && std::isfinite(*account.consistencyRulePct) &&
            *account.consistencyRulePct > 0) {
            text += QStringLiteral(" / max ") + fixed(*account.consistencyRulePct, 0) + QStringLiteral("%");
        }
        // The tone follows the engine's flag, not the figures in the text, which are rounded. A
        // share of 42.54 under a rule of 30 reads "Best day 42.5% / max 30%".
        consistency_->setValue(text, t.consistencyExceeded ? ui::Tone::Warning : ui::Tone::Neutral);
    }
    // dailyRemaining is read on the strength of dailyLimit alone, so whoever fills the tracking
    // must set both together; an empty optional must not be dereferenced here.
    daily_->setValue(t.dailyLimit ? cash(*t.dailyRemaining) + QStringLiteral(" / ") + cash(*t.dailyLimit)
                                  : notSet);
    QString day =
        t.challengeDay ? QStringLiteral("Day %1").arg(*t.challengeDay) : QStringLiteral("Set start date");
    // The contract limit has no tile of its own and is appended to this one: day 12 with a limit
    // of 5 reads "Day 12 · Max 5 contracts". It also appears when no start date is set.
    if (account.maxContracts && std::isfinite(*account.maxContracts) && *account.maxContracts > 0) {
        day += QStringLiteral(" · Max ") + ui::qstr(jsNumber(*account.maxContracts)) +
               QStringLiteral(" contracts");
    }
    challengeDay_->setValue(day);

    const QString startDate = ui::qstr(challengeStartDate(account.challengeStartedAt));
    // While the field has focus, a partial entry such as "2024-0" is left alone, because a refresh
    // would otherwise replace it in the middle of typing. Without focus, or once the entry is
    // empty or ten characters long, the field goes back to the account's stored date.
    if (!start_->hasFocus() || start_->text().trimmed().size() == 10 || start_->text().trimmed().isEmpty()) {
        // setText moves the cursor to the end and clears the undo history even for equal text, so
        // it is skipped when nothing differs.
        if (start_->text() != startDate) {
            start_->setText(startDate);
        }
    }
    // A funded account is tracked too, but has no challenge to archive and restart.
    restart_->setVisible(account.accountType == AccountType::PropChallenge);

    events_->setVisible(!events.empty());
    eventsTitle_->setText(QStringLiteral("Entered-Limit Events (%1)").arg(events.size()));
    // One label for the whole list: a long journal may cross its limits on hundreds of days.
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(events.size()));
    for (const PropRuleEvent& e : events) {
        lines << ui::qstr(e.date) + QStringLiteral(" · ") + ui::qstr(e.label) + QStringLiteral(" - ") +
                     ui::qstr(e.detail);
    }
    // Written even when the list is empty and the section hidden, so that old lines are not left
    // in the label.
    eventLines_->setText(lines.join(u'\n'));
}

} // namespace qm
