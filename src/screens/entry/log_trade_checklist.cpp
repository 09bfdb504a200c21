/*
 * Builds the pre-trade checklist card and reports the trader's ticks. The constructor creates the
 * rows and boxes once, and render then only updates them from the current values and figures.
 * State goes in through render, which sets the boxes without raising their signals. A tick by the
 * trader goes out as confirmationsChanged, carrying all four answers at once. The card only
 * displays and reports; it does not decide whether the trade may be saved.
 */
#include "screens/entry/log_trade_checklist.h"

#include "app/ui/widgets.h"
#include "screens/entry/log_trade_inputs.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qm {

namespace {

// Row texts, matched by index with kAutomaticNames and with the passes array in render. Reordering
// one without the others would put a verdict beside the wrong rule.
const std::array<QString, 5> kAutomatic{
    QStringLiteral("Entry, stop loss, and take profit are defined."),
    QStringLiteral("Planned risk is within max risk."),
    QStringLiteral("Planned R:R meets minimum R:R."),
    QStringLiteral("Not violating daily loss / account loss limits."),
    QStringLiteral("Not blocked by an active Risk Protocol cap."),
};
const std::array<QString, 5> kAutomaticNames{
    QStringLiteral("checkStopsDefined"), QStringLiteral("checkRiskBudget"),  QStringLiteral("checkRR"),
    QStringLiteral("checkLossLimits"),   QStringLiteral("checkProtocolCap"),
};
// Index i is the text of boxes_[i]. The toggled handler and render both tie the fixed indexes 0 to
// 3 to fields of PreTradeConfirmations, so a change of order has to be made in both as well as in
// kManualNames.
const std::array<QString, 4> kManual{
    QStringLiteral("Setup matches my active trading plan."),
    QStringLiteral("I placed my stop loss with discipline, not moved after entry."),
    QStringLiteral("This is not a revenge trade after a loss."),
    QStringLiteral("I have reviewed this trade and accept the planned loss if wrong."),
};
const std::array<QString, 4> kManualNames{
    QStringLiteral("confirmMatchesPlaybook"),
    QStringLiteral("confirmStopPlaced"),
    QStringLiteral("confirmNotRevenge"),
    QStringLiteral("confirmAcceptLoss"),
};

} // namespace

LogTradeChecklist::LogTradeChecklist(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("checklistSection"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);
    layout->addWidget(ui::makeLabel(QStringLiteral("Pre-Trade Checklist"), QStringLiteral("heading")));
    intro_ = ui::makeLabel({}, QStringLiteral("muted"));
    intro_->setObjectName(QStringLiteral("checklistIntro"));
    layout->addWidget(intro_);
    required_ = ui::makeLabel(QStringLiteral("Required before saving."), QStringLiteral("muted"));
    required_->setObjectName(QStringLiteral("checklistRequired"));
    required_->setProperty("tone", QStringLiteral("warning"));
    layout->addWidget(required_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = new ui::RuleCheckRow;
        rows_[i]->setObjectName(kAutomaticNames[i]);
        layout->addWidget(rows_[i]);
    }
    manual_ = new QWidget;
    auto* manual = new QVBoxLayout(manual_);
    manual->setContentsMargins(4, 6, 0, 0);
    manual->setSpacing(8);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(kManual[i]);
        boxes_[i]->setObjectName(kManualNames[i]);
        manual->addWidget(boxes_[i]);
        // One toggle rebuilds the whole struct from all four boxes, so the receiver can replace
        // its copy instead of merging. Ticking only the third box sends notRevengeTrade true and
        // the other three false.
        connect(boxes_[i], &QCheckBox::toggled, this, [this] {
            PreTradeConfirmations c;
            c.matchesPlaybook = boxes_[0]->isChecked();
            c.stopLossPlacedBeforeEntry = boxes_[1]->isChecked();
            c.notRevengeTrade = boxes_[2]->isChecked();
            c.willingToAcceptLoss = boxes_[3]->isChecked();
            emit confirmationsChanged(c);
        });
    }
    layout->addWidget(manual_);
}

void LogTradeChecklist::render(const LogTradeValues& values, const LogTradeFigures& f,
                               const LogTradeProps& props)
{
    setLabelText(intro_, f.confirmationsShown
                             ? QStringLiteral("Confirm the trade meets your plan before logging it.")
                             : QStringLiteral("Checked automatically from your plan and the values "
                                              "above."));
    syncVisible(required_, props.settings.requireChecklistBeforeSave);
    const LogTradeChecks& c = f.checks;
    // Same order as kAutomatic. A failed check is shown as Warn with the badge "Review".
    const std::array<bool, 5> passes{c.stopsDefined, c.riskBudget, c.rrRule, c.withinLossLimits,
                                     c.withinProtocolCap};
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto status = passes[i] ? ui::RuleCheckRow::Status::Pass : ui::RuleCheckRow::Status::Warn;
        const QString badge = passes[i] ? QStringLiteral("Pass") : QStringLiteral("Review");
        rows_[i]->setCheck(status, kAutomatic[i], {}, badge);
    }
    // The boxes are synced even while hidden, so they are already right when shown again.
    // syncChecked blocks their signals, so this does not come back as confirmationsChanged.
    syncVisible(manual_, f.confirmationsShown);
    const PreTradeConfirmations& v = values.confirmations;
    syncChecked(boxes_[0], v.matchesPlaybook);
    syncChecked(boxes_[1], v.stopLossPlacedBeforeEntry);
    syncChecked(boxes_[2], v.notRevengeTrade);
    syncChecked(boxes_[3], v.willingToAcceptLoss);
}

} // namespace qm
