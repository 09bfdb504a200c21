/*
 * Shows the closed trades that the search, an optional day and the filters leave, a step of rows
 * at a time. The owner hands in the searched list through setTrades(), and startVisit() loads the
 * stored filters. A change of filter or day ends in narrow(), which fills the model and calls
 * render() to bring labels, panel, table and footer into line. The members hold the truth and the
 * controls only mirror it: a user's change is read back into filters_, and syncPanel() writes
 * filters_ to the controls with their signals blocked. Search text takes a longer way, out through
 * actions_ and back in through setTrades().
 */
#include "screens/review/closed_trades_tab.h"

#include "app/formatting.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "screens/review/trade_table_model.h"
#include "screens/review/trade_table_view.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

using ui::qstr;

// A QDateEdit always holds some date, so an unset bound needs a reserved one. It has to be the
// inputs' minimum, because Qt shows the special value text only at the minimum.
const QDate kNoDate(1900, 1, 1);

QDateEdit* makeDateInput(const QString& name)
{
    auto* input = new QDateEdit;
    input->setObjectName(name);
    input->setCalendarPopup(true);
    input->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    input->setMinimumDate(kNoDate);
    // The lowest date stands for "no date".
    input->setSpecialValueText(QStringLiteral("yyyy-mm-dd"));
    // A new QDateEdit starts at 2000-01-01, which would count as a chosen bound if it were left
    // there.
    input->setDate(kNoDate);
    return input;
}

// The reserved date becomes an empty string, the form in which the filters hold an open bound; any
// other date becomes ISO text such as 2024-03-05.
std::string dateText(const QDateEdit* input)
{
    return input->date() == kNoDate ? std::string() : input->date().toString(Qt::ISODate).toStdString();
}

// The reverse of dateText(). A key that does not parse, whether empty or impossible like
// 2024-02-30, shows as an unset date.
void showDate(QDateEdit* input, const std::string& key)
{
    const QDate date = QDate::fromString(qstr(key), Qt::ISODate);
    input->setDate(date.isValid() ? date : kNoDate);
}

QComboBox* makeChoice(const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumWidth(150);
    return box;
}

// Selects the entry whose data is `value`; the first one when there is none.
void selectData(QComboBox* box, const std::string& value)
{
    // findData() gives -1 for an unknown value, and setCurrentIndex(-1) would leave the box blank,
    // so the first entry is taken instead.
    const int index = box->findData(qstr(value));
    box->setCurrentIndex(index < 0 ? 0 : index);
}

// Replaces the entries, with the unrestricted choice first so that selectData() falls back to it.
// Clearing and adding move the current index, so a box that is already connected must have its
// signals blocked around this call.
void fillChoice(QComboBox* box, const QString& anyLabel, const std::vector<std::string>& values)
{
    box->clear();
    box->addItem(anyLabel, QString());
    for (const std::string& v : values) {
        box->addItem(qstr(v), qstr(v));
    }
}

} // namespace

// Builds the widgets and wires them up but loads nothing. Labels and buttons made here with empty
// text get theirs from render(), and the setup, tag and rule boxes stay empty until
// renderChoices() or a filter value fills them.
ClosedTradesTab::ClosedTradesTab(Actions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services),
      rowsShown_(TradeTableModel::kRowsPerStep)
{
    setObjectName(QStringLiteral("closedTradesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // ---- The Filters card
    auto* card = ui::makeSurface(QStringLiteral("card"));
    card->setObjectName(QStringLiteral("filtersCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(ui::makeLabel(QStringLiteral("Filters"), QStringLiteral("heading")));
    count_ = ui::makeLabel({}, QStringLiteral("badge"));
    count_->setObjectName(QStringLiteral("closedTradesCount"));
    top->addWidget(count_);
    top->addStretch(1);
    toggle_ = ui::makeButton({}, QStringLiteral("choice"));
    toggle_->setObjectName(QStringLiteral("filterPanelToggle"));
    connect(toggle_, &QPushButton::clicked, this, [this] { setPanelOpen(!panelOpen_); });
    clearAll_ = ui::makeButton(QStringLiteral("Clear all filters"), QStringLiteral("link"));
    clearAll_->setObjectName(QStringLiteral("clearAllFilters"));
    connect(clearAll_, &QPushButton::clicked, this, &ClosedTradesTab::clearAll);
    top->addWidget(clearAll_);
    top->addWidget(toggle_);
    cardLayout->addLayout(top);
    search_ =
        new ui::TextInput(QStringLiteral("Search symbol, setup, strategy, notes, tags, emotional state..."));
    search_->setObjectName(QStringLiteral("tradeSearch"));
    search_->setClearButtonEnabled(true);
    // The text is not stored here: the owner is told and answers through setTrades(). The
    // comparison stops the echo when setTrades() itself writes the box.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.toStdString() != searchText_) {
            actions_.setSearchText(text.toStdString());
        }
    });
    cardLayout->addWidget(search_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const std::pair<QuickFilter, const char*> quick[] = {
        {QuickFilter::NeedsReview, "Needs Review"},
        {QuickFilter::RuleBreakingLosses, "Rule-Breaking Losses"},
        {QuickFilter::ThisMonth, "This Month"},
        {QuickFilter::OptionsTrades, "Options Trades"},
    };
    for (const auto& [which, label] : quick) {
        auto* button = ui::makeButton(QString::fromLatin1(label), QStringLiteral("choice"));
        button->setObjectName(QStringLiteral("quickFilter"));
        // The clock is read at the click, not when the button is built, so a quick filter that
        // depends on the date stays right while the program runs on.
        connect(button, &QPushButton::clicked, this,
                [this, which] { applyFresh(quickFilter(which, services_.clock.now())); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    cardLayout->addLayout(buttons);
    // Up to twelve chips, four to a row, so the card never grows wider than the page.
    chips_ = new QGridLayout;
    chips_->setHorizontalSpacing(8);
    chips_->setVerticalSpacing(6);
    chips_->setAlignment(Qt::AlignLeft);
    cardLayout->addLayout(chips_);

    // ---- The filter panel
    panel_ = ui::makeSurface(QStringLiteral("panel"));
    panel_->setObjectName(QStringLiteral("filterPanel"));
    auto* panel = new QVBoxLayout(panel_);
    panel->setContentsMargins(16, 14, 16, 14);
    panel->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    from_ = makeDateInput(QStringLiteral("filterFrom"));
    to_ = makeDateInput(QStringLiteral("filterTo"));
    setup_ = makeChoice(QStringLiteral("filterSetup"));
    tag_ = makeChoice(QStringLiteral("filterTag"));
    violations_ = makeChoice(QStringLiteral("filterViolations"));
    // The data strings here and in the result box are read by the parse functions in fromControls
    // and matched against toString() in syncPanel(). All three must agree, or the box falls back
    // to its first entry.
    violations_->addItem(QStringLiteral("All trades"), QStringLiteral("any"));
    violations_->addItem(QStringLiteral("Rule violations only"), QStringLiteral("violations"));
    violations_->addItem(QStringLiteral("Clean trades only"), QStringLiteral("clean"));
    rule_ = makeChoice(QStringLiteral("filterRule"));
    result_ = makeChoice(QStringLiteral("filterResult"));
    result_->addItem(QStringLiteral("All results"), QStringLiteral("all"));
    result_->addItem(QStringLiteral("Profitable only"), QStringLiteral("win"));
    result_->addItem(QStringLiteral("Losing only"), QStringLiteral("loss"));
    instrument_ = makeChoice(QStringLiteral("filterInstrument"));
    fillChoice(instrument_, QStringLiteral("Any instrument"),
               {"STOCK", "OPTION", "FUTURES", "FOREX", "METAL", "CRYPTO", "CFD"});
    const std::pair<const char*, QWidget*> fields[] = {
        {"From", from_},
        {"To", to_},
        {"Setup", setup_},
        {"Mistake Tag", tag_},
        {"Rule Status", violations_},
        {"Specific Rule", rule_},
        {"Result", result_},
        {"Instrument", instrument_},
    };
    int i = 0;
    // Eight controls, four to a row: the sixth, Specific Rule, has i = 5 and lands in row 5 / 4 =
    // 1, column 5 % 4 = 1.
    for (const auto& [label, control] : fields) {
        grid->addWidget(new ui::LabelledField(QString::fromLatin1(label), control), i / 4, i % 4);
        ++i;
    }
    panel->addLayout(grid);
    // Reads all the controls on a change of any one. It starts from a copy of filters_, so
    // whatever the panel has no control for is kept, and setFilters() drops the call when nothing
    // differs.
    const auto fromControls = [this] {
        TradeLogFilters f = filters_;
        f.from = dateText(from_);
        f.to = dateText(to_);
        f.setup = setup_->currentData().toString().toStdString();
        f.tag = tag_->currentData().toString().toStdString();
        const auto data = [](QComboBox* box) { return box->currentData().toString().toStdString(); };
        f.violations = parseRuleStatusFilter(data(violations_)).value_or(RuleStatusFilter::Any);
        f.rule = rule_->currentData().toString().toStdString();
        f.result = parseResultFilter(data(result_)).value_or(ResultFilter::All);
        f.instrument = parseEnum<InstrumentProfile>(data(instrument_));
        setFilters(f);
    };
    // Connected only after the fixed choices were added above, since adding the first entry to an
    // empty box already changes its index and would run fromControls during construction.
    connect(from_, &QDateEdit::dateChanged, this, fromControls);
    connect(to_, &QDateEdit::dateChanged, this, fromControls);
    for (QComboBox* box : {setup_, tag_, violations_, rule_, result_, instrument_}) {
        connect(box, &QComboBox::currentIndexChanged, this, fromControls);
    }
    panel->addWidget(ui::makeLabel(QStringLiteral("Save Current Filter"), QStringLiteral("fieldLabel")));
    auto* saveRow = new QHBoxLayout;
    saveName_ = new ui::TextInput(QStringLiteral("Name this filter..."));
    saveName_->setObjectName(QStringLiteral("saveFilterName"));
    saveName_->setMaxLength(static_cast<int>(kMaxFilterNameLength));
    saveButton_ = ui::makeButton(QStringLiteral("Save Filter"), QStringLiteral("secondary"));
    saveButton_->setObjectName(QStringLiteral("saveFilter"));
    // The name decides whether Save Filter is enabled, and syncPanel() works that out.
    connect(saveName_, &QLineEdit::textChanged, this, [this] { syncPanel(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveCurrent(saveName_->text()); });
    saveRow->addWidget(saveName_, 1);
    saveRow->addWidget(saveButton_);
    panel->addLayout(saveRow);
    auto* saveNote =
        ui::makeLabel(QStringLiteral("Saved filters appear as chips above. They are stored on this "
                                     "computer only - never inside your journal."),
                      QStringLiteral("faint"));
    saveNote->setWordWrap(true);
    panel->addWidget(saveNote);
    cardLayout->addWidget(panel_);
    layout->addWidget(card);

    // ---- Day filter chip
    dayChip_ = new QWidget;
    auto* day = new QHBoxLayout(dayChip_);
    day->setContentsMargins(0, 0, 0, 0);
    dayLabel_ = ui::makeLabel({}, QStringLiteral("badge"));
    dayLabel_->setObjectName(QStringLiteral("dayFilterChip"));
    auto* clearDay = ui::makeButton(QStringLiteral("Clear"), QStringLiteral("link"));
    clearDay->setObjectName(QStringLiteral("clearDayFilter"));
    connect(clearDay, &QPushButton::clicked, this, [this] { setDayFilter({}); });
    day->addWidget(dayLabel_);
    day->addWidget(clearDay);
    day->addStretch(1);
    layout->addWidget(dayChip_);

    empty_ = ui::makeLabel(QStringLiteral("No trades match your current search or filter."),
                           QStringLiteral("muted"));
    empty_->setObjectName(QStringLiteral("noMatchingTrades"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(80);
    layout->addWidget(empty_);

    model_ = new TradeTableModel(TradeTableModel::Kind::Closed, this);
    view_ = makeTradeTable(model_);
    view_->setObjectName(QStringLiteral("closedTradesTable"));
    // The result first: P&L, R and Plan stand right after what names the trade, so that they are
    // in view without scrolling sideways from the smallest window up.
    using M = TradeTableModel;
    arrangeColumns(view_, {{M::CStatus, 72},
                           {M::COpened, 124},
                           {M::CClosed, 124},
                           {M::CSymbol, 72},
                           {M::CDirection, 78},
                           {M::CPnl, 100},
                           {M::CR, 60},
                           {M::CPlan, 96},
                           {M::CSetup, 120},
                           {M::CInstrument, 92},
                           {M::CMode, 100},
                           {M::CRR, 64},
                           {M::CRisk, 96},
                           {M::CLev, 72},
                           {M::CFlags, 60},
                           {M::CDelete, 64}});
    // One click handler serves the whole table: the delete column asks for the trade's deletion,
    // and any other column selects the trade. Both go to the owner, so the row stays until a new
    // list arrives.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) {
            return;
        }
        const TradePtr trade = model_->tradeAt(index.row());
        if (index.column() == TradeTableModel::CDelete) {
            actions_.deleteTrade(trade->id);
        } else {
            actions_.selectTrade(trade);
        }
    });
    layout->addWidget(view_);

    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("closedTradesFooter"));
    auto* footer = new QHBoxLayout(footer_);
    footer->setContentsMargins(0, 0, 0, 0);
    footerText_ = ui::makeLabel({}, QStringLiteral("muted"));
    footerText_->setObjectName(QStringLiteral("closedTradesFooterText"));
    footerText_->setWordWrap(true); // a long sentence wraps beside the buttons on a narrow window
    more_ = ui::makeButton({}, QStringLiteral("secondary"));
    more_->setObjectName(QStringLiteral("showMoreTrades"));
    connect(more_, &QPushButton::clicked, this, &ClosedTradesTab::showMore);
    auto* all = ui::makeButton(QStringLiteral("Show All"), QStringLiteral("ghost"));
    all->setObjectName(QStringLiteral("showAllTrades"));
    connect(all, &QPushButton::clicked, this, &ClosedTradesTab::showAll);
    footer->addWidget(footerText_, 1);
    footer->addWidget(more_);
    footer->addWidget(all);
    layout->addWidget(footer_);
    layout->addStretch(1);
}

// Starts a visit from what was stored: the last filters and the saved ones return, while the day
// filter, the open panel and the extra rows do not. Nothing is written back.
void ClosedTradesTab::startVisit()
{
    const StoredTradeFilters stored =
        parseStoredFilters(services_.preferences.stored(Preference::TradeFilters));
    filters_ = stored.last;
    saved_ = stored.saved;
    dayFilter_.clear();
    panelOpen_ = false;
    rowsShown_ = TradeTableModel::kRowsPerStep;
    // Clearing a filled name runs syncPanel() through textChanged, so filters_ must already hold
    // the loaded values here.
    saveName_->clear();
    renderChips();
    narrow();
}

// Takes the list already reduced by the search, the account's full list for the filter choices,
// and the text that the search was made with. Lists are told apart by pointer, so a changed list
// must come as a new object.
void ClosedTradesTab::setTrades(TradeListPtr searched, TradeListPtr accountTrades,
                                const std::string& searchText)
{
    // Both comparisons have to be made before the members are overwritten below.
    const bool searchChanged = searchText != searchText_;
    const bool listChanged = searched != searched_;
    searched_ = std::move(searched);
    accountTrades_ = std::move(accountTrades);
    searchText_ = searchText;
    // searchText_ is already the new text here, so the textChanged that setText() causes finds no
    // difference and does not call the owner again. Text that is already equal is left alone,
    // which keeps the cursor in place while the user types.
    if (search_->text().toStdString() != searchText_) {
        search_->setText(qstr(searchText_));
    }
    // A new search starts again at the first step of rows. A new list under the same search, as
    // after a deletion, keeps the rows the user has opened.
    if (searchChanged) {
        rowsShown_ = TradeTableModel::kRowsPerStep;
    }
    // The filter choices walk every trade: while another tab is shown they wait for this one.
    if (accountTrades_ != choicesFrom_ && !isHidden()) {
        renderChoices();
    }
    if (searchChanged || listChanged) {
        narrow();
    }
}

// Sets the day to narrow to; an empty key removes it. The day applies on top of filters_ and is
// not stored with them.
void ClosedTradesTab::setDayFilter(const std::string& dayKey)
{
    dayFilter_ = dayKey;
    rowsShown_ = TradeTableModel::kRowsPerStep;
    narrow();
}

// Replaces filters, day and search together, so that nothing from an earlier selection narrows the
// result. The new state is in place before the owner is called, because setTrades() may narrow
// with it on the way back.
void ClosedTradesTab::applyFresh(const TradeLogFilters& filters, const std::string& searchText)
{
    filters_ = filters;
    dayFilter_.clear();
    panelOpen_ = true;
    rowsShown_ = TradeTableModel::kRowsPerStep;
    persist();
    if (searchText != searchText_) {
        actions_.setSearchText(searchText); // comes back through setTrades
    }
    // Needed even after the call above: when the search text is unchanged, no new list comes back
    // to cause the narrowing.
    narrow();
}

// Unlike applyFresh(), this leaves the search text as it is, so the saved filter works within the
// current search. An unknown id changes nothing.
void ClosedTradesTab::applySaved(const std::string& savedId)
{
    const auto it =
        std::find_if(saved_.begin(), saved_.end(), [&](const SavedFilter& s) { return s.id == savedId; });
    if (it == saved_.end()) {
        return;
    }
    filters_ = it->filters;
    dayFilter_.clear();
    // Set before filtersChanged(), whose render() at the end shows the panel.
    panelOpen_ = true;
    filtersChanged();
}

// Removes only the saved entry. If its filters are in force they stay so, and the table needs no
// new narrowing.
void ClosedTradesTab::deleteSaved(const std::string& savedId)
{
    std::erase_if(saved_, [&](const SavedFilter& s) { return s.id == savedId; });
    persist();
    renderChips();
}

void ClosedTradesTab::saveCurrent(const QString& name)
{
    // Without a result nothing is stored and the typed name stays in its box. The message below
    // uses the returned name, not the typed text.
    const std::optional<std::string> saved = saveFilter(saved_, name.toStdString(), filters_);
    if (!saved) {
        return;
    }
    persist();
    saveName_->clear();
    renderChips();
    services_.toasts.success(QStringLiteral("Filter \"%1\" saved.").arg(qstr(*saved)));
}

void ClosedTradesTab::setFilters(const TradeLogFilters& filters)
{
    // Equal filters must stop here: going on would write the preferences again and fold the table
    // back to its first step of rows.
    if (filters == filters_) {
        return;
    }
    filters_ = filters;
    filtersChanged();
}

// The common end of a change to filters_. The row count is reset first, because narrow() passes it
// to the model.
void ClosedTradesTab::filtersChanged()
{
    rowsShown_ = TradeTableModel::kRowsPerStep;
    persist();
    narrow();
}

// Only the display changes, so render() is enough and the trades are not filtered again.
void ClosedTradesTab::setPanelOpen(bool open)
{
    panelOpen_ = open;
    render();
}

void ClosedTradesTab::clearAll()
{
    applyFresh(TradeLogFilters{});
    // applyFresh() leaves the panel open, which suits a quick filter but not a reset, so it is
    // closed afterwards and drawn once more.
    panelOpen_ = false;
    render();
}

// Raises the limit on the list the model already holds, so the filters are not run again.
void ClosedTradesTab::showMore()
{
    rowsShown_ += TradeTableModel::kRowsPerStep;
    model_->setShown(rowsShown_);
    render();
}

void ClosedTradesTab::showAll()
{
    // The maximum keeps the limit from shrinking: with a limit of 100 and 40 matching trades it
    // stays 100, and trades added later still fit.
    rowsShown_ = std::max(rowsShown_, model_->total());
    model_->setShown(rowsShown_);
    render();
}

// The current filters and the saved ones are written as one value, the one startVisit() reads, so
// a change to either writes both.
void ClosedTradesTab::persist()
{
    // A failed write only loses the filters for the next visit.
    services_.preferences.set(Preference::TradeFilters, storedFiltersJson({filters_, saved_}));
}

// Gives the model the rows to show and then redraws. It works from searched_, so the search has
// already been applied and only the day and the filters remain.
void ClosedTradesTab::narrow()
{
    if (dayFilter_.empty() && !isFilterActive(filters_)) {
        model_->setTrades(searched_, rowsShown_); // the root's list itself: nothing to narrow
    } else {
        // Stands in while searched_ is null, so that a filter can be set before the first list
        // arrives and simply matches nothing.
        static const std::vector<TradePtr> none;
        model_->setTrades(narrowTrades(searched_ ? *searched_ : none, dayFilter_, filters_), rowsShown_);
    }
    render();
}

// Brings the widgets into line with the members and the model's counts. It changes no filter and
// does not touch the model, so it can follow any change, but the model must be up to date first.
void ClosedTradesTab::render()
{
    const int total = model_->total();
    const int shown = model_->shown();
    count_->setText(total == 1 ? QStringLiteral("1 trade") : QStringLiteral("%1 trades").arg(total));
    // Covers the filters alone. A day or a search does not mark the toggle as active, though
    // either is enough to show the button that clears everything.
    const bool active = isFilterActive(filters_);
    toggle_->setText(panelOpen_
                         ? QStringLiteral("Hide filters")
                         : (active ? QStringLiteral("Filters (active)") : QStringLiteral("More filters")));
    ui::setStyleRole(toggle_, "active", active ? QStringLiteral("true") : QStringLiteral("false"));
    clearAll_->setVisible(active || !searchText_.empty() || !dayFilter_.empty());
    panel_->setVisible(panelOpen_);
    syncPanel();
    dayChip_->setVisible(!dayFilter_.empty());
    dayLabel_->setText(QStringLiteral("Filtered to %1").arg(qstr(dayFilter_)));
    empty_->setVisible(total == 0);
    view_->setVisible(total > 0);
    fitTableHeight(view_, shown, 14);
    // Present only while rows are held back. With 130 trades, 100 shown and a step of 100, the
    // button offers min(100, 130 - 100) = 30 more.
    footer_->setVisible(shown < total);
    if (shown < total) {
        footerText_->setText(
            QStringLiteral("Showing %1 of %2 trades. Search, filters, and exports always cover all "
                           "trades.")
                .arg(shown)
                .arg(total));
        more_->setText(
            QStringLiteral("Show %1 More").arg(std::min(TradeTableModel::kRowsPerStep, total - shown)));
    }
}

void ClosedTradesTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on choices that setTrades() put off while the tab was hidden. If the account's
    // list is still the one they were built from, showing the tab costs no walk.
    if (accountTrades_ != choicesFrom_) {
        renderChoices();
    }
}

// Rebuilds the setup, tag and rule boxes from the whole account's trades rather than the searched
// ones, so that a search does not take choices away.
void ClosedTradesTab::renderChoices()
{
    choicesFrom_ = accountTrades_;
    static const std::vector<TradePtr> none;
    const FilterChoices choices = filterChoices(accountTrades_ ? *accountTrades_ : none);
    // Refilling puts each box on its first entry. With signals on, fromControls would take that
    // for the user's choice, and the active setup, tag or rule would be lost and the loss stored.
    for (QComboBox* box : {setup_, tag_, rule_}) {
        box->blockSignals(true);
    }
    fillChoice(setup_, QStringLiteral("Any setup"), choices.setups);
    fillChoice(tag_, QStringLiteral("Any tag"), choices.tags);
    fillChoice(rule_, QStringLiteral("Any rule"), choices.rules);
    for (QComboBox* box : {setup_, tag_, rule_}) {
        box->blockSignals(false);
    }
    // Puts the boxes back on the values in filters_, which the refill has just deselected.
    syncPanel();
}

void ClosedTradesTab::syncPanel()
{
    // Show the filters as they are, without taking the controls' change for a new choice.
    const QList<QWidget*> controls{from_, to_, setup_, tag_, violations_, rule_, result_, instrument_};
    // The controls are set one after another. Without the block, the first would run fromControls
    // while the rest still show old values, and those would overwrite filters_.
    for (QWidget* w : controls) {
        w->blockSignals(true);
    }
    showDate(from_, filters_.from);
    showDate(to_, filters_.to);
    const auto showChoice = [](QComboBox* box, const std::string& value) {
        // Falling back to the first entry would show no restriction while the filter still
        // applies, and the next change of any control would then drop it. The added entry lasts
        // until renderChoices() refills the box.
        if (!value.empty() && box->findData(qstr(value)) < 0) {
            box->addItem(qstr(value), qstr(value)); // a saved value no trade has any more
        }
        selectData(box, value);
    };
    showChoice(setup_, filters_.setup);
    showChoice(tag_, filters_.tag);
    showChoice(rule_, filters_.rule);
    selectData(violations_, std::string(toString(filters_.violations)));
    selectData(result_, std::string(toString(filters_.result)));
    selectData(instrument_,
               filters_.instrument ? std::string(toString(*filters_.instrument)) : std::string());
    for (QWidget* w : controls) {
        w->blockSignals(false);
    }
    // Saving needs both an active filter and a name that is more than spaces. The day filter does
    // not count, as it is not part of what is saved.
    saveButton_->setEnabled(isFilterActive(filters_) && !saveName_->text().trimmed().isEmpty());
}

// Rebuilds the whole row of chips from saved_, so it has to be called after each change to that
// list.
void ClosedTradesTab::renderChips()
{
    // takeAt() hands over the layout item but does not delete the widget it holds, so both are
    // deleted. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SavedFilter& filter : saved_) {
        auto* chip = new QWidget;
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        auto* apply = ui::makeButton(qstr(filter.name), QStringLiteral("choice"));
        apply->setObjectName(QStringLiteral("savedFilterChip"));
        apply->setToolTip(QStringLiteral("Apply saved filter"));
        // The handlers keep their own copy of the id, since the loop's reference points into
        // saved_, whose entries move or vanish when one is deleted.
        const std::string id = filter.id;
        connect(apply, &QPushButton::clicked, this, [this, id] { applySaved(id); });
        auto* remove = ui::makeButton(QStringLiteral("×"), QStringLiteral("icon"));
        remove->setObjectName(QStringLiteral("deleteSavedFilter"));
        remove->setAccessibleName(QStringLiteral("Delete saved filter %1").arg(qstr(filter.name)));
        connect(remove, &QPushButton::clicked, this, [this, id] { deleteSaved(id); });
        row->addWidget(apply);
        row->addWidget(remove);
        // The count before adding is the chip's index, as the layout was emptied above: the fifth
        // chip has at = 4 and opens the second row, at row 1, column 0.
        const int at = chips_->count();
        chips_->addWidget(chip, at / 4, at % 4);
    }
}

} // namespace qm
