/*
 * Builds the side panel once in the constructor and afterwards refreshes its texts from the
 * values, figures and props handed to render. Clicks leave the panel as signals, so applying a
 * template or logging a trade is left to whoever is connected. The template rows are the one part
 * rebuilt during render, and then only when the list differs from the one last shown. setProblem
 * works apart from render, so its message stays until another call replaces or clears it.
 */
#include "screens/entry/log_trade_summary.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/format.h"
#include "engine/display_format.h"
#include "screens/entry/log_trade_calculator.h"
#include "screens/entry/log_trade_inputs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Applied twice: as the input limit of the name field and again to the trimmed name when it is
// saved.
constexpr int kTemplateNameLimit = 40;

// The layout gives the row its parent, which then owns it; the returned pointer is kept just for
// later setValue calls.
ui::LabelValueRow* row(QVBoxLayout* layout, const QString& label, const QString& name)
{
    auto* r = new ui::LabelValueRow(label, QStringLiteral("-"));
    r->setObjectName(name);
    layout->addWidget(r);
    return r;
}

// Trims before testing, so a text made of spaces also shows as "-".
QString orDash(const std::string& text)
{
    const QString t = QString::fromStdString(text).trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

// A price as typed: its own places (at least two), "-" until it is a number.
QString typedPrice(const std::optional<double>& v, const std::string& typed)
{
    return v ? ui::qstr(price(*v, typed)) : QStringLiteral("-");
}

QWidget* divider()
{
    QFrame* line = ui::makeSurface(QStringLiteral("divider"));
    return line;
}

} // namespace

LogTradeSummary::LogTradeSummary(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tradeSummaryPanel"));
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);

    layout->addWidget(ui::makeLabel(QStringLiteral("Trade Summary"), QStringLiteral("heading")));
    symbol_ = row(layout, QStringLiteral("Symbol"), QStringLiteral("summarySymbol"));
    direction_ = row(layout, QStringLiteral("Direction"), QStringLiteral("summaryDirection"));
    entry_ = row(layout, QStringLiteral("Entry Price"), QStringLiteral("summaryEntry"));
    stop_ = row(layout, QStringLiteral("Stop Loss"), QStringLiteral("summaryStop"));
    target_ = row(layout, QStringLiteral("Take Profit"), QStringLiteral("summaryTarget"));
    size_ = row(layout, QStringLiteral("Position Size"), QStringLiteral("summarySize"));
    setup_ = row(layout, QStringLiteral("Setup"), QStringLiteral("summarySetup"));
    status_ = row(layout, QStringLiteral("Status"), QStringLiteral("summaryStatus"));
    // render does not touch this row, so the text set here is what stays on show.
    status_->setValue(QStringLiteral("Draft"));

    auto* figures = new QHBoxLayout;
    // Creates one captioned figure and writes its label back through the reference to the member
    // pointer. A null sub means no second line, as for Planned R:R; otherwise the second label
    // takes the name with "Pct" added, so summaryPlannedRisk gives summaryPlannedRiskPct.
    auto figure = [&](const QString& caption, QLabel*& value, QLabel** sub, const QString& name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(ui::makeCaption(caption));
        value = ui::makeLabel(QStringLiteral("-"), QStringLiteral("bigValue"));
        value->setObjectName(name);
        box->addWidget(value);
        if (sub) {
            *sub = ui::makeLabel({}, QStringLiteral("muted"));
            (*sub)->setObjectName(name + QStringLiteral("Pct"));
            box->addWidget(*sub);
        }
        // Takes up the spare height, so both captions stay level at the top although one column
        // has an extra line.
        box->addStretch(1);
        figures->addLayout(box, 1);
    };
    figure(QStringLiteral("Planned Risk"), plannedRisk_, &plannedRiskPct_,
           QStringLiteral("summaryPlannedRisk"));
    figure(QStringLiteral("Planned R:R"), plannedRR_, nullptr, QStringLiteral("summaryPlannedRR"));
    layout->addSpacing(6);
    layout->addLayout(figures);
    layout->addSpacing(6);
    equity_ = row(layout, QStringLiteral("Account Equity"), QStringLiteral("summaryEquity"));
    maxRisk_ = row(layout, QStringLiteral("Max Risk (Plan)"), QStringLiteral("summaryMaxRisk"));
    dailyCap_ = row(layout, QStringLiteral("Daily Loss Cap"), QStringLiteral("summaryDailyCap"));

    layout->addSpacing(8);
    layout->addWidget(divider());
    layout->addSpacing(8);
    layout->addWidget(ui::makeLabel(QStringLiteral("Trade Templates"), QStringLiteral("heading")));
    // Stays empty until renderTemplates fills it; being in the layout already, it keeps the rows
    // above the name field.
    templateList_ = new QVBoxLayout;
    templateList_->setSpacing(6);
    layout->addLayout(templateList_);
    templateName_ = new ui::TextInput(QStringLiteral("Save current as template..."));
    templateName_->setObjectName(QStringLiteral("templateNameInput"));
    templateName_->setMaxLength(kTemplateNameLimit);
    saveTemplate_ = ui::makeButton(QStringLiteral("Save"), QStringLiteral("secondary"));
    saveTemplate_->setObjectName(QStringLiteral("saveTemplateButton"));
    // The field starts empty and no textChanged has been emitted yet, so the button has to be
    // switched off by hand here.
    saveTemplate_->setEnabled(false);
    // Shared by the button and the Return key. Return in the field does not go through the button,
    // so the button's disabled state cannot stop it; the check for an empty name has to be made
    // here as well.
    auto save = [this] {
        const QString name = templateName_->text().trimmed().left(kTemplateNameLimit);
        if (!name.isEmpty()) {
            emit saveTemplate(name);
        }
    };
    connect(saveTemplate_, &QPushButton::clicked, this, save);
    connect(templateName_, &QLineEdit::returnPressed, this, save);
    connect(templateName_, &QLineEdit::textChanged, this,
            [this](const QString& text) { saveTemplate_->setEnabled(!text.trimmed().isEmpty()); });
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(templateName_, 1);
    nameRow->addWidget(saveTemplate_);
    layout->addLayout(nameRow);
    auto* note =
        ui::makeLabel(QStringLiteral("Templates prefill context only (symbol, setup, size). Results, notes, "
                                     "and screenshots are never stored."),
                      QStringLiteral("faint"));
    note->setWordWrap(true);
    layout->addWidget(note);
    emptyHint_ =
        ui::makeLabel(QStringLiteral("Save a template for setups you trade often."), QStringLiteral("muted"));
    emptyHint_->setObjectName(QStringLiteral("templatesEmptyHint"));
    emptyHint_->setWordWrap(true);
    layout->addWidget(emptyHint_);

    layout->addSpacing(8);
    layout->addWidget(divider());
    layout->addSpacing(8);
    duplicate_ = ui::makeButton(QStringLiteral("Duplicate Previous Trade"), QStringLiteral("secondary"));
    duplicate_->setObjectName(QStringLiteral("duplicatePreviousButton"));
    // Connected signal to signal: the click is passed straight on, without its checked argument.
    connect(duplicate_, &QPushButton::clicked, this, &LogTradeSummary::duplicatePrevious);
    layout->addWidget(duplicate_);
    logAnother_ = new QCheckBox(QStringLiteral("Log another after saving"));
    logAnother_->setObjectName(QStringLiteral("logAnotherBox"));
    layout->addWidget(logAnother_);
    problem_ = ui::makeLabel({}, QStringLiteral("muted"));
    problem_->setObjectName(QStringLiteral("fieldProblem"));
    problem_->setProperty("tone", QStringLiteral("warning"));
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);
    submit_ = new ui::PrimaryButton(QStringLiteral("Log Trade"));
    submit_->setObjectName(QStringLiteral("logTradeButton"));
    // Qt can press an auto-default button when Return is typed in a dialog; with this off, the
    // submit button is not picked that way.
    submit_->setAutoDefault(false);
    connect(submit_, &QPushButton::clicked, this, &LogTradeSummary::submit);
    layout->addWidget(submit_);
    // Absorbs the spare height at the bottom, so the rows above are not spread apart in a tall
    // window.
    layout->addStretch(1);
}

// An empty text clears the label and hides it too, so that no blank line is left above the submit
// button.
void LogTradeSummary::setProblem(const QString& text)
{
    setLabelText(problem_, text);
    syncVisible(problem_, !text.isEmpty());
}

// Takes typed text from values, computed numbers from f and account state from props. Planned
// risk, R:R, balance and the plan's maximum risk count as unknown when zero or below, and show as
// "-".
void LogTradeSummary::render(const LogTradeValues& values, const LogTradeFigures& f,
                             const LogTradeProps& props)
{
    symbol_->setValue(orDash(values.symbol));
    direction_->setValue(ui::qstr(toString(values.direction)));
    entry_->setValue(typedPrice(f.entry, values.entryPrice));
    stop_->setValue(typedPrice(f.stop, values.stopLoss));
    target_->setValue(typedPrice(f.target, values.takeProfit));
    size_->setValue(orDash(values.positionInput));
    setup_->setValue(orDash(values.primarySetup()));

    const TradeMath& m = f.math;
    const double balance = props.currentBalance;
    setLabelText(plannedRisk_, m.plannedRisk > 0 ? ui::money(m.plannedRisk) : QStringLiteral("-"));
    // The balance test also guards the division below. A risk of 50 on a balance of 10000 gives 50
    // / 10000 * 100 = 0.5 percent. When either amount is missing the label is emptied and hidden,
    // so no percentage stands under a dash.
    const bool pct = balance > 0 && m.plannedRisk > 0;
    setLabelText(plannedRiskPct_,
                 pct ? ui::qstr(toFixed(m.plannedRisk / balance * 100, 2)) + QStringLiteral("% of account")
                     : QString());
    syncVisible(plannedRiskPct_, pct);
    setLabelText(plannedRR_, m.plannedRR > 0 ? ui::qstr(toFixed(m.plannedRR, 2)) : QStringLiteral("-"));
    equity_->setValue(balance > 0 ? ui::money(balance) : QStringLiteral("-"));
    maxRisk_->setValue(f.planMaxRisk > 0 ? ui::money(f.planMaxRisk) : QStringLiteral("-"));
    // Unlike the figures above, this one is tested for presence and not for size: a cap of 0 is
    // shown as an amount.
    dailyCap_->setValue(f.dailyLossCap ? ui::money(*f.dailyLossCap) : QStringLiteral("-"));

    renderTemplates(props);
    // The hint needs a previous trade as well as an empty template list. Without a previous trade,
    // neither the hint nor the duplicate button is shown.
    syncVisible(emptyHint_, props.templates.empty() && props.previousTrade);
    syncVisible(duplicate_, static_cast<bool>(props.previousTrade));
}

void LogTradeSummary::renderTemplates(const LogTradeProps& props)
{
    // Leaving an unchanged list alone keeps the existing buttons, and with them keyboard focus and
    // a press in progress. The flag lets the first call through even when the list is empty and so
    // equals the initial shownTemplates_.
    if (templatesRendered_ && shownTemplates_ == props.templates) {
        return;
    }
    templatesRendered_ = true;
    shownTemplates_ = props.templates;
    // takeAt hands over the layout item but leaves its widget alive as a child of the panel. The
    // widget is therefore released separately, and hidden at once because deleteLater waits for
    // the event loop; otherwise old and new rows could show together.
    while (QLayoutItem* item = templateList_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater(); // the click being handled may come from it
        }
        delete item;
    }
    for (const TradeTemplate& t : props.templates) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("templateRow"));
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(6);
        // A template without a symbol but with the setup "Breakout" reads "Any symbol", then the
        // instrument word, then "Breakout". An empty setup drops its separator too.
        QString hint = (t.symbol.empty() ? QStringLiteral("Any symbol") : QString::fromStdString(t.symbol)) +
                       QStringLiteral(" · ") + instrumentWord(t.instrumentProfile);
        if (!t.setup.empty()) {
            hint += QStringLiteral(" · ") + QString::fromStdString(t.setup);
        }
        auto* apply = ui::makeButton(QString::fromStdString(t.name) + QStringLiteral("\n") + hint,
                                     QStringLiteral("choice"));
        apply->setObjectName(QStringLiteral("applyTemplateButton"));
        apply->setAccessibleName(QString::fromStdString(t.name));
        apply->setStyleSheet(QStringLiteral("text-align: left;"));
        // Both handlers capture this copy, because t belongs to props and may be gone by the time
        // of a click. It also stays valid if the click leads to a rebuild, since the old button is
        // deleted later.
        const std::string id = t.id;
        connect(apply, &QPushButton::clicked, this, [this, id] { emit applyTemplate(id); });
        auto* remove = ui::makeButton(QStringLiteral("×"), QStringLiteral("icon"));
        remove->setObjectName(QStringLiteral("deleteTemplateButton"));
        remove->setAccessibleName(QStringLiteral("Delete template ") + QString::fromStdString(t.name));
        remove->setFixedWidth(32);
        connect(remove, &QPushButton::clicked, this, [this, id] { emit deleteTemplate(id); });
        l->addWidget(apply, 1);
        l->addWidget(remove);
        templateList_->addWidget(line);
    }
}

} // namespace qm
