/*
 * Shows the trading verdict in one bar, in two stages: the constructor builds the labels and
 * buttons once, mostly with empty texts, and setStatus then fills them from an operational status
 * and a protocol. Which fields and buttons are visible is decided in setStatus, so it has to run
 * before the strip means anything, and it can run again for each new status. Clicks leave through
 * the two functions handed to the constructor; the strip changes no state of its own on a click.
 */
#include "screens/dashboard/status_strip.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qm::dash {

namespace {

// Returns the box rather than the label so that a caller can hide caption and value together. The
// box has no parent yet, so the caller must put it in a layout.
QWidget* labelled(const QString& caption, QLabel* value)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(ui::makeCaption(caption));
    layout->addWidget(value);
    return box;
}

} // namespace

// The joiner is used only when both parts are set: a percent of 0.5 without an amount gives
// "0.50%". It is read as Latin-1, so other characters would come out wrong.
QString riskCapText(const OperationalStatus& op, const char* joiner)
{
    if (!op.capPct && !op.capAmount) {
        return QStringLiteral("N/A");
    }
    const QString amount = op.capAmount ? ui::money(*op.capAmount) : QString();
    if (!op.capPct) {
        return amount;
    }
    QString text = ui::qstr(toFixed(*op.capPct, 2)) + QLatin1Char('%');
    if (op.capAmount) {
        text += QLatin1String(joiner) + amount;
    }
    return text;
}

StatusStrip::StatusStrip(std::function<void()> continueProtocol, std::function<void()> activateProtocol,
                         QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("tradingStatusStrip"));
    setProperty("strip", QStringLiteral("yes"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 16, 22, 16);
    layout->setSpacing(18);

    auto* verdict = new QVBoxLayout;
    verdict->setSpacing(2);
    verdict->addWidget(ui::makeCaption(QStringLiteral("Trading Status")));
    word_ = new QLabel;
    word_->setObjectName(QStringLiteral("tradingStatusWord"));
    mode_ = ui::makeLabel({}, QStringLiteral("soft"));
    mode_->setObjectName(QStringLiteral("tradingModeText"));
    verdict->addWidget(word_);
    verdict->addWidget(mode_);
    layout->addLayout(verdict);

    cap_ = ui::makeLabel({}, QStringLiteral("value"));
    cap_->setObjectName(QStringLiteral("stripRiskCap"));
    layout->addWidget(labelled(QStringLiteral("Next Trade Risk Cap"), cap_));
    recovery_ = ui::makeLabel({}, QStringLiteral("value"));
    recovery_->setObjectName(QStringLiteral("stripRecovery"));
    recoveryBox_ = labelled(QStringLiteral("Recovery"), recovery_);
    layout->addWidget(recoveryBox_);
    trigger_ = ui::makeLabel({}, QStringLiteral("value"));
    trigger_->setObjectName(QStringLiteral("stripTriggeredBy"));
    triggerBox_ = labelled(QStringLiteral("Triggered by"), trigger_);
    layout->addWidget(triggerBox_);
    layout->addStretch(1);
    // Long rule names wrap instead of widening the page.
    for (QLabel* value : {cap_, recovery_, trigger_}) {
        value->setWordWrap(true);
    }

    continue_ = new ui::PrimaryButton(QStringLiteral("Continue Protocol"));
    continue_->setObjectName(QStringLiteral("continueProtocol"));
    activate_ = ui::makeButton(QStringLiteral("Activate Protocol"), QStringLiteral("warning"));
    activate_->setObjectName(QStringLiteral("activateProtocolStrip"));
    // The click handlers own the functions and call them without a test, so both must be set when
    // the strip is built.
    connect(continue_, &QPushButton::clicked, this, [f = std::move(continueProtocol)] { f(); });
    connect(activate_, &QPushButton::clicked, this, [f = std::move(activateProtocol)] { f(); });
    layout->addWidget(continue_);
    layout->addWidget(activate_);
}

void StatusStrip::setStatus(const OperationalStatus& op, const RiskProtocol& protocol)
{
    // Modes other than Locked and Caution get "yes", which is also the value the constructor
    // starts with. Bar and word share one tint, so they cannot disagree.
    const QString tint = op.mode == TradingMode::Locked    ? QStringLiteral("locked")
                         : op.mode == TradingMode::Caution ? QStringLiteral("caution")
                                                           : QStringLiteral("yes");
    ui::setStyleRole(this, "strip", tint);
    ui::setStyleRole(word_, "stripWord", tint);
    word_->setText(ui::qstr(tradeModeWord(op.mode)));
    mode_->setText(ui::qstr(tradeModeText(op)));
    cap_->setText(riskCapText(op, " = "));
    // The recovery text is written even while its box is hidden, so it is current whenever the box
    // appears.
    recoveryBox_->setVisible(protocol.active);
    recovery_->setText(QStringLiteral("%1 of %2 compliant trades").arg(protocolCompleted(protocol)).arg(kProtocolSteps));
    triggerBox_->setVisible(op.triggeredBy.has_value());
    trigger_->setText(op.triggeredBy ? ui::qstr(*op.triggeredBy) : QString());
    continue_->setVisible(protocol.active);
    // At most one of the two buttons shows: an active protocol can only be continued, and an
    // inactive one needs the status to offer it.
    activate_->setVisible(!protocol.active && op.canOfferProtocol);
}

} // namespace qm::dash
