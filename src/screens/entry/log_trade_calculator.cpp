/*
 * Lays out the position and risk calculator and displays results worked out elsewhere; it does no
 * trade arithmetic itself. Data comes in through render, which copies the entered values into the
 * inputs and the computed figures and checks into labels, tiles and tones. User actions go the
 * other way, as signals for instrument, position mode and leverage and as forwarded button clicks.
 * The two choice lists and the arrays behind them are tied by index, in both directions. Folding
 * the section affects only its body, and render keeps updating it while it is folded.
 */
#include "screens/entry/log_trade_calculator.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "screens/entry/log_trade_inputs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace qm {

namespace {

// The order here is the order of the entries in the drop-down, and a chosen index is turned back
// into a profile through this same array. A profile left out could not be chosen, and indexIn
// would show it as the first entry.
constexpr std::array<InstrumentProfile, 7> kProfiles{
    InstrumentProfile::Stock, InstrumentProfile::Option, InstrumentProfile::Futures, InstrumentProfile::Forex,
    InstrumentProfile::Metal, InstrumentProfile::Crypto, InstrumentProfile::Cfd};
// Tied to the position mode drop-down by index in the same way as the profiles above.
constexpr std::array<PositionMode, 4> kModes{PositionMode::Usd, PositionMode::Lot, PositionMode::Contract,
                                             PositionMode::Unit};

// A value that is not in the list gives 0, so the drop-down falls back to its first entry instead
// of having no selection.
template <class T, std::size_t N> int indexIn(const std::array<T, N>& list, T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == value) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

QLabel* wrapped(const QString& text, const QString& role)
{
    QLabel* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    return label;
}

ui::StatTile* tile(const QString& label, const QString& name)
{
    auto* t = new ui::StatTile(label);
    t->setObjectName(name);
    return t;
}

// Zero and negative amounts mean "not known yet" here and show as a dash. NaN ends up there as
// well, since its comparison with 0 is false.
QString moneyOrDash(double value)
{
    return value > 0 ? ui::money(value) : QStringLiteral("-");
}

QString oneDecimal(double value)
{
    return ui::qstr(toFixed(value, 1));
}

} // namespace

QString instrumentWord(InstrumentProfile profile)
{
    return ui::qstr(toString(profile));
}

LogTradeCalculator::LogTradeCalculator(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("calculatorSection"));
    setProperty("role", QStringLiteral("card"));

    auto* title = ui::makeLabel(QStringLiteral("Position & Risk Calculator"), QStringLiteral("heading"));
    auto* subtitle =
        wrapped(QStringLiteral("Required for accurate R:R, risk, P&L, and position sizing. Account "
                               "balance comes from Account Setup."),
                QStringLiteral("muted"));
    toggle_ = ui::makeButton(QStringLiteral("Hide"), QStringLiteral("ghost"));
    toggle_->setObjectName(QStringLiteral("calculatorToggle"));
    // The button sits in the head row, outside body_, so it stays reachable after the body is
    // hidden.
    connect(toggle_, &QPushButton::clicked, this, [this] { setShown(!shown_); });
    auto* head = new QHBoxLayout;
    auto* headTexts = new QVBoxLayout;
    headTexts->setSpacing(4);
    headTexts->addWidget(title);
    headTexts->addWidget(subtitle);
    head->addLayout(headTexts, 1);
    head->addWidget(toggle_, 0, Qt::AlignTop);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("calculatorBody"));
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);

    body->addWidget(ui::makeLabel(QStringLiteral("Calculator Settings"), QStringLiteral("value")));
    body->addWidget(wrapped(
        QStringLiteral("Choose how the position size should be interpreted. For normal stocks or crypto, use "
                       "Units / Shares. For futures/options, use Contracts. For forex/metals, use Lots. For "
                       "leveraged capital, use USD Margin / Capital Used."),
        QStringLiteral("muted")));
    // The labels are built by walking kProfiles, which is what keeps entry i of the list equal to
    // kProfiles[i]. Sorting or filtering the labels on their own would make the handler below
    // report the wrong instrument.
    QStringList profiles;
    for (InstrumentProfile p : kProfiles) {
        profiles << instrumentWord(p);
    }
    instrument_ = makeChoice(QStringLiteral("instrumentInput"), profiles);
    QStringList modes;
    for (PositionMode m : kModes) {
        modes << ui::qstr(positionModeLabel(m));
    }
    mode_ = makeChoice(QStringLiteral("positionModeInput"), modes);
    leverage_ = makeNumberInput(QStringLiteral("leverageInput"));
    // The index is -1 when nothing is selected. Without the test, the cast to size_t would turn it
    // into a huge index and read outside the array.
    connect(instrument_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            emit instrumentChosen(kProfiles[static_cast<std::size_t>(i)]);
        }
    });
    // Same guard as for the instrument. Qt emits currentIndexChanged for changes made in code as
    // well as for those made by the user, so a receiver has to cope with both.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            emit positionModeChosen(kModes[static_cast<std::size_t>(i)]);
        }
    });
    // Qt emits textEdited only for the user's typing and not for setText, so text written by the
    // program is not reported back as an edit.
    connect(leverage_, &QLineEdit::textEdited, this, &LogTradeCalculator::leverageEdited);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->setSpacing(12);
    settingsRow->addWidget(new ui::LabelledField(QStringLiteral("Instrument Type"), instrument_), 1);
    settingsRow->addWidget(new ui::LabelledField(QStringLiteral("Position Mode"), mode_), 1);
    settingsRow->addWidget(new ui::LabelledField(QStringLiteral("Leverage"), leverage_), 1);
    body->addLayout(settingsRow);

    // Starts empty, because its text depends on the assumption found for the symbol; render fills
    // it and shows or hides it.
    multiplierNote_ = wrapped({}, QStringLiteral("soft"));
    multiplierNote_->setObjectName(QStringLiteral("multiplierNote"));
    manageLink_ = ui::makeButton(QStringLiteral("Manage instrument assumptions"), QStringLiteral("link"));
    manageLink_->setObjectName(QStringLiteral("manageAssumptionsLink"));
    connect(manageLink_, &QPushButton::clicked, this, &LogTradeCalculator::manageAssumptions);
    finePrint_ =
        wrapped(QStringLiteral("Contract assumptions are used for risk/sizing estimates. Confirm symbol "
                               "specs with your broker/exchange. Not financial advice."),
                QStringLiteral("faint"));
    // The stretch keeps the link at its natural width on the left; without it the button could be
    // spread over the whole row.
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(manageLink_);
    linkRow->addStretch(1);
    body->addWidget(multiplierNote_);
    body->addLayout(linkRow);
    body->addWidget(finePrint_);

    guardBox_ = ui::makeSurface(QStringLiteral("panel"));
    guardBox_->setObjectName(QStringLiteral("riskGuardBox"));
    auto* guard = new QVBoxLayout(guardBox_);
    guard->setContentsMargins(16, 14, 16, 14);
    guard->setSpacing(10);
    auto* guardHead = new QHBoxLayout;
    guardHead->addWidget(ui::makeCaption(QStringLiteral("Risk Guard")));
    // Line and badge are two views of the same check. The line takes the spare width in the row,
    // so the badge stays at the right edge.
    guardLine_ = ui::makeLabel({}, QStringLiteral("value"));
    guardLine_->setObjectName(QStringLiteral("riskGuardLine"));
    guardBadge_ = ui::makeLabel({}, QStringLiteral("checkBadge"));
    guardBadge_->setObjectName(QStringLiteral("riskGuardBadge"));
    guardHead->addWidget(guardLine_, 1);
    guardHead->addWidget(guardBadge_);
    guard->addLayout(guardHead);
    auto* tiles = new QGridLayout;
    tiles->setSpacing(10);
    planMaxRisk_ = tile(QStringLiteral("Plan Max Risk"), QStringLiteral("tilePlanMaxRisk"));
    dailyLossCap_ = tile(QStringLiteral("Daily Loss Cap"), QStringLiteral("tileDailyLossCap"));
    minimumReward_ = tile(QStringLiteral("Minimum Reward Needed"), QStringLiteral("tileMinimumReward"));
    plannedRisk_ = tile(QStringLiteral("Planned Risk"), QStringLiteral("tilePlannedRisk"));
    reward_ = tile(QStringLiteral("This Trade Reward"), QStringLiteral("tileReward"));
    rr_ = tile(QStringLiteral("This Trade R:R"), QStringLiteral("tileRR"));
    const std::array<ui::StatTile*, 6> all{planMaxRisk_, dailyLossCap_, minimumReward_,
                                           plannedRisk_, reward_,       rr_};
    // Fills two columns row by row: index 3, Planned Risk, goes to row 3 / 2 = 1 and column 3 % 2
    // = 1. The order of the array is therefore the order on screen, and a seventh tile would open
    // a fourth row.
    for (std::size_t i = 0; i < all.size(); ++i) {
        tiles->addWidget(all[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    guard->addLayout(tiles);
    body->addWidget(guardBox_);

    body->addWidget(
        wrapped(QStringLiteral("Calculator supports forex lots, futures contracts, micro futures, options "
                               "contracts, crypto units, and CFD/stock-style unit sizing. Always verify "
                               "broker-specific CFD and contract specs."),
                QStringLiteral("faint")));

    // The label is passed as a reference to the member pointer, so the helper both creates the
    // label and stores it where render will look for it.
    auto card = [](const QString& heading, QLabel*& text, const QString& name) {
        QFrame* box = ui::makeSurface(QStringLiteral("panel"));
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(14, 12, 14, 12);
        l->setSpacing(4);
        l->addWidget(ui::makeCaption(heading));
        text = wrapped({}, QStringLiteral("value"));
        text->setObjectName(name);
        l->addWidget(text);
        return box;
    };
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    cards->addWidget(card(QStringLiteral("R:R Rule"), rrRule_, QStringLiteral("rrRuleText")), 1);
    cards->addWidget(card(QStringLiteral("Risk Budget"), riskBudget_, QStringLiteral("riskBudgetText")), 1);
    body->addLayout(cards);
    suggested_ = ui::makeButton(QStringLiteral("Use Suggested Size"), QStringLiteral("secondary"));
    suggested_->setObjectName(QStringLiteral("useSuggestedSize"));
    // The click is only passed on. The calculator does not change a size itself; a new one becomes
    // visible when render is next called with fresh figures.
    connect(suggested_, &QPushButton::clicked, this, &LogTradeCalculator::useSuggestedSize);
    auto* suggestedRow = new QHBoxLayout;
    suggestedRow->addWidget(suggested_);
    suggestedRow->addStretch(1);
    body->addLayout(suggestedRow);

    // The outer layout comes last. Head row and body have no parent until they are added here, and
    // from then on this frame owns them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addLayout(head);
    layout->addWidget(body_);
}

// Records the state first, because the toggle's handler inverts shown_ to find the next one. The
// button names the action a click will take, so it reads "Hide" while the body is visible.
void LogTradeCalculator::setShown(bool shown)
{
    shown_ = shown;
    toggle_->setText(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
    syncVisible(body_, shown);
}

// Rewrites the whole view from its arguments and keeps nothing from the previous call, so it can
// be repeated after each change. All three arguments must belong to the same state: inputs come
// from values, results from f, and props only decides how the risk cap is worded.
void LogTradeCalculator::render(const LogTradeValues& values, const LogTradeFigures& f,
                                const LogTradeProps& props)
{
    syncIndex(instrument_, indexIn(kProfiles, values.instrumentProfile));
    syncIndex(mode_, indexIn(kModes, values.positionMode));
    syncText(leverage_, values.leverage);

    syncVisible(multiplierNote_, f.showsMultiplierNote);
    syncVisible(finePrint_, f.showsMultiplierNote);
    // The link depends on the instrument alone, while the note and the fine print follow
    // showsMultiplierNote, so either can be visible without the other.
    const bool link = values.instrumentProfile == InstrumentProfile::Futures ||
                      values.instrumentProfile == InstrumentProfile::Cfd;
    syncVisible(manageLink_, link);
    if (f.showsMultiplierNote) {
        // The fallback source means no assumption was found for the symbol and x1 is used, so the
        // note asks for a custom one in a warning tone. With any other source the tone is cleared,
        // which also removes a warning left by an earlier call.
        const bool fallback = f.assumption.source == kSourceFallback;
        setLabelText(multiplierNote_,
                     fallback ? QStringLiteral("Using fallback x1 multiplier. Add a custom contract "
                                               "assumption for this symbol if it does not trade "
                                               "dollar-for-dollar.")
                              : QStringLiteral("Multiplier: ") + ui::qstr(f.assumption.label));
        ui::setStyleRole(multiplierNote_, "tone", fallback ? QStringLiteral("warning") : QString());
    }

    // These flags arrive already decided. The code below only picks words and tones from them and
    // compares no figure with a limit itself.
    const LogTradeChecks& c = f.checks;
    setLabelText(guardLine_, c.riskGuardPasses ? QStringLiteral("Trade fits your risk guardrails")
                                               : QStringLiteral("Review before logging"));
    setLabelText(guardBadge_, c.riskGuardPasses ? QStringLiteral("PASS") : QStringLiteral("WARNING"));
    ui::setStyleRole(guardBadge_, "status",
                     c.riskGuardPasses ? QStringLiteral("pass") : QStringLiteral("warn"));

    const TradeMath& m = f.math;
    planMaxRisk_->setValue(moneyOrDash(f.planMaxRisk));
    // During recovery the same percentage is worded as the protocol's: 0.5 reads "0.5% protocol
    // cap" then and "0.5% of account" otherwise. Without a positive percentage the note points to
    // the Trading Plan instead.
    if (f.effectiveMaxRiskPct > 0) {
        planMaxRisk_->setNote(oneDecimal(f.effectiveMaxRiskPct) + (props.recoveryMode.active
                                                                       ? QStringLiteral("% protocol cap")
                                                                       : QStringLiteral("% of account")));
    } else {
        planMaxRisk_->setNote(QStringLiteral("Set in Trading Plan"));
    }
    // The cap is optional, so its absence gives the dash, not its size as in moneyOrDash. The note
    // depends on the percentage, which is a separate field.
    dailyLossCap_->setValue(f.dailyLossCap ? ui::money(*f.dailyLossCap) : QStringLiteral("-"));
    dailyLossCap_->setNote(f.dailyLossPct > 0 ? oneDecimal(f.dailyLossPct) + QStringLiteral("% plan cap")
                                              : QStringLiteral("No cap set"));
    minimumReward_->setValue(moneyOrDash(f.minimumRewardNeeded));
    minimumReward_->setNote(QStringLiteral("At minimum %1R").arg(oneDecimal(f.minimumRR)));

    const ui::Tone ok = ui::Tone::Positive;
    plannedRisk_->setValue(moneyOrDash(m.plannedRisk));
    // Written as "not greater than zero" so that NaN takes this branch too, in line with the dash
    // moneyOrDash shows for it.
    if (!(m.plannedRisk > 0)) {
        plannedRisk_->setNote(QStringLiteral("Enter stop loss"));
    } else {
        plannedRisk_->setNote(c.riskInsideCap ? QStringLiteral("Inside limit")
                                              : QStringLiteral("Above limit"));
    }
    // The reward turns green only when the whole guard passes, not just when it is positive, so a
    // large target does not look good on a trade that breaks a limit.
    reward_->setValue(moneyOrDash(m.plannedReward),
                      c.riskGuardPasses && m.plannedReward > 0 ? ok : ui::Tone::Neutral);
    reward_->setNote(QStringLiteral("Target reward estimate"));
    rr_->setValue(m.plannedRR > 0 ? ui::qstr(toFixed(m.plannedRR, 2)) : QStringLiteral("-"));
    const QString minimum = oneDecimal(f.minimumRR);
    // No ratio yet asks for a target. Otherwise a ratio of 2.5 with a minimum of 2 shows "2.50"
    // and, when the check agrees, "Meets 2.0R min".
    if (!(m.plannedRR > 0)) {
        rr_->setNote(QStringLiteral("Enter target"));
    } else {
        rr_->setNote(c.rrAtMinimum ? QStringLiteral("Meets %1R min").arg(minimum)
                                   : QStringLiteral("Below %1R min").arg(minimum));
    }
    // Tints the notes of the two tiles that are measured against a limit. Each has three states:
    // no tone while its figure is missing, positive when its check holds, and caution when it does
    // not. The missing state comes first, so an empty form is not coloured as a failure.
    for (auto [t, good, active] : {std::tuple{plannedRisk_, c.riskInsideCap, m.plannedRisk > 0},
                                   std::tuple{rr_, c.rrAtMinimum, m.plannedRR > 0}}) {
        // The note is found by position, as the third label inside the tile, so this depends on
        // the order in which StatTile creates its labels. With fewer than three, value() returns
        // null and the tile keeps its look.
        if (auto* note = t->findChildren<QLabel*>().value(2)) {
            // Yellow rather than amber: a figure to look at again, not a warning.
            ui::setStyleRole(note, "tone",
                             !active ? QString()
                             : good  ? ui::toneName(ok)
                                     : QStringLiteral("caution"));
        }
    }

    // These two cards use rrRule and riskBudget, which are separate flags from the rrAtMinimum and
    // riskInsideCap used for the tiles. A failed check is red here, stronger than the yellow on
    // the tile notes.
    setLabelText(rrRule_, c.rrRule ? QStringLiteral("Passes minimum R:R rule.")
                                   : QStringLiteral("Below minimum R:R. This trade may not fit your plan."));
    ui::setStyleRole(rrRule_, "tone", c.rrRule ? QStringLiteral("positive") : QStringLiteral("negative"));
    setLabelText(riskBudget_, c.riskBudget ? QStringLiteral("Position risk is within your risk budget.")
                                           : QStringLiteral("Position risk is above your risk budget."));
    ui::setStyleRole(riskBudget_, "tone",
                     c.riskBudget ? QStringLiteral("positive") : QStringLiteral("negative"));
}

} // namespace qm
