/*
 * Turns the trades of one account, or of all accounts, into charts, insights, a breakdown table
 * and a playbook table. setInputs marks the tab stale; a visible tab refreshes at once, while a
 * hidden one may gather facts on a worker and refreshes when shown. refresh calls computeScope,
 * which brings facts_ up to date and derives data_, the breakdown rows and the playbook rows from
 * them, and then the render methods fill the widgets. Changing the dimension or the sort order
 * works on these results without gathering the facts again.
 */
#include "screens/review/charts_tab.h"

#include "app/formatting.h"
#include "app/ui/palette.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"
#include "engine/charts_view.h"
#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/text.h"
#include "screens/review/charts_chart_views.h"
#include "screens/review/trade_table_view.h"
#include "store/serial_worker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace qm {

namespace {

using ui::qstr;

// The order of the breakdown columns. A clicked header section is looked up here, and
// renderBreakdown must build its cells in this same order; the model is created with ten columns
// to match.
constexpr BreakdownColumn kColumns[] = {
    BreakdownColumn::Label,        BreakdownColumn::Trades,     BreakdownColumn::WinRate,
    BreakdownColumn::Pnl,          BreakdownColumn::AvgR,       BreakdownColumn::Expectancy,
    BreakdownColumn::ProfitFactor, BreakdownColumn::LargestWin, BreakdownColumn::LargestLoss,
    BreakdownColumn::Discipline,
};

const QString kDrillHint = QStringLiteral("Click to view these trades");

// A card with an upper-case title and a subtitle over its body.
QFrame* chartCard(const QString& title, const QString& subtitle, QWidget* body,
                  QLabel** subtitleLabel = nullptr)
{
    auto* card = ui::makeSurface(QStringLiteral("card"));
    card->setObjectName(QStringLiteral("chartCard"));
    card->setProperty("title", title);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(4);
    layout->addWidget(ui::makeCaption(title.toUpper()));
    auto* sub = ui::makeLabel(subtitle, QStringLiteral("faint"));
    sub->setObjectName(QStringLiteral("chartSubtitle"));
    sub->setWordWrap(true);
    layout->addWidget(sub);
    // Hands the subtitle label back for cards whose subtitle changes with the data.
    if (subtitleLabel) {
        *subtitleLabel = sub;
    }
    if (body) {
        layout->addSpacing(6);
        layout->addWidget(body);
    }
    return card;
}

QStandardItem* cell(const QString& text, std::optional<QColor> colour = std::nullopt)
{
    auto* it = new QStandardItem(text);
    it->setEditable(false);
    if (colour) {
        it->setForeground(ui::themed(*colour, true));
    }
    return it;
}

// Negative values are red. Zero counts as positive, so it turns green when greenWhenPositive is
// set; otherwise zero and above keep the table's normal colour.
std::optional<QColor> signColour(double v, bool greenWhenPositive)
{
    if (v < 0) {
        return ui::colour::red400;
    }
    if (greenWhenPositive) {
        return ui::colour::emerald400;
    }
    return std::nullopt;
}

QString rText(double r)
{
    return qstr(toFixed(r, 2)) + QLatin1Char('R');
}

QStandardItemModel* tableModel(QObject* parent, const QStringList& headers)
{
    auto* model = new QStandardItemModel(0, static_cast<int>(headers.size()), parent);
    model->setHorizontalHeaderLabels(headers);
    return model;
}

// Replaces the model's rows: one insertion for all of them, then the cells, while the view does
// not repaint; a row at a time would make the view lay itself out again per row.
void fillRows(QTableView* view, QStandardItemModel* model, const std::vector<QList<QStandardItem*>>& rows)
{
    view->setUpdatesEnabled(false);
    // Dropping to 0 rows first deletes the old items. The model then takes ownership of each new
    // item passed to setItem.
    model->setRowCount(0);
    model->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            model->setItem(static_cast<int>(r), c, rows[r][c]);
        }
    }
    view->setUpdatesEnabled(true);
}

// Shared by both tables, which therefore have to keep their name column at 0 and Total P&L at 3
// for these widths to fit.
QTableView* figuresTable(QStandardItemModel* model, const QString& name)
{
    QTableView* view = makeTradeTable(model);
    view->setObjectName(name);
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setDefaultSectionSize(112);
    view->setColumnWidth(0, 170);
    view->setColumnWidth(3, 132); // Total P&L
    return view;
}

} // namespace

ChartsTab::ChartsTab(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("chartsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // ---- Scope
    scopeRow_ = new QWidget;
    scopeRow_->setObjectName(QStringLiteral("chartsScopeRow"));
    auto* scopeLayout = new QVBoxLayout(scopeRow_);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(6);
    auto* scopeButtons = new QHBoxLayout;
    scopeActive_ = ui::makeButton({}, QStringLiteral("choice"));
    scopeActive_->setObjectName(QStringLiteral("chartsScopeActive"));
    scopeAll_ = ui::makeButton(QStringLiteral("All accounts"), QStringLiteral("choice"));
    scopeAll_->setObjectName(QStringLiteral("chartsScopeAll"));
    connect(scopeActive_, &QPushButton::clicked, this, [this] { setScope(ReviewScope::Active); });
    connect(scopeAll_, &QPushButton::clicked, this, [this] { setScope(ReviewScope::All); });
    scopeButtons->addWidget(scopeActive_);
    scopeButtons->addWidget(scopeAll_);
    scopeButtons->addStretch(1);
    scopeLayout->addLayout(scopeButtons);
    scopeNote_ =
        ui::makeLabel(QStringLiteral("All-account view is for review only. Risk Guard and logging still "
                                     "use the active account."),
                      QStringLiteral("faint"));
    scopeNote_->setObjectName(QStringLiteral("chartsScopeNote"));
    scopeNote_->setWordWrap(true);
    scopeLayout->addWidget(scopeNote_);
    layout->addWidget(scopeRow_);

    // ---- Placeholder below the threshold
    placeholder_ = new QWidget;
    placeholder_->setObjectName(QStringLiteral("chartsPlaceholder"));
    auto* placeholderLayout = new QVBoxLayout(placeholder_);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    placeholderLayout->setSpacing(12);
    auto* panel = ui::makeSurface(QStringLiteral("card"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 22, 24, 22);
    panelLayout->addWidget(ui::makeLabel(QStringLiteral("No analytics yet"), QStringLiteral("heading")));
    placeholderText_ = ui::makeLabel({}, QStringLiteral("muted"));
    placeholderText_->setObjectName(QStringLiteral("chartsPlaceholderText"));
    placeholderText_->setWordWrap(true);
    panelLayout->addWidget(placeholderText_);
    placeholderLayout->addWidget(panel);
    auto* dimmed = new QGridLayout;
    dimmed->setSpacing(12);
    const char* titles[] = {"Equity Curve", "Daily P&L",      "Win / Loss",
                            "P&L by Setup", "R Distribution", "Plan Followed vs Broken"};
    // Two cards to a row: card 3 goes to row 1, column 1. They are disabled and have empty bodies,
    // as a preview of what the tab will hold.
    for (int i = 0; i < 6; ++i) {
        auto* empty = new QWidget;
        empty->setFixedHeight(90);
        QFrame* card = chartCard(QString::fromUtf8(titles[i]), {}, empty);
        card->setObjectName(QStringLiteral("chartsPlaceholderCard"));
        card->setEnabled(false);
        card->setStyleSheet(QStringLiteral("QFrame#chartsPlaceholderCard { background: transparent; }"));
        dimmed->addWidget(card, i / 2, i % 2);
    }
    placeholderLayout->addLayout(dimmed);
    layout->addWidget(placeholder_);

    // ---- Charts and insights
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("chartsBody"));
    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    equity_ = new EquityChartView;
    equity_->setObjectName(QStringLiteral("chartEquity"));
    equity_->setFixedHeight(240);
    grid->addWidget(chartCard(QStringLiteral("Equity Curve"),
                              QStringLiteral("Cumulative P&L across closed trades"), equity_),
                    0, 0, 1, 2);
    daily_ = new BarChartView(Qt::Vertical, ChartValueFormat::Money);
    daily_->setObjectName(QStringLiteral("chartDaily"));
    daily_->setFixedHeight(220);
    grid->addWidget(
        chartCard(QStringLiteral("Daily P&L"), QStringLiteral("Net result per trading day"), daily_), 1, 0);
    winLoss_ = new BarChartView(Qt::Horizontal, ChartValueFormat::Count);
    winLoss_->setObjectName(QStringLiteral("chartWinLoss"));
    winLoss_->setFixedHeight(160);
    grid->addWidget(chartCard(QStringLiteral("Win / Loss"), {}, winLoss_, &winLossSubtitle_), 1, 1,
                    Qt::AlignTop);
    // Replaces the name chartCard gave the label, so that this subtitle can be found apart from
    // the others. Its text is set in renderCharts.
    winLossSubtitle_->setObjectName(QStringLiteral("chartWinLossSubtitle"));
    bySetup_ = new BarChartView(Qt::Horizontal, ChartValueFormat::Money);
    bySetup_->setObjectName(QStringLiteral("chartBySetup"));
    bySetup_->setFixedHeight(160);
    grid->addWidget(chartCard(QStringLiteral("P&L by Setup"),
                              QStringLiteral("Net result grouped by trade setup"), bySetup_),
                    2, 0, Qt::AlignTop);
    rBuckets_ = new BarChartView(Qt::Vertical, ChartValueFormat::Trades);
    rBuckets_->setObjectName(QStringLiteral("chartRDistribution"));
    rBuckets_->setFixedHeight(220);
    grid->addWidget(chartCard(QStringLiteral("R Distribution"),
                              QStringLiteral("Closed trades grouped by R multiple"), rBuckets_),
                    2, 1, Qt::AlignTop);
    plan_ = new BarChartView(Qt::Horizontal, ChartValueFormat::Money);
    plan_->setObjectName(QStringLiteral("chartPlanAdherence"));
    plan_->setFixedHeight(140);
    grid->addWidget(chartCard(QStringLiteral("Plan Followed vs Broken"),
                              QStringLiteral("Net P&L when rules were followed vs broken"), plan_),
                    3, 0, 1, 2);
    auto* insightsBody = new QWidget;
    insightsBody->setObjectName(QStringLiteral("edgeInsights"));
    insights_ = new QVBoxLayout(insightsBody);
    insights_->setContentsMargins(0, 0, 0, 0);
    insights_->setSpacing(8);
    grid->addWidget(chartCard(QStringLiteral("Edge Insights"),
                              QStringLiteral("Local, rule-based patterns from your closed trades"),
                              insightsBody),
                    4, 0, 1, 2);
    layout->addWidget(body_);

    // ---- Performance Breakdown
    breakdown_ = ui::makeSurface(QStringLiteral("card"));
    breakdown_->setObjectName(QStringLiteral("performanceBreakdown"));
    auto* bLayout = new QVBoxLayout(breakdown_);
    bLayout->setContentsMargins(18, 16, 18, 16);
    bLayout->setSpacing(8);
    auto* bTop = new QHBoxLayout;
    auto* bHeading = new QVBoxLayout;
    bHeading->addWidget(ui::makeLabel(QStringLiteral("Performance Breakdown"), QStringLiteral("heading")));
    auto* bNote =
        ui::makeLabel(QStringLiteral("Historical results grouped by dimension. Click a column to sort."),
                      QStringLiteral("faint"));
    bNote->setWordWrap(true);
    bHeading->addWidget(bNote);
    bTop->addLayout(bHeading, 1);
    dimensionBox_ = new QComboBox;
    dimensionBox_->setObjectName(QStringLiteral("breakdownDimension"));
    for (BreakdownDimension d : breakdownDimensions()) {
        dimensionBox_->addItem(QStringLiteral("By ") + qstr(dimensionLabel(d)), static_cast<int>(d));
    }
    // Connected once the box is filled, because adding the first item already changes the current
    // index and would start a breakdown before there is any data.
    connect(dimensionBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) {
            setDimension(static_cast<BreakdownDimension>(dimensionBox_->itemData(i).toInt()));
        }
    });
    bTop->addWidget(dimensionBox_, 0, Qt::AlignTop);
    bLayout->addLayout(bTop);
    // The headers start empty; renderBreakdown writes them, since their text depends on the
    // dimension and the sort order.
    breakdownModel_ = tableModel(this, QStringList(10, QString()));
    breakdownTable_ = figuresTable(breakdownModel_, QStringLiteral("breakdownTable"));
    breakdownTable_->horizontalHeader()->setSectionsClickable(true);
    breakdownTable_->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    connect(breakdownTable_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < static_cast<int>(std::size(kColumns))) {
            sortBy(kColumns[section]);
        }
    });
    // rows_ is kept in the order shown, so the clicked row number is also its index. Groups that
    // cannot be drilled into ignore the click, and renderBreakdown gives them no hint.
    connect(breakdownTable_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const auto row = static_cast<std::size_t>(index.row());
        if (row < rows_.size() && canDrillDown(dimension_, rows_[row].label)) {
            actions_.drillDown(dimensionKey(dimension_), rows_[row].label);
        }
    });
    bLayout->addWidget(breakdownTable_);
    breakdownNote_ =
        ui::makeLabel(QStringLiteral("Scroll sideways for more columns. Click a row to view its trades."),
                      QStringLiteral("faint"));
    breakdownNote_->setObjectName(QStringLiteral("breakdownScrollNote"));
    bLayout->addWidget(breakdownNote_);
    layout->addWidget(breakdown_);

    // ---- Playbook Performance
    playbooks_ = ui::makeSurface(QStringLiteral("card"));
    playbooks_->setObjectName(QStringLiteral("playbookPerformance"));
    auto* pLayout = new QVBoxLayout(playbooks_);
    pLayout->setContentsMargins(18, 16, 18, 16);
    pLayout->setSpacing(8);
    pLayout->addWidget(ui::makeLabel(QStringLiteral("Playbook Performance"), QStringLiteral("heading")));
    auto* pNote =
        ui::makeLabel(QStringLiteral("Historical results for your own playbooks. Not trading advice. "
                                     "Click a row to view its trades."),
                      QStringLiteral("faint"));
    pNote->setWordWrap(true);
    pLayout->addWidget(pNote);
    playbookModel_ = tableModel(
        this, {QStringLiteral("Playbook"), QStringLiteral("Trades"), QStringLiteral("Win %"),
               QStringLiteral("Total P&L"), QStringLiteral("Avg R"), QStringLiteral("Expectancy"),
               QStringLiteral("Discipline"), QStringLiteral("Fit Flags"), QStringLiteral("Top Mistake"),
               QStringLiteral("Largest Loss"), QStringLiteral("Last Traded")});
    playbookTable_ = figuresTable(playbookModel_, QStringLiteral("playbookTable"));
    connect(playbookTable_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const auto row = static_cast<std::size_t>(index.row());
        // Only a playbook with trades has something to open. The name comes from the row's data
        // and not from the cell, whose text may carry the Retired suffix.
        if (row < playbookRows_.size() && playbookRows_[row].trades > 0) {
            actions_.drillDown("setup", trimmed(playbookRows_[row].playbook.name));
        }
    });
    pLayout->addWidget(playbookTable_);
    playbookNote_ =
        ui::makeLabel(QStringLiteral("Scroll sideways for more columns."), QStringLiteral("faint"));
    playbookNote_->setObjectName(QStringLiteral("playbookScrollNote"));
    pLayout->addWidget(playbookNote_);
    layout->addWidget(playbooks_);
    layout->addStretch(1);

    // Until the first refresh only the placeholder is visible; refresh then decides on each
    // section.
    scopeRow_->hide();
    scopeNote_->hide();
    body_->hide();
    breakdown_->hide();
    playbooks_->hide();
}

// Defined here, where SerialWorker is a complete type, which the deletion of worker_ requires.
ChartsTab::~ChartsTab() = default;

// A visible tab is brought up to date at once. A hidden one only gets its facts prepared, and
// showEvent does the rest because stale_ stays set.
void ChartsTab::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    stale_ = true;
    if (isVisible()) {
        refresh();
    } else {
        prepare();
    }
}

// Gathers the first facts in the background while the tab is hidden, so that opening it has less
// to do. It does nothing once facts exist, while a job is pending, or when the scope has no
// trades. computeScope collects the result.
void ChartsTab::prepare()
{
    const auto& source = scope_ == ReviewScope::All ? inputs_.allTrades : inputs_.accountTrades;
    if (factsFrom_ || preparing_ || !source) {
        // Facts once gathered follow each commit in a few milliseconds when the tab is shown.
        return;
    }
    if (!worker_) {
        worker_ = std::make_unique<SerialWorker>();
    }
    // A promise cannot be copied; holding it through a shared pointer lets the job that captures
    // it be copied.
    auto promise = std::make_shared<std::promise<Prepared>>();
    // The trades and the currency are kept next to the future, so that computeScope can tell
    // whether the result still fits the inputs by the time it is used.
    preparing_ = Preparation{source, inputs_.currency, promise->get_future()};
    // Everything is captured by value, so the job works on its own copies of the trades pointer
    // and the currency and touches no member of the tab from the worker.
    worker_->post([promise, source, currency = inputs_.currency] {
        Prepared p;
        p.facts = closedTradeFacts(*source);
        p.data = chartsDataOf(p.facts, currency);
        promise->set_value(std::move(p));
    });
}

// Each visit begins with the active account. A hidden tab is only marked stale and refreshes in
// showEvent.
void ChartsTab::startVisit()
{
    scope_ = ReviewScope::Active;
    stale_ = true;
    if (isVisible()) {
        refresh();
    }
}

void ChartsTab::setScope(ReviewScope scope)
{
    scope_ = scope;
    refresh();
}

void ChartsTab::setDimension(BreakdownDimension dimension)
{
    // Nothing to do for the dimension already shown, unless new inputs are still waiting to be
    // computed.
    if (dimension == dimension_ && !stale_) {
        return;
    }
    dimension_ = dimension;
    const int i = dimensionBox_->findData(static_cast<int>(dimension));
    if (dimensionBox_->currentIndex() != i) {
        dimensionBox_->setCurrentIndex(i); // comes back here
        return;
    }
    // A pick in the box comes straight here, since the box already stands on the new entry.
    // computeBreakdown fills rows_, and renderBreakdown shows them.
    computeBreakdown();
    renderBreakdown();
}

void ChartsTab::sortBy(BreakdownColumn column)
{
    sort_ = nextSort(sort_, column);
    // Sorts a fresh copy of the unsorted groups, so that the result depends on the new order alone
    // and not on the one shown before.
    rows_ = groups_;
    sortBreakdown(rows_, sort_);
    renderBreakdown();
}

void ChartsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_) {
        refresh();
    }
}

void ChartsTab::resizeEvent(QResizeEvent* event)
{
    // A new width can make the tables fit or overflow, so the scroll notes are checked again.
    QWidget::resizeEvent(event);
    updateScrollNotes();
}

// Brings facts_, data_, the breakdown and the playbook rows in line with the current inputs and
// scope. The facts come from the worker's result, from an update of the earlier facts, or from a
// full pass over the trades when there are no earlier ones. The order matters: data_ is derived
// from facts_, and computeBreakdown reads both.
void ChartsTab::computeScope()
{
    const auto& source = scope_ == ReviewScope::All ? inputs_.allTrades : inputs_.accountTrades;
    if (!stale_ && source == computedFrom_ && scope_ == computedScope_) {
        return;
    }
    computedFrom_ = source;
    computedScope_ = scope_;
    std::optional<ChartsData> prepared;
    if (preparing_) {
        // Waits for the worker if it is not done yet, which costs no more than gathering here.
        Prepared p = preparing_->result.get();
        // Prepared facts are taken even if the trades have changed since, because the update
        // further down can start from them. The finished chart data is usable only if both the
        // trades and the currency are still the same.
        if (!factsFrom_) {
            facts_ = std::move(p.facts);
            factsFrom_ = std::move(preparing_->source);
            keysByDimension_.clear();
            if (factsFrom_ == source && preparing_->currency == inputs_.currency) {
                prepared = std::move(p.data);
            }
        }
        // A future gives its result only once. Clearing the preparation also lets prepare start
        // another one later.
        preparing_.reset();
    }
    if (!source) {
        facts_.clear();
        // Runs only when the trades differ from those behind facts_. If just the currency or the
        // playbooks changed, facts and keys stay as they are, and only the figures derived from
        // them are built again.
        keysByDimension_.clear();
    } else if (source != factsFrom_) {
        std::map<BreakdownDimension, BreakdownKeys> carried;
        if (factsFrom_) {
            // The facts are updated before the keys, which are worked out from the new facts. Both
            // steps still read the old list through factsFrom_, so that is replaced only
            // afterwards.
            facts_ = updateClosedTradeFacts(std::move(facts_), *factsFrom_, *source);
            // Only the keys of the dimension on show are carried over. Those of the other
            // dimensions belong to the old facts and are dropped; computeBreakdown makes them
            // again when they are asked for.
            if (const auto shown = keysByDimension_.find(dimension_); shown != keysByDimension_.end()) {
                carried.emplace(dimension_,
                                updateBreakdownKeys(std::move(shown->second), *factsFrom_, *source, facts_));
            }
        } else {
            facts_ = closedTradeFacts(*source);
        }
        keysByDimension_ = std::move(carried);
    }
    factsFrom_ = source;
    data_ = prepared ? std::move(*prepared) : chartsDataOf(facts_, inputs_.currency);
    // The cached groups were counted from earlier facts and must go before computeBreakdown, which
    // would otherwise return them.
    groupsByDimension_.clear();
    computeBreakdown();
    playbookRows_ = playbookPerformanceOf(facts_, inputs_.playbooks);
}

// Computes what is out of date and then updates the widgets. The scope row is set on each call,
// while the charts and tables are redrawn only when the inputs, the trades or the scope have
// changed.
void ChartsTab::refresh()
{
    // With a single account the scope row is hidden, so an earlier choice of all accounts must not
    // stay in force.
    if (!inputs_.multipleAccounts) {
        scope_ = ReviewScope::Active;
    }
    // Noted before computeScope overwrites them, to find out afterwards whether anything changed.
    // stale_ may be cleared only after that call, since computeScope reads it to decide whether it
    // can return early.
    const bool wasStale = stale_;
    const auto before = computedFrom_;
    const ReviewScope scopeBefore = computedScope_;
    computeScope();
    stale_ = false;
    const bool changed = wasStale || before != computedFrom_ || scopeBefore != computedScope_;

    scopeRow_->setVisible(inputs_.multipleAccounts);
    scopeActive_->setText(qstr(inputs_.activeAccountName.empty() ? std::string("Main Trading Account")
                                                                 : inputs_.activeAccountName));
    ui::setStyleRole(scopeActive_, "active",
                     scope_ == ReviewScope::Active ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(scopeAll_, "active",
                     scope_ == ReviewScope::All ? QStringLiteral("true") : QStringLiteral("false"));
    scopeNote_->setVisible(inputs_.multipleAccounts && scope_ == ReviewScope::All);
    if (!changed) {
        return;
    }
    placeholder_->setVisible(!data_.unlocked);
    placeholderText_->setText(qstr(analyticsPlaceholderText(data_.closedTrades)));
    body_->setVisible(data_.unlocked);
    breakdown_->setVisible(data_.unlocked);
    // Below the threshold these sections are hidden, so filling them would be wasted work.
    if (data_.unlocked) {
        renderCharts();
        renderBreakdown();
    }
    // Drawn whether or not the charts are unlocked, since this card decides its own visibility.
    renderPlaybooks();
}

void ChartsTab::renderCharts()
{
    const std::string& currency = inputs_.currency;
    equity_->setPoints(data_.equity, currency);
    daily_->setPoints(data_.daily, currency);
    winLoss_->setPoints(data_.winLoss, currency);
    winLossSubtitle_->setText(qstr(data_.winLossSubtitle));
    // 34 pixels per bar, but at least 160: three setups stay at 160, and ten take 340. Counting
    // stops at 120 bars, the limit BarChartView passes on when it thins its points, so the card
    // grows no taller than 4080.
    bySetup_->setFixedHeight(
        std::max(160, 34 * static_cast<int>(std::min<std::size_t>(data_.bySetup.size(), 120))));
    bySetup_->setPoints(data_.bySetup, currency);
    rBuckets_->setPoints(data_.rBuckets, currency);
    plan_->setPoints(data_.planAdherence, currency);

    // Unchanged insights keep their widgets. insightsDrawn_ is needed for the first call, where an
    // empty list equals the initial drawnInsights_ but the note for "no insights" still has to
    // appear.
    if (insightsDrawn_ && drawnInsights_ == data_.insights) {
        return;
    }
    insightsDrawn_ = true;
    drawnInsights_ = data_.insights;
    // takeAt gives up the layout item but does not delete the widget in it, so both are deleted
    // here.
    while (QLayoutItem* item = insights_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (data_.insights.empty()) {
        auto* none =
            ui::makeLabel(QStringLiteral("Not enough data yet: keep logging trades to surface patterns in "
                                         "your setups, R multiples, and rule adherence."),
                          QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("edgeInsightNone"));
        none->setWordWrap(true);
        insights_->addWidget(none);
    }
    for (const std::string& sentence : data_.insights) {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* icon = new QLabel(QStringLiteral("i"));
        icon->setObjectName(QStringLiteral("edgeInsightIcon"));
        icon->setFixedSize(16, 16);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(
            QStringLiteral("QLabel#edgeInsightIcon { color: %1; border: 1px solid %1; border-radius: 8px;"
                           " font-size: 10px; font-weight: 800; }")
                .arg(ui::cssColour(ui::themed(ui::colour::emerald400, true))));
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
        auto* text = ui::makeLabel(qstr(sentence), QStringLiteral("soft"));
        text->setObjectName(QStringLiteral("edgeInsight"));
        text->setWordWrap(true);
        rowLayout->addWidget(text, 1);
        insights_->addWidget(row);
    }
}

// Fills groups_ for the current dimension from the cheapest source there is: finished groups if
// this dimension was shown since the last computeScope, else cached keys, else keys made from the
// facts. While the analytics are locked there are no groups.
void ChartsTab::computeBreakdown()
{
    if (!data_.unlocked) {
        groups_.clear();
    } else if (const auto known = groupsByDimension_.find(dimension_); known != groupsByDimension_.end()) {
        groups_ = known->second;
    } else {
        auto keys = keysByDimension_.find(dimension_);
        if (keys == keysByDimension_.end()) {
            keys = keysByDimension_.emplace(dimension_, breakdownKeys(facts_, dimension_)).first;
        }
        groups_ = breakdownGroupsOf(facts_, keys->second);
        // Switching back to this dimension then needs no counting, until computeScope clears the
        // cache.
        groupsByDimension_.emplace(dimension_, groups_);
    }
    // groups_ keeps the unsorted order that sortBy starts from; only rows_ is sorted and shown.
    rows_ = groups_;
    sortBreakdown(rows_, sort_);
}

void ChartsTab::renderBreakdown()
{
    for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
        const QString title = qstr(columnTitle(kColumns[c], dimension_, sort_));
        // Writes only the titles that changed, so the view is not told about headers that stay the
        // same.
        if (breakdownModel_->headerData(c, Qt::Horizontal).toString() != title) {
            breakdownModel_->setHeaderData(c, Qt::Horizontal, title);
        }
    }
    const std::string& currency = inputs_.currency;
    std::vector<QList<QStandardItem*>> table;
    table.reserve(rows_.size());
    for (const GroupStats& g : rows_) {
        // One cell per entry of kColumns, in that order. A P&L of 0 is green, while an average R
        // or expectancy of 0 keeps the normal colour. A group without a profit factor shows a
        // dash.
        QList<QStandardItem*> items = {
            cell(qstr(g.label)),
            cell(QString::number(g.trades)),
            cell(qstr(percent(g.winRate, 1))),
            cell(ui::money(g.pnl, currency), signColour(g.pnl, true)),
            cell(rText(g.avgR), signColour(g.avgR, false)),
            cell(ui::money(g.expectancy, currency), signColour(g.expectancy, false)),
            cell(g.profitFactor ? qstr(toFixed(*g.profitFactor, 2)) : QStringLiteral("-")),
            cell(ui::money(g.largestWin, currency)),
            cell(ui::money(g.largestLoss, currency)),
            cell(QString::number(std::llround(g.discipline))),
        };
        // The same test as in the click handler, so the hint appears exactly on the rows that
        // react.
        if (canDrillDown(dimension_, g.label)) {
            for (QStandardItem* it : items) {
                it->setToolTip(kDrillHint);
            }
        }
        table.push_back(std::move(items));
    }
    fillRows(breakdownTable_, breakdownModel_, table);
    fitTableHeight(breakdownTable_, static_cast<int>(rows_.size()), 10);
    updateScrollNotes();
}

// Fills the playbook table, or hides its card when there are no playbooks or no rows for them.
// Hiding also empties the model, so no old rows are left behind.
void ChartsTab::renderPlaybooks()
{
    const bool shown = !inputs_.playbooks.empty() && !playbookRows_.empty();
    playbooks_->setVisible(shown);
    if (!shown) {
        playbookModel_->setRowCount(0);
        return;
    }
    std::vector<QList<QStandardItem*>> table;
    table.reserve(playbookRows_.size());
    const std::string& currency = inputs_.currency;
    const QString dash = QStringLiteral("-");
    for (const PlaybookStats& p : playbookRows_) {
        QString name = qstr(p.playbook.name);
        if (hasStatus(p.playbook, PlaybookStatus::Retired)) {
            name += QStringLiteral("  · Retired");
        }
        // A playbook without trades shows dashes, because zeros would read as real results. Its
        // trade count is still shown as 0.
        const bool any = p.trades > 0;
        // The cells follow the headers given to playbookModel_ in the constructor; a column added
        // or moved has to change in both places. Fit flags are coloured only above 0, and a
        // largest loss is shown only if it is below 0.
        QList<QStandardItem*> items = {
            cell(name),
            cell(QString::number(p.trades)),
            cell(any ? qstr(percent(p.winRate, 1)) : dash),
            cell(any ? ui::money(p.pnl, currency) : dash, any ? signColour(p.pnl, true) : std::nullopt),
            cell(any ? rText(p.avgR) : dash, any ? signColour(p.avgR, false) : std::nullopt),
            cell(any ? ui::money(p.expectancy, currency) : dash,
                 any ? signColour(p.expectancy, false) : std::nullopt),
            cell(any ? QString::number(std::llround(p.discipline)) : dash),
            cell(any ? QString::number(p.fitWarnings) : dash,
                 any && p.fitWarnings > 0 ? std::optional<QColor>(ui::colour::amber400) : std::nullopt),
            cell(any && p.topMistake ? qstr(p.topMistake->name) : dash),
            cell(any && p.largestLoss < 0 ? ui::money(p.largestLoss, currency) : dash,
                 any && p.largestLoss < 0 ? std::optional<QColor>(ui::colour::red400) : std::nullopt),
            cell(any && p.lastTraded ? qstr(localDateOf(*p.lastTraded)) : dash),
        };
        // Matches the click handler, which ignores playbooks without trades.
        if (any) {
            for (QStandardItem* it : items) {
                it->setToolTip(kDrillHint);
            }
        }
        table.push_back(std::move(items));
    }
    fillRows(playbookTable_, playbookModel_, table);
    fitTableHeight(playbookTable_, static_cast<int>(playbookRows_.size()), 8);
    updateScrollNotes();
}

// Shows each note only while its table's columns are wider than the visible area. One pixel of
// excess is tolerated: in a viewport of 1000, columns totalling 1001 show no note and 1200 do. It
// runs after each fill and each resize, as either can change the answer.
void ChartsTab::updateScrollNotes()
{
    const auto narrow = [](QTableView* view) {
        return view->horizontalHeader()->length() > view->viewport()->width() + 1;
    };
    breakdownNote_->setVisible(narrow(breakdownTable_));
    playbookNote_->setVisible(narrow(playbookTable_));
}

} // namespace qm
