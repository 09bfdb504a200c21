/*
 * Fills three dashboard cards about risk and discipline from figures worked out elsewhere. Each
 * constructor builds its widgets once and keeps pointers to the labels that change, and the
 * setters then rewrite those labels from a single struct of figures. The protocol card holds an
 * inactive and an active panel and shows one at a time. The discipline card passes its score and
 * colour to ScoreRing, which stores them and draws them at the next paint. Missing optional values
 * become words such as "N/A" or "Not set", so they can't be mistaken for zero.
 */
#include "screens/dashboard/risk_widgets.h"

#include "app/formatting.h"
#include "app/ui/own_style.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/rule_checks.h"
#include "model/number_text.h"
#include "screens/dashboard/dashboard_style.h"
#include "screens/dashboard/status_strip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qm::dash {

namespace {

// Adds a caption on the left and an empty value label on the right, and returns the value label so
// that the caller can keep it for later updates.
QLabel* addRow(QVBoxLayout* layout, const QString& label, const QString& name)
{
    auto* row = new QHBoxLayout;
    row->addWidget(ui::makeLabel(label, QStringLiteral("muted")));
    row->addStretch(1);
    auto* value = ui::makeLabel({}, QStringLiteral("value"));
    value->setObjectName(name);
    row->addWidget(value);
    layout->addLayout(row);
    return value;
}

// The caller chooses the wording for a missing value: live figures use "N/A", while reference
// limits use "Not set".
QString orText(const std::optional<double>& v, const QString& missing)
{
    return v ? ui::money(*v) : missing;
}

// Any count but 1 takes an s, so 0 gives "0 trades" and 1 gives "1 trade".
QString plural(int n, const char* word)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s");
}

// Returns the bare number; the percent sign comes from the text it is put into.
QString pct(double v)
{
    return ui::qstr(jsNumber(v));
}

} // namespace

// ---- Risk Guard --------------------------------------------------------------------------------

RiskGuardWidget::RiskGuardWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("riskGuard"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
    layout->addWidget(ui::makeLabel(QStringLiteral("Risk Guard"), QStringLiteral("heading")));
    layout->addWidget(ui::makeCaption(QStringLiteral("Operational (Live)")));
    cap_ = addRow(layout, QStringLiteral("Next Trade Risk Cap"), QStringLiteral("guardRiskCap"));
    drawdown_ =
        addRow(layout, QStringLiteral("Drawdown Remaining"), QStringLiteral("guardDrawdownRemaining"));
    daily_ = addRow(layout, QStringLiteral("Daily Loss Remaining"), QStringLiteral("guardDailyRemaining"));
    layout->addSpacing(4);
    layout->addWidget(ui::makeCaption(QStringLiteral("Rule Limits (Reference)")));
    dailyLimit_ = addRow(layout, QStringLiteral("Max Daily Loss Limit"), QStringLiteral("guardDailyLimit"));
    totalLimit_ = addRow(layout, QStringLiteral("Max Drawdown Limit"), QStringLiteral("guardTotalLimit"));
    floor_ = addRow(layout, QStringLiteral("Equity Floor"), QStringLiteral("guardFloor"));
    layout->addStretch(1);
}

void RiskGuardWidget::setFigures(const RiskGuardFigures& f)
{
    QString cap;
    // The percentage and the amount can each be missing. With both, a cap of 0.5 shows as "0.50%"
    // followed by the amount in brackets; with one, just that part is shown.
    if (!f.op.capPct && !f.op.capAmount) {
        cap = QStringLiteral("N/A");
    } else if (!f.op.capPct) {
        // The amount is safe to dereference here: the first branch has ruled out that both are
        // missing, and this one means the percentage is.
        cap = QStringLiteral("(%1)").arg(ui::money(*f.op.capAmount));
    } else {
        cap = ui::qstr(toFixed(*f.op.capPct, 2)) + QLatin1Char('%');
        if (f.op.capAmount) {
            cap += QStringLiteral(" (%1)").arg(ui::money(*f.op.capAmount));
        }
    }
    cap_->setText(cap);
    drawdown_->setText(orText(f.distanceToMaxLoss, QStringLiteral("N/A")));
    daily_->setText(orText(f.dailyLossRemaining, QStringLiteral("N/A")));
    dailyLimit_->setText(orText(f.dailyLimit, QStringLiteral("Not set")));
    totalLimit_->setText(orText(f.totalLimit, QStringLiteral("Not set")));
    floor_->setText(orText(f.floor, QStringLiteral("Not set")));
}

// ---- Risk Protocol -----------------------------------------------------------------------------

RiskProtocolWidget::RiskProtocolWidget(std::function<void()> activate, std::function<void()> cancel,
                                       QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("riskProtocol"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);

    // Everything for the inactive state goes into one widget, and likewise for the active state
    // below, so setProtocol can swap the panels with two setVisible calls.
    inactive_ = new QWidget;
    auto* in = new QVBoxLayout(inactive_);
    in->setContentsMargins(0, 0, 0, 0);
    in->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(ui::makeLabel(QStringLiteral("Risk Protocol"), QStringLiteral("heading")));
    head->addStretch(1);
    head->addWidget(makeChip(QStringLiteral("Status: Not Active"), QStringLiteral("grey")));
    in->addLayout(head);
    auto* intro =
        ui::makeLabel(QStringLiteral("A short, guided reset recommended after a rule break - not a penalty."),
                      QStringLiteral("muted"));
    intro->setWordWrap(true);
    in->addWidget(intro);
    trigger_ = ui::makeLabel({}, QStringLiteral("soft"));
    trigger_->setObjectName(QStringLiteral("protocolTrigger"));
    trigger_->setWordWrap(true);
    in->addWidget(trigger_);
    plan_ = ui::makeLabel({}, QStringLiteral("soft"));
    plan_->setObjectName(QStringLiteral("protocolPlan"));
    in->addWidget(plan_);
    in->addWidget(ui::makeLabel(QStringLiteral("Allowed setups: A-grade only"), QStringLiteral("soft")));
    auto* activateButton =
        ui::makeButton(QStringLiteral("Activate 3-Trade Risk Protocol"), QStringLiteral("warning"));
    activateButton->setObjectName(QStringLiteral("activateProtocol"));
    // The lambda owns the callback, so it lives as long as the connection and needs no member.
    connect(activateButton, &QPushButton::clicked, this, [f = std::move(activate)] { f(); });
    in->addWidget(activateButton);
    auto* lockNote =
        ui::makeLabel(QStringLiteral("Protocol will activate immediately and lock until completion."),
                      QStringLiteral("faint"));
    lockNote->setWordWrap(true);
    in->addWidget(lockNote);
    in->addStretch(1);
    layout->addWidget(inactive_);

    active_ = new QWidget;
    auto* on = new QVBoxLayout(active_);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(8);
    on->addWidget(ui::makeLabel(QStringLiteral("Active Protocol"), QStringLiteral("heading")));
    line1_ = ui::makeLabel({}, QStringLiteral("soft"));
    line1_->setObjectName(QStringLiteral("protocolLimitLine"));
    on->addWidget(line1_);
    on->addWidget(ui::makeLabel(QStringLiteral("\u2713  A-grade setups only"), QStringLiteral("soft")));
    on->addWidget(ui::makeLabel(QStringLiteral("\u2713  No rule violations"), QStringLiteral("soft")));
    on->addWidget(ui::makeCaption(QStringLiteral("Recovery Progress")));
    progress_ = ui::makeLabel({}, QStringLiteral("value"));
    progress_->setObjectName(QStringLiteral("protocolProgress"));
    on->addWidget(progress_);
    auto* steps = new QHBoxLayout;
    // The circles are numbered from 1 although the index starts at 0. Their colours are left to
    // setProtocol, which must run before they look right.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        steps_[i] = new QLabel(QString::number(static_cast<int>(i) + 1));
        steps_[i]->setAlignment(Qt::AlignCenter);
        steps_[i]->setFixedSize(28, 28);
        steps->addWidget(steps_[i]);
    }
    steps->addStretch(1);
    on->addLayout(steps);
    since_ = ui::makeLabel({}, QStringLiteral("faint"));
    since_->setObjectName(QStringLiteral("protocolSince"));
    on->addWidget(since_);
    auto* cancelButton = ui::makeButton(QStringLiteral("Cancel protocol"), QStringLiteral("link"));
    cancelButton->setObjectName(QStringLiteral("cancelProtocol"));
    connect(cancelButton, &QPushButton::clicked, this, [f = std::move(cancel)] { f(); });
    on->addWidget(cancelButton, 0, Qt::AlignLeft);
    on->addStretch(1);
    layout->addWidget(active_);
}

void RiskProtocolWidget::setProtocol(const RiskProtocol& protocol,
                                     const std::optional<std::string>& topViolatedRule)
{
    // The two conditions are opposites, so one panel shows at a time. The labels of both are
    // rewritten below in either case, so neither panel holds old text when the state flips.
    inactive_->setVisible(!protocol.active);
    active_->setVisible(protocol.active);
    // With a rule named, the text reads "Trigger: ", the rule, then "leak detected"; without one
    // it says that no leak is active.
    trigger_->setText(QStringLiteral("Trigger: ") +
                      (topViolatedRule ? ui::qstr(*topViolatedRule) + QStringLiteral(" leak detected")
                                       : QStringLiteral("No active leak detected")));
    plan_->setText(QStringLiteral("Protocol: Next %1 trades: %2% max risk")
                       .arg(kProtocolSteps)
                       .arg(pct(protocol.maxRiskPct)));
    line1_->setText(QStringLiteral("\u2713  Next %1 trades max %2% risk")
                        .arg(kProtocolSteps)
                        .arg(pct(protocol.maxRiskPct)));
    const int completed = protocolCompleted(protocol);
    progress_->setText(QStringLiteral("%1 of %2 compliant trades").arg(completed).arg(kProtocolSteps));
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        // Fills the circles from the left: with 2 completed, indexes 0 and 1 are green and the
        // rest stay outlined.
        const bool filled = static_cast<int>(i) < completed;
        // The circles are 28 pixels wide and high, so a radius of 14 makes them round; a change to
        // the fixed size needs a matching radius.
        ui::setOwnStyleSheet(
            steps_[i],
            filled ? QStringLiteral("background:#34d399; color:#04120b; border-radius:14px; font-weight:800;")
                   : QStringLiteral("background:transparent; color:#a1a1aa; border:1px solid #3f3f46; "
                                    "border-radius:14px; font-weight:700;"));
    }
    // Without a creation date the sentence simply ends after "since", which matters little while
    // the inactive panel is the one showing.
    since_->setText(QStringLiteral("Protocol active since ") +
                    (protocol.createdAt ? ui::qstr(shortDate(*protocol.createdAt)) : QString()));
}

// ---- Discipline Score --------------------------------------------------------------------------

ScoreRing::ScoreRing(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(132, 132);
}

void ScoreRing::setScore(std::optional<double> score, const QColor& colour)
{
    // Stores the values and asks for a repaint; update() queues the paint, so several calls in a
    // row can end in one paintEvent.
    score_ = score;
    colour_ = colour;
    update();
}

void ScoreRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Works on a 100-unit grid fitted to the shorter side, so the ring scales with the widget and
    // stays centred.
    const double side = std::min(width(), height());
    const double unit = side / 100.0;
    // The pen is centred on the outline, so half its width falls outside the box; the 8-unit inset
    // leaves room for that. At 132 pixels a unit is 1.32, which gives an inset of 10.56 and a ring
    // of 110.88.
    const QRectF box((width() - side) / 2 + 8 * unit, (height() - side) / 2 + 8 * unit, 84 * unit, 84 * unit);
    // Colours pass through ui::themed at paint time, so colour_ keeps the value as it was given.
    QPen track(ui::themed(QColor(0x27, 0x27, 0x2a)), 8 * unit);
    p.setPen(track);
    p.drawEllipse(box);
    // Without a score just the grey track is drawn. A score of 0 still enters this branch, which
    // keeps it distinct from having none.
    if (score_) {
        QPen arc(ui::themed(colour_), 8 * unit);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // Clamping keeps a score outside 0 to 100 from drawing a backwards arc or more than a full
        // turn.
        const double share = std::clamp(*score_, 0.0, 100.0) / 100.0;
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise.
        // Starting at 90 * 16 puts the start at the top, and the negative span runs clockwise: a
        // score of 75 gives 0.75 * 5760 = 4320, or 270 degrees.
        p.drawArc(box, 90 * 16, -static_cast<int>(std::lround(share * 360 * 16)));
    }
}

// Picks one line by priority: an active protocol comes before the most violated rule, and the
// general advice is left for when neither applies.
QString disciplineFocusLine(const DisciplineFigures& f)
{
    if (f.protocol.active) {
        const int n = f.protocol.remainingCompliantTrades;
        // With 1 trade left and a limit of 0.5 this reads "Keep next 1 trade at or below 0.5%".
        // Passing both values in one arg call replaces them in a single pass.
        return QStringLiteral("Keep next %1 at or below %2%")
            .arg(plural(n, "trade"), pct(f.protocol.maxRiskPct));
    }
    if (f.topViolatedRule) {
        return QStringLiteral("Focus: reduce %1 breaches").arg(ui::qstr(*f.topViolatedRule));
    }
    return QStringLiteral("Maintain rule adherence");
}

DisciplineScoreWidget::DisciplineScoreWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("disciplineScore"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(8);
    layout->addWidget(ui::makeLabel(QStringLiteral("Discipline Score"), QStringLiteral("heading")));
    ring_ = new ScoreRing;
    // The layout is set on the ring itself, so the score and band labels are its children and
    // appear on top of the drawn circle.
    auto* centre = new QVBoxLayout(ring_);
    centre->setAlignment(Qt::AlignCenter);
    centre->setSpacing(0);
    score_ = ui::makeLabel({}, QStringLiteral("statValue"));
    score_->setObjectName(QStringLiteral("disciplineScoreValue"));
    score_->setAlignment(Qt::AlignCenter);
    band_ = new QLabel;
    band_->setObjectName(QStringLiteral("disciplineBand"));
    band_->setAlignment(Qt::AlignCenter);
    centre->addWidget(score_);
    centre->addWidget(band_);
    layout->addWidget(ring_, 0, Qt::AlignHCenter);
    basis_ = ui::makeLabel({}, QStringLiteral("muted"));
    basis_->setObjectName(QStringLiteral("disciplineBasis"));
    confidence_ = ui::makeLabel({}, QStringLiteral("muted"));
    confidence_->setObjectName(QStringLiteral("disciplineConfidence"));
    focus_ = ui::makeLabel({}, QStringLiteral("soft"));
    focus_->setObjectName(QStringLiteral("disciplineFocus"));
    focus_->setWordWrap(true);
    for (QLabel* l : {basis_, confidence_, focus_}) {
        l->setAlignment(Qt::AlignHCenter);
        layout->addWidget(l);
    }
    layout->addStretch(1);
}

void DisciplineScoreWidget::setFigures(const DisciplineFigures& f)
{
    // One lookup supplies both the label and the colour, so the ring and the band text agree. It
    // takes the optional score, so a missing score gets its band here too.
    const auto band = disciplineScoreBand(f.score);
    const QColor colour(ui::qstr(band.colour));
    ring_->setScore(f.score, colour);
    // Rounds to a whole number with halves going away from zero, so 72.5 shows as 73 while the
    // ring is drawn from the unrounded score.
    score_->setText(f.score ? QString::number(std::lround(*f.score)) : QStringLiteral("N/A"));
    band_->setText(ui::qstr(band.label));
    ui::setOwnStyleSheet(
        band_, QStringLiteral("color:%1; font-size:12px; font-weight:700;").arg(ui::qstr(band.colour)));
    basis_->setText(QStringLiteral("Based on ") + plural(f.closedTrades, "trade"));
    // The limits belong to the higher step: 7 closed trades give Low, 8 to 24 give Moderate, and
    // 25 or more give High. The score itself plays no part.
    const QString confidence = f.closedTrades < 8    ? QStringLiteral("Low")
                               : f.closedTrades < 25 ? QStringLiteral("Moderate")
                                                     : QStringLiteral("High");
    confidence_->setText(QStringLiteral("Confidence: ") + confidence);
    focus_->setText(disciplineFocusLine(f));
}

} // namespace qm::dash
