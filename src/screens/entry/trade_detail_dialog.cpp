#include "screens/entry/trade_detail_dialog.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/rule_checks.h"
#include "engine/text.h"
#include "engine/trade_builder.h"
#include "model/number_text.h"
#include "screens/entry/trade_detail_form.h"
#include "screens/entry/trade_image.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qm {

namespace {

using ui::qstr;

QString twoDecimals(std::optional<double> value)
{
    return qstr(ratio(value, 2));
}

QLabel* statusBadge(const QString& text, const char* status)
{
    auto* badge = ui::makeLabel(text);
    badge->setProperty("role", QStringLiteral("checkBadge"));
    badge->setProperty("status", QString::fromLatin1(status));
    return badge;
}

void setBadge(QLabel* badge, const QString& text, bool good)
{
    badge->setText(text);
    ui::setStyleRole(badge, "status", good ? QStringLiteral("pass") : QStringLiteral("fail"));
}

// A titled card; its body layout is returned through `body`.
QFrame* section(const QString& name, const QString& title, QVBoxLayout*& body)
{
    auto* card = ui::makeSurface(QStringLiteral("panel"));
    card->setObjectName(name);
    body = new QVBoxLayout(card);
    body->setContentsMargins(18, 16, 18, 16);
    body->setSpacing(8);
    body->addWidget(ui::makeLabel(title, QStringLiteral("heading")));
    return card;
}

QLabel* wrapped(const QString& text, const QString& role, const QString& name = {})
{
    auto* label = ui::makeLabel(text, role);
    label->setWordWrap(true);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    return label;
}

// "A + B" for several setups, else the setup, else the strategy; none when all are empty.
std::string setupsText(const Trade& t)
{
    if (t.setups && t.setups->size() > 1) {
        std::string joined;
        for (const std::string& s : *t.setups) {
            joined += (joined.empty() ? "" : " + ") + s;
        }
        return joined;
    }
    return !t.setup.empty() ? t.setup : t.strategy;
}

bool hasImage(const Trade& t)
{
    return (t.screenshotFile && !t.screenshotFile->empty()) || t.screenshotUrl.starts_with("data:image/");
}

QString multiplierSource(const std::optional<std::string>& source)
{
    const std::string s = source.value_or("");
    if (s == "user") {
        return QStringLiteral("user-entered");
    }
    if (s == "fallback") {
        return QStringLiteral("fallback x1");
    }
    if (s == "built_in") {
        return QStringLiteral("built-in");
    }
    return QStringLiteral("fixed");
}

} // namespace

TradeDetailDialog::TradeDetailDialog(QWidget* host, TradeDetailActions actions, AppServices& services)
    : CardLayer(host, ui::LayerRank::TradeDetail, QColor(0, 0, 0, 191), 1080), actions_(std::move(actions)),
      services_(services)
{
    setObjectName(QStringLiteral("tradeDetail"));
    QVBoxLayout* card = cardLayout();

    // ---- Header
    auto* header = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(ui::makeCaption(QStringLiteral("Trade Detail"), QStringLiteral("eyebrow")));
    auto* titleRow = new QHBoxLayout;
    title_ = ui::makeLabel({}, QStringLiteral("title"));
    title_->setObjectName(QStringLiteral("tradeDetailTitle"));
    pill_ = statusBadge({}, "pass");
    pill_->setObjectName(QStringLiteral("tradeDetailStatus"));
    titleRow->addWidget(title_);
    titleRow->addWidget(pill_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    left->addLayout(titleRow);
    setupLine_ = ui::makeLabel({}, QStringLiteral("muted"));
    setupLine_->setObjectName(QStringLiteral("tradeDetailSetupLine"));
    datesLine_ = ui::makeLabel({}, QStringLiteral("faint"));
    datesLine_->setObjectName(QStringLiteral("tradeDetailDates"));
    left->addWidget(setupLine_);
    left->addWidget(datesLine_);
    header->addLayout(left, 1);
    auto* badges = new QGridLayout;
    badges->setHorizontalSpacing(8);
    badges->addWidget(ui::makeCaption(QStringLiteral("Plan Followed")), 0, 0);
    badges->addWidget(ui::makeCaption(QStringLiteral("Rule Violations")), 0, 1);
    planBadge_ = statusBadge({}, "pass");
    planBadge_->setObjectName(QStringLiteral("tradeDetailPlanBadge"));
    violationsBadge_ = statusBadge({}, "pass");
    violationsBadge_->setObjectName(QStringLiteral("tradeDetailViolationsBadge"));
    badges->addWidget(planBadge_, 1, 0, Qt::AlignLeft);
    badges->addWidget(violationsBadge_, 1, 1, Qt::AlignLeft);
    header->addLayout(badges);
    auto* close = ui::makeButton(QStringLiteral("×"), QStringLiteral("icon"));
    close->setObjectName(QStringLiteral("tradeDetailClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, [this] { actions_.close(); });
    header->addWidget(close, 0, Qt::AlignTop);
    card->addLayout(header);
    setFocusProxy(close);

    // ---- Buttons
    auto* buttons = new QHBoxLayout;
    editButton_ = ui::makeButton(QStringLiteral("Edit Trade"), QStringLiteral("secondary"));
    editButton_->setObjectName(QStringLiteral("tradeDetailEdit"));
    connect(editButton_, &QPushButton::clicked, this, [this] { setEditing(!editing_); });
    auto* remove = ui::makeButton(QStringLiteral("Delete"), QStringLiteral("danger"));
    remove->setObjectName(QStringLiteral("tradeDetailDelete"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (props_.selectedTrade) {
            actions_.deleteTrade(props_.selectedTrade->id);
        }
    });
    closeTradeButton_ = new ui::PrimaryButton(QStringLiteral("Close Trade"));
    closeTradeButton_->setObjectName(QStringLiteral("tradeDetailCloseTrade"));
    connect(closeTradeButton_, &QPushButton::clicked, this, [this] {
        if (auto* scroll = findChild<QScrollArea*>()) {
            scroll->ensureWidgetVisible(closeSection_);
        }
    });
    buttons->addWidget(editButton_);
    buttons->addWidget(remove);
    buttons->addWidget(closeTradeButton_);
    buttons->addStretch(1);
    card->addLayout(buttons);

    activeNote_ = wrapped(QStringLiteral("This trade is still active. Final P&L and R will be locked in when the "
                                         "trade is closed."),
                          QStringLiteral("muted"), QStringLiteral("tradeDetailActiveNote"));
    card->addWidget(activeNote_);

    // ---- Edit
    QVBoxLayout* edit = nullptr;
    editSection_ = section(QStringLiteral("tradeEditSection"), QStringLiteral("Edit Logged Trade"), edit);
    edit->insertWidget(0, ui::makeCaption(QStringLiteral("Correct the trade details"), QStringLiteral("eyebrow")));
    edit->addWidget(wrapped(QStringLiteral("Update the trade and Quellmark will recalculate P&L, R multiple, R:R, "
                                           "rule flags, discipline score, and account balance impact."),
                            QStringLiteral("muted")));
    editForm_ = new TradeEditForm;
    edit->addWidget(editForm_);
    auto* editButtons = new QHBoxLayout;
    auto* saveEdit = new ui::PrimaryButton(QStringLiteral("Save Edited Trade"));
    saveEdit->setObjectName(QStringLiteral("saveEditedTrade"));
    connect(saveEdit, &QPushButton::clicked, this, &TradeDetailDialog::saveEdit);
    auto* cancelEdit = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancelEdit->setObjectName(QStringLiteral("cancelEditTrade"));
    connect(cancelEdit, &QPushButton::clicked, this, [this] { setEditing(false); });
    editButtons->addWidget(saveEdit);
    editButtons->addWidget(cancelEdit);
    editButtons->addStretch(1);
    edit->addLayout(editButtons);
    card->addWidget(editSection_);

    // ---- Close
    QVBoxLayout* closing = nullptr;
    closeSection_ = section(QStringLiteral("tradeCloseSection"), QStringLiteral("Close Active Trade"), closing);
    closing->insertWidget(0, ui::makeCaption(QStringLiteral("Live / Active Trade"), QStringLiteral("eyebrow")));
    closing->addWidget(wrapped(QStringLiteral("Enter the exit price when the trade is finished. Quellmark will "
                                              "calculate P&L, R multiple, rule flags, and update account balance "
                                              "from the closed trade result."),
                               QStringLiteral("muted")));
    closeForm_ = new TradeCloseForm;
    closing->addWidget(closeForm_);
    auto* saveClose = new ui::PrimaryButton(QStringLiteral("Save Closed Trade"));
    saveClose->setObjectName(QStringLiteral("saveClosedTrade"));
    connect(saveClose, &QPushButton::clicked, this, &TradeDetailDialog::saveClose);
    auto* closeRow = new QHBoxLayout;
    closeRow->addWidget(saveClose);
    closeRow->addStretch(1);
    closing->addLayout(closeRow);
    card->addWidget(closeSection_);

    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setContentsMargins(0, 0, 0, 0);
    card->addLayout(bodyHolder_);
}

std::string TradeDetailDialog::zone() const
{
    return props_.settings.tradingTimezone;
}

void TradeDetailDialog::setProps(const TradeDetailProps& props)
{
    const bool sameTrade =
        props_.selectedTrade && props.selectedTrade && props_.selectedTrade->id == props.selectedTrade->id;
    const bool changed = props_.selectedTrade != props.selectedTrade;
    props_ = props;
    if (!props_.selectedTrade) {
        return;
    }
    const Trade& t = *props_.selectedTrade;
    if (!sameTrade) {
        // Another trade: view mode, and the close time of this opening.
        editing_ = false;
        closeForm_->startClose(t, zone(), services_.clock.now());
    } else if (changed) {
        closeForm_->follow(t);
    }
    if (changed || !body_) {
        render();
    }
}

void TradeDetailDialog::setEditing(bool editing)
{
    editing_ = editing && props_.selectedTrade;
    if (editing_) {
        std::vector<std::string> setups;
        if (props_.activePlan) {
            setups = props_.activePlan->allowedSetups;
        }
        editForm_->fill(*props_.selectedTrade, setups, zone(), services_.clock.now());
    }
    editSection_->setVisible(editing_);
    editButton_->setText(editing_ ? QStringLiteral("Cancel Edit") : QStringLiteral("Edit Trade"));
}

void TradeDetailDialog::render()
{
    const Trade& t = *props_.selectedTrade;
    renderHeader(t);
    closeTradeButton_->setVisible(t.isOpen());
    activeNote_->setVisible(t.isOpen());
    closeSection_->setVisible(t.isOpen());
    setEditing(editing_);
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = buildBody(t);
    bodyHolder_->addWidget(body_);
}

void TradeDetailDialog::renderHeader(const Trade& t)
{
    title_->setText(QStringLiteral("%1 %2 / %3")
                        .arg(qstr(t.symbol), qstr(toString(t.direction)), qstr(toString(t.instrumentProfile))));
    pill_->setText(t.isOpen() ? QStringLiteral("● Active") : QStringLiteral("Closed"));
    ui::setStyleRole(pill_, "status", t.isOpen() ? QStringLiteral("pass") : QStringLiteral("none"));
    const std::string setups = setupsText(t);
    const QString session = !t.session.empty() ? qstr(sessionLabel(t.session))
                            : t.isOpen()       ? QStringLiteral("Open position")
                                               : QStringLiteral("Review record");
    setupLine_->setText(QStringLiteral("%1 / %2").arg(setups.empty() ? QStringLiteral("No setup") : qstr(setups),
                                                      session));
    datesLine_->setText(QStringLiteral("Opened: %1 / Closed: %2")
                            .arg(qstr(dateTime(t.openedAt)),
                                 t.closedAt && !t.closedAt->empty() ? qstr(dateTime(*t.closedAt))
                                                                    : QStringLiteral("N/A")));
    setBadge(planBadge_, t.followedPlan ? QStringLiteral("Yes") : QStringLiteral("No"), t.followedPlan);
    const int broken = violationCount(t);
    setBadge(violationsBadge_, QString::number(broken), broken == 0);
}

QWidget* TradeDetailDialog::buildBody(const Trade& t)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tradeDetailBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(figureTiles(t));
    auto* panels = new QHBoxLayout;
    panels->setSpacing(12);
    panels->addWidget(setupPanel(t), 1, Qt::AlignTop);
    panels->addWidget(contextPanel(t), 1, Qt::AlignTop);
    panels->addWidget(checksPanel(t), 1, Qt::AlignTop);
    layout->addLayout(panels);
    layout->addWidget(notesSection(t));
    layout->addWidget(screenshotSection(t));
    layout->addWidget(historySection(t));
    return body;
}

QWidget* TradeDetailDialog::figureTiles(const Trade& t)
{
    auto* tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("tradeDetailFigures"));
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    int at = 0;
    const auto tile = [&](const QString& label, const QString& value, ui::Tone tone = ui::Tone::Neutral) {
        auto* w = new ui::StatTile(label);
        w->setObjectName(QStringLiteral("figure_") + label);
        w->setValue(value, tone);
        grid->addWidget(w, at / 5, at % 5);
        ++at;
    };
    const bool open = t.isOpen();
    const ui::Tone resultTone =
        open ? ui::Tone::Neutral : (t.pnl.value_or(0) >= 0 ? ui::Tone::Positive : ui::Tone::Negative);
    tile(QStringLiteral("Entry"), twoDecimals(t.entryPrice));
    tile(QStringLiteral("Stop Loss"), twoDecimals(t.stopLoss));
    tile(QStringLiteral("Take Profit"), twoDecimals(t.takeProfit));
    tile(QStringLiteral("Planned R:R"), twoDecimals(t.plannedRR));
    tile(QStringLiteral("Risk $"), ui::money(t.plannedRisk));
    tile(QStringLiteral("Risk %"), qstr(percent(t.plannedRiskPct, 1)));
    tile(QStringLiteral("Position Size"), twoDecimals(t.positionInput));
    tile(QStringLiteral("Effective Leverage"), twoDecimals(t.effectiveLeverage) + QStringLiteral("x"));
    tile(QStringLiteral("Exit"), open ? QStringLiteral("Open") : twoDecimals(t.exitPrice));
    tile(QStringLiteral("P&L"), open ? QStringLiteral("Open") : ui::money(t.pnl), resultTone);
    tile(QStringLiteral("R-Multiple"),
         open ? QStringLiteral("Pending close") : twoDecimals(t.rMultiple) + (t.rMultiple ? QStringLiteral("R") : QString()),
         resultTone);
    if (t.fees && *t.fees > 0) {
        tile(QStringLiteral("Fees"), ui::money(t.fees));
        if (const auto net = netAfterFees(t)) {
            tile(QStringLiteral("Net After Fees"), ui::money(net), *net >= 0 ? ui::Tone::Positive : ui::Tone::Negative);
        }
    }
    tile(QStringLiteral("Reward $"), ui::money(t.plannedReward));
    return tiles;
}

QWidget* TradeDetailDialog::setupPanel(const Trade& t)
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = section(QStringLiteral("tradeSetupPanel"), QStringLiteral("Trade Setup"), body);
    const auto row = [&](const QString& label, const QString& value) {
        auto* r = new ui::LabelValueRow(label, value);
        r->setObjectName(QStringLiteral("row_") + label);
        body->addWidget(r);
    };
    const auto orNa = [](const std::string& s) { return s.empty() ? QStringLiteral("N/A") : qstr(s); };
    row(QStringLiteral("Symbol"), qstr(t.symbol));
    row(QStringLiteral("Instrument"), qstr(toString(t.instrumentProfile)));
    row(QStringLiteral("Position Mode"), qstr(toString(t.positionMode)));
    row(QStringLiteral("Direction"), qstr(toString(t.direction)));
    row(QStringLiteral("Timeframe"), orNa(t.timeframe));
    row(QStringLiteral("Session"), t.session.empty() ? QStringLiteral("N/A") : qstr(sessionLabel(t.session)));
    const std::string setups = setupsText(t);
    row(QStringLiteral("Setup / Strategy"), setups.empty() ? QStringLiteral("No setup recorded") : qstr(setups));
    if (t.contractMultiplierUsed) {
        row(QStringLiteral("Contract Multiplier"), qstr(jsNumber(*t.contractMultiplierUsed)) + QStringLiteral(" · ") +
                                                       multiplierSource(t.contractMultiplierSource));
    }
    if (t.instrumentProfile == InstrumentProfile::Option) {
        const auto orNotSet = [](const QString& s) { return s.isEmpty() ? QStringLiteral("Not set") : s; };
        const auto num = [](const std::optional<double>& v) { return v ? qstr(jsNumber(*v)) : QString(); };
        row(QStringLiteral("Call / Put"), orNotSet(qstr(t.optionType.value_or(""))));
        row(QStringLiteral("Strike"), orNotSet(num(t.optionStrike)));
        row(QStringLiteral("Expiry"), orNotSet(qstr(t.optionExpiry.value_or(""))));
        const auto dte = dteAtEntry(t.optionExpiry.value_or(""), t.openedAt);
        row(QStringLiteral("DTE at Entry"),
            !dte ? QStringLiteral("N/A") : QStringLiteral("%1 %2").arg(*dte).arg(*dte == 1 ? "day" : "days"));
        row(QStringLiteral("Premium"), t.optionPremium ? ui::money(t.optionPremium) : QStringLiteral("Not set"));
        row(QStringLiteral("Contracts"), orNotSet(num(t.optionContracts)));
        if (t.optionNotes && !t.optionNotes->empty()) {
            row(QStringLiteral("Assignment / Exercise"), qstr(*t.optionNotes));
        }
        body->addWidget(wrapped(QStringLiteral("Logged trade details only. Quellmark does not price options - DTE "
                                               "is display-only, derived from your entered expiry."),
                                QStringLiteral("faint")));
    }
    if (t.contractMultiplierUsed && t.contractAssumptionLabel && !t.contractAssumptionLabel->empty()) {
        body->addWidget(wrapped(QStringLiteral("%1. Assumption snapshot from logging time - historical trades are "
                                               "not recalculated when assumptions change.")
                                    .arg(qstr(*t.contractAssumptionLabel)),
                                QStringLiteral("faint")));
    }
    return panel;
}

QWidget* TradeDetailDialog::contextPanel(const Trade& t)
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = section(QStringLiteral("executionContextPanel"), QStringLiteral("Execution Context"), body);
    const auto row = [&](const QString& label, const QString& value) {
        auto* r = new ui::LabelValueRow(label, value);
        r->setObjectName(QStringLiteral("row_") + label);
        body->addWidget(r);
    };
    row(QStringLiteral("Emotional State"),
        t.emotionalState.empty() ? QStringLiteral("Not recorded") : qstr(t.emotionalState));
    row(QStringLiteral("Confidence"),
        t.confidenceScore ? QStringLiteral("%1/10").arg(qstr(jsNumber(*t.confidenceScore))) : QStringLiteral("N/A"));
    row(QStringLiteral("Plan Followed"), t.followedPlan ? QStringLiteral("Yes") : QStringLiteral("No"));
    row(QStringLiteral("Notes"), trimmed(t.notes).empty() ? QStringLiteral("None") : QStringLiteral("Added"));
    row(QStringLiteral("Screenshot"), hasImage(t)               ? QStringLiteral("Attached")
                                      : !t.screenshotUrl.empty() ? QStringLiteral("Reference only")
                                                                 : QStringLiteral("None"));
    QStringList tags;
    for (const std::string& tag : t.mistakeTags) {
        tags << qstr(tag);
    }
    row(QStringLiteral("Mistake Tags"), tags.isEmpty() ? QStringLiteral("No mistake tags") : tags.join(QStringLiteral(", ")));
    if (t.checklist) {
        const PreTradeChecklist& c = *t.checklist;
        const bool flags[] = {c.entryTriggerConfirmed, c.stopLossPlacedBeforeEntry, c.positionSizeMatchesRisk,
                              c.rrMeetsMinimum,        c.matchesPlaybook,           c.notRevengeTrade,
                              c.willingToAcceptLoss};
        int ticked = 0;
        for (bool f : flags) {
            ticked += f ? 1 : 0;
        }
        row(QStringLiteral("Pre-Trade Checklist"), QStringLiteral("%1/%2 confirmed").arg(ticked).arg(std::size(flags)));
    }
    return panel;
}

QWidget* TradeDetailDialog::checksPanel(const Trade& t)
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = section(QStringLiteral("ruleChecksPanel"), QStringLiteral("Risk Guard / Rule Checks"), body);
    const std::vector<const RuleCheck*> checks = countedChecks(t);
    int counts[3] = {0, 0, 0};
    for (const RuleCheck* c : checks) {
        ++counts[static_cast<int>(checkStatus(*c))];
    }
    auto* countRow = new QHBoxLayout;
    const std::pair<const char*, const char*> names[] = {{"Pass", "pass"}, {"Warn", "warn"}, {"Fail", "fail"}};
    for (int i = 0; i < 3; ++i) {
        if (counts[i] > 0) {
            auto* badge = statusBadge(QStringLiteral("%1 %2").arg(counts[i]).arg(names[i].first), names[i].second);
            badge->setObjectName(QStringLiteral("checkCount"));
            countRow->addWidget(badge);
        }
    }
    countRow->addStretch(1);
    body->addLayout(countRow);
    if (checks.empty()) {
        body->addWidget(wrapped(QStringLiteral("No rule checks recorded for this trade."), QStringLiteral("muted")));
    }
    for (const RuleCheck* c : checks) {
        auto* row = new ui::RuleCheckRow;
        row->setObjectName(QStringLiteral("tradeRuleCheck"));
        row->setCheck(*c);
        body->addWidget(row);
    }
    return panel;
}

QWidget* TradeDetailDialog::notesSection(const Trade& t)
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = section(QStringLiteral("userNotesSection"), QStringLiteral("User Notes"), body);
    if (!t.isOpen() && violationCount(t) > 0) {
        auto* nudge = wrapped(QStringLiteral("This trade broke a rule. Consider adding what happened and what "
                                             "you'll do differently."),
                              QStringLiteral("muted"), QStringLiteral("ruleBreakNudge"));
        nudge->setProperty("tone", QStringLiteral("warning"));
        body->addWidget(nudge);
    }
    auto* notes = wrapped(t.notes.empty() ? QStringLiteral("No notes added.") : qstr(t.notes), QStringLiteral("soft"),
                          QStringLiteral("tradeDetailNotes"));
    notes->setTextFormat(Qt::PlainText);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->addWidget(notes);
    return panel;
}

QWidget* TradeDetailDialog::screenshotSection(const Trade& t)
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = section(QStringLiteral("screenshotSection"), QStringLiteral("Screenshot / Chart Image"), body);
    if (hasImage(t)) {
        const QImage image = loadTradeImage(t, services_.screenshots);
        if (image.isNull()) {
            auto* missing = ui::makeLabel(QStringLiteral("Screenshot file missing"), QStringLiteral("value"));
            missing->setObjectName(QStringLiteral("screenshotMissing"));
            missing->setProperty("tone", QStringLiteral("warning"));
            body->addWidget(missing);
            body->addWidget(wrapped(QStringLiteral("The image could not be loaded from the screenshots folder."),
                                    QStringLiteral("muted")));
        } else {
            auto* picture = new QLabel;
            picture->setObjectName(QStringLiteral("screenshotImage"));
            picture->setAccessibleName(QStringLiteral("%1 trade screenshot").arg(qstr(t.symbol)));
            picture->setPixmap(QPixmap::fromImage(
                image.width() > 960 ? image.scaledToWidth(960, Qt::SmoothTransformation) : image));
            body->addWidget(picture);
        }
    } else if (!t.screenshotUrl.empty()) {
        body->addWidget(wrapped(qstr(t.screenshotUrl), QStringLiteral("soft"), QStringLiteral("screenshotReference")));
        body->addWidget(wrapped(QStringLiteral("Attached, no inline preview available."), QStringLiteral("muted")));
    } else {
        body->addWidget(wrapped(QStringLiteral("No screenshot attached."), QStringLiteral("muted"),
                                QStringLiteral("noScreenshot")));
    }
    return panel;
}

QWidget* TradeDetailDialog::historySection(const Trade& t)
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = section(QStringLiteral("tradeHistorySection"), QStringLiteral("Trade History"), body);
    body->addWidget(new ui::LabelValueRow(QStringLiteral("Logged At"), qstr(dateTime(t.createdAt))));
    body->addWidget(new ui::LabelValueRow(QStringLiteral("Last Updated"), qstr(dateTime(t.updatedAt))));
    body->addWidget(new ui::LabelValueRow(
        QStringLiteral("Closed At"),
        t.closedAt && !t.closedAt->empty() ? qstr(dateTime(*t.closedAt)) : QStringLiteral("N/A")));
    body->addWidget(new ui::LabelValueRow(QStringLiteral("Trade ID"), qstr(t.id)));
    return panel;
}

bool TradeDetailDialog::hand(const TradeInput& input)
{
    const Plan* plan = props_.activePlan ? &*props_.activePlan : nullptr;
    static const std::vector<TradePtr> none;
    const std::vector<TradePtr>& preceding = props_.accountTrades ? *props_.accountTrades : none;
    return actions_.updateTrade(actions_.buildTrade(input, plan, preceding));
}

void TradeDetailDialog::saveEdit()
{
    if (!props_.selectedTrade) {
        return;
    }
    const FormResult result = editForm_->read(*props_.selectedTrade, zone());
    if (result.problem) {
        services_.dialogs.alert({result.problem->title, result.problem->message, ui::DialogTone::Warning});
        return;
    }
    if (hand(*result.input)) {
        setEditing(false);
    }
}

void TradeDetailDialog::saveClose()
{
    if (!props_.selectedTrade) {
        return;
    }
    const FormResult result = closeForm_->read(*props_.selectedTrade, zone(), services_.clock.now());
    if (result.problem) {
        services_.dialogs.alert({result.problem->title, result.problem->message, ui::DialogTone::Warning});
        return;
    }
    if (hand(*result.input) && editing_) {
        setEditing(true); // the edit fields follow the closed trade
    }
}

} // namespace qm
