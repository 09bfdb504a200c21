/*
 * Holds the trading journal as an immutable shared value and sends each change to it down one
 * route: an operation alters a copy, commit saves it, and setJournal swaps it in. The swap carries
 * the trade index over, recomputes the derived values and emits changed with a mask of what moved.
 * Screen, search and scope changes live in state_ and skip the journal store. One worker reads the
 * shared index to prepare dashboard snapshots, so it must be drained before the index changes;
 * another drops old values. Scheduler timers keep the trading day and the guard result current.
 */
#include "app/app_root.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "engine/import_batch.h"
#include "engine/trade_builder.h"
#include "engine/trade_search.h"
#include "engine/trading_time.h"
#include "model/ids.h"
#include "model/journal_ops.h"
#include "shell/desktop_services.h"
#include "store/backup_export.h"
#include "store/sample_data.h"
#include "store/screenshot_store.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

namespace qm {

namespace {

constexpr auto kGuardTick = std::chrono::milliseconds(30'000);

// The dashboard's snapshot of the index's rows in scope, whose records are `journal`'s trades.
DashboardSnapshot snapshotOf(const TradeIndex& index, RowScope rows, const Journal& journal,
                             const AccountStatus& status, const RiskProtocol& protocol,
                             const std::optional<Plan>& plan, Instant now)
{
    // The inputs carry the addresses of the index, status, protocol and plan, so those must live
    // until the call returns. An absent plan is passed as null.
    DashboardSnapshotInputs in;
    in.index = &index;
    in.rows = rows;
    in.indexed = journal.trades;
    in.status = &status;
    in.protocol = &protocol;
    in.plan = plan ? &*plan : nullptr;
    in.focus = journal.settings.mainInsightFocus;
    in.now = now;
    return snapshotDashboard(in);
}
// Added to the time left until the reset, so the rollover timer fires a little after the boundary
// and the new day key is already in force.
constexpr auto kRolloverGrace = std::chrono::milliseconds(1'500);
// Lower bound of the rollover wait; without it a reset that is due or just past would give a zero
// or negative delay and the timer could re-arm itself in a tight loop.
constexpr auto kShortestRolloverWait = std::chrono::milliseconds(1'000);
// The alert in saveTemplate spells this number out in its text, so the two have to change
// together.
constexpr std::size_t kMaxTemplates = 20;

// Compares the shared pointers, not the trades' contents. An edited trade is a new object, so it
// counts as a difference, while a commit that only touches settings keeps the same pointers. The
// size test must come first because this form of std::equal reads as many elements from b as a
// has.
bool sameTradeList(const std::vector<TradePtr>& a, const std::vector<TradePtr>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// The span views the journal's own storage, so the journal must outlive it. A journal without
// assumptions gives an empty span.
std::span<const InstrumentAssumption> assumptionsOf(const Journal& journal)
{
    if (!journal.instrumentAssumptions) {
        return {};
    }
    return *journal.instrumentAssumptions;
}

// Changes the letters A to Z alone, whatever the locale: "ES Open" becomes "es open", while the
// bytes of non-ASCII characters stay as they are. Template names are compared in this form.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace

AppRoot::AppRoot(AppServices services, Journal startJournal, QObject* parent)
    : QObject(parent), services_(services), journal_(std::make_shared<const Journal>(std::move(startJournal)))
{
    // Any stored value other than exactly "yes", a missing one included, shows the disclaimer.
    state_.disclaimerShown = services_.preferences.value(Preference::DisclaimerAcknowledged) != "yes";
    state_.tradingDayKey = tradingDayKey(now(), journal_->settings);
    // Without a screenshot service migration_ stays null, and scheduleScreenshotMigration then
    // does nothing.
    if (services_.screenshots) {
        JournalStore& store = services_.store;
        migration_ = std::make_unique<ScreenshotMigration>(
            *services_.screenshots,
            [&store](const Journal& journal, const std::string& label) {
                return store.safetyBackup(journal, label);
            },
            store.appVersion());
    }
    ui::setFormatDefaults(*journal_);
    // The index has to exist before recomputeAll, which reads its rows, and the guard result that
    // recomputeAll leaves has to exist before rearmGuardTick looks for a running cooldown. No
    // change is emitted here; the first render reads the values directly.
    derived_.index = buildTradeIndex(*journal_);
    recomputeAll();
    scheduleRollover();
    rearmGuardTick();
}

// Both timer callbacks capture this, so a pending one must be cancelled before the object goes.
AppRoot::~AppRoot()
{
    if (rolloverTimer_) {
        services_.scheduler.cancel(*rolloverTimer_);
    }
    if (guardTimer_) {
        services_.scheduler.cancel(*guardTimer_);
    }
}

// ---- The commit ---------------------------------------------------------------------------------

bool AppRoot::commit(Journal next)
{
    JournalPtr saved = commitJournal(services_.store, std::move(next), now());
    if (!saved) {
        // The store has shown "Storage full" or "Save failed"; the journal stays as it was.
        return false;
    }
    // Formatting defaults are set before setJournal because that call emits changed, and whatever
    // is drawn in response should already use the new journal's settings.
    ui::setFormatDefaults(*saved);
    setJournal(std::move(saved));
    return true;
}

// Swaps in a journal that is already saved and brings everything derived from it up to date before
// anyone is told. The order matters: the old journal is needed for the settings comparison and for
// carrying the index, and it is released last.
void AppRoot::setJournal(JournalPtr next)
{
    JournalPtr previous = std::move(journal_);
    // What the screens showed until now: let go of once they show the new journal, off this thread.
    std::vector<std::shared_ptr<const void>> shown{derived_.accountTrades, derived_.searchedTrades,
                                                   derived_.scopeTrades};
    journal_ = std::move(next);
    if (previous->settings != journal_->settings) {
        // A new reset schedule or zone: the pending wait belongs to the old one.
        if (rolloverTimer_) {
            services_.scheduler.cancel(*rolloverTimer_);
            rolloverTimer_.reset();
        }
        // The key depends on the settings as well as the clock, so it is worked out again here
        // rather than at the next rollover.
        state_.tradingDayKey = tradingDayKey(now(), journal_->settings);
        scheduleRollover();
    }
    // The snapshot worker may still be reading derived_.index through a pointer, and
    // carryTradeIndex is about to modify that index. Waiting here prevents a data race.
    dropPreparedSnapshot();
    // Until this call the index still describes the previous journal. It must match journal_
    // before recomputeAll looks up any rows.
    carryTradeIndex(derived_.index, *previous, *journal_);
    recomputeAll();
    // Uses the guard result recomputeAll has just produced. A tick already pending is replaced, so
    // its 30 seconds start again with each commit.
    rearmGuardTick();
    // Moving inline screenshots into files looks at every trade: only when the index saw one.
    if (!sameTradeList(previous->trades, journal_->trades) && anyInlineScreenshot(derived_.index)) {
        scheduleScreenshotMigration();
    }
    notify(JournalChanged | StatusChanged | GuardChanged);
    for (std::shared_ptr<const void>& value : shown) {
        releaseLater(std::move(value));
    }
    releaseLater(std::move(previous));
}

// Takes over one reference and gives it up on the worker. The value is destroyed there only if
// that was the last reference; otherwise its other holders keep it alive.
void AppRoot::releaseLater(std::shared_ptr<const void> value)
{
    // Reset inside the job: the worker destroys a finished job while it holds its lock.
    releases_.post([held = std::move(value)]() mutable { held.reset(); });
}

// ---- Derived values -----------------------------------------------------------------------------

// The points view the journal's trades: the series keeps that journal.
struct AppRoot::OwnedSeries {
    JournalPtr journal;
    std::vector<EquitySeriesPoint> points;
};

// Refills the derived values in dependency order: the active account id selects the rows, the rows
// give accountTrades, and the guard, status, scope and search steps read these. Moving a step up
// would make it work on the previous journal's account or list.
void AppRoot::recomputeAll()
{
    const Journal& j = *journal_;
    derived_.activeAccountId = activeAccountId(j);
    derived_.activeAccountName = accountDisplayName(j, derived_.activeAccountId);
    const RowScope rows = accountRows(derived_.index, derived_.activeAccountId);
    // With one account (the usual journal) its trades are the journal's own list, not a copy.
    derived_.accountTrades = scopeHoldsEveryRecord(derived_.index, rows, j.trades.size())
                                 ? TradeListPtr(journal_, &j.trades)
                                 : std::make_shared<const std::vector<TradePtr>>(
                                       indexedTrades(derived_.index, rows, j.trades, journal_));
    // activePlan returns a pointer, so the plan is copied into derived_ and does not depend on how
    // long the journal lives.
    const Plan* plan = activePlan(j);
    derived_.activePlan = plan ? std::optional<Plan>(*plan) : std::nullopt;
    derived_.needsAccountSetup = needsAccountSetup(j.account);
    derived_.multipleAccounts = hasMultipleAccounts(j);
    recomputeGuard();
    recomputeStatus();
    recomputeSearch();
}

// Depends on the clock as well as the journal, which is why refreshTradingDay calls it without a
// commit. It ends in recomputeScope, since the dashboard figures are built on the account status.
void AppRoot::recomputeStatus()
{
    const Journal& j = *journal_;
    const Instant t = now();
    const RowScope rows = accountRows(derived_.index, derived_.activeAccountId);
    // The all-accounts figures read every row: in the same walk as the account's.
    std::optional<AccountStatus> everyRow;
    if (state_.scope == DashboardScope::All) {
        everyRow.emplace();
    }
    derived_.status = indexedAccountStatus(derived_.index, rows, j.account, j.settings, t,
                                           &derived_.accountFees, everyRow ? &*everyRow : nullptr);
    recomputeScope(everyRow ? &*everyRow : nullptr);
}

// Chooses the trades and figures for the scope, starts the snapshot from them, then builds the
// equity curve. accountTrades and status must be current on entry.
void AppRoot::recomputeScope(const AccountStatus* everyRow)
{
    const Journal& j = *journal_;
    if (state_.scope == DashboardScope::All) {
        derived_.scopeTrades = TradeListPtr(journal_, &j.trades); // the journal's own list, not a copy
        // recomputeStatus passes the all-accounts status it already has. setScope passes none, so
        // the figures are then worked out from the journal and the index.
        derived_.dashboardFigures = everyRow ? allAccountsFigures(*everyRow, derived_.status)
                                             : allAccountsFigures(j, derived_.index, derived_.status, now());
    } else {
        derived_.scopeTrades = derived_.accountTrades;
        derived_.dashboardFigures = derived_.status;
    }
    // Comes after the figures, which the job copies, and before the equity curve, so that both are
    // worked out at the same time.
    prepareSnapshot();
    std::vector<EquitySeriesPoint> buffer;
    if (spareSeries_) {
        // A count of one means that no screen still holds this curve, so its point buffer can be
        // reused. With curves A, B and C shown in turn, building C finds B in series_ and A in
        // spareSeries_, and C is written into A's memory. If a screen still holds A, the buffer
        // stays empty and C gets fresh memory.
        if (spareSeries_.use_count() == 1) {
            buffer = std::move(spareSeries_->points);
            releaseLater(std::move(spareSeries_->journal));
        }
        releaseLater(std::move(spareSeries_));
    }
    // The previous series keeps its own journal alive, so its records can be told from the new ones.
    auto series = std::make_shared<OwnedSeries>(OwnedSeries{
        journal_, equitySeries(derived_.index, scopeRows(), *derived_.equitySeries, std::move(buffer))});
    spareSeries_ = std::exchange(series_, series);
    // Shares ownership with the whole OwnedSeries while pointing at its points, so a screen
    // holding the curve also keeps alive the journal those points view.
    derived_.equitySeries = EquitySeriesPtr(series, &series->points);
}

RowScope AppRoot::scopeRows() const
{
    return state_.scope == DashboardScope::All ? allRows()
                                               : accountRows(derived_.index, derived_.activeAccountId);
}

// What a prepared snapshot was worked out from beside the journal, the scope's rows and the
// figures of the recompute that started it.
struct AppRoot::PreparedSnapshot {
    JournalPtr journal;
    DashboardScope scope = DashboardScope::Active;
    RiskProtocol protocol;
    std::optional<Plan> plan;
    std::future<DashboardSnapshot> result;
};

void AppRoot::prepareSnapshot()
{
    // Discards the earlier result without waiting for its job, which may still run. That is enough
    // here because the index is not being changed.
    prepared_.reset();
    if (state_.screen != Screen::Dashboard) {
        return;
    }
    auto prepared = std::make_unique<PreparedSnapshot>();
    prepared->journal = journal_;
    prepared->scope = state_.scope;
    prepared->protocol = state_.recoveryMode;
    prepared->plan = derived_.activePlan;
    // The job has its own copies of what the commit may still replace; the index stays as it is
    // until dropPreparedSnapshot has waited for the job.
    auto job = std::make_shared<std::packaged_task<DashboardSnapshot()>>(
        [index = &derived_.index, rows = scopeRows(), journal = journal_, status = derived_.dashboardFigures,
         protocol = state_.recoveryMode, plan = derived_.activePlan, t = now()] {
            return snapshotOf(*index, rows, *journal, status, protocol, plan, t);
        });
    prepared->result = job->get_future();
    // The posted lambda shares ownership of the task, so the task stays alive until it has run
    // even if prepared_ is dropped first.
    snapshots_.post([job] { (*job)(); });
    prepared_ = std::move(prepared);
}

// Dropping the future alone does not wait, since a future from a packaged_task does not block when
// destroyed. The drain is what ensures that no job still reads the index.
void AppRoot::dropPreparedSnapshot()
{
    prepared_.reset();
    snapshots_.drain();
}

DashboardSnapshot AppRoot::dashboardSnapshot() const
{
    // The prepared snapshot is moved out, so it serves one call at most. It is used only if the
    // journal, scope, protocol and plan are still those it was started with; get() then blocks
    // until the worker is done. On a mismatch it is discarded and the snapshot is computed on this
    // thread.
    if (prepared_) {
        std::unique_ptr<PreparedSnapshot> prepared = std::move(prepared_);
        if (prepared->journal == journal_ && prepared->scope == state_.scope &&
            prepared->protocol == state_.recoveryMode && prepared->plan == derived_.activePlan) {
            return prepared->result.get();
        }
    }
    return snapshotOf(derived_.index, scopeRows(), *journal_, derived_.dashboardFigures, state_.recoveryMode,
                      derived_.activePlan, now());
}

void AppRoot::recomputeGuard()
{
    derived_.guard = indexedBehaviorGuard(*journal_, derived_.index, derived_.activeAccountId, now());
}

void AppRoot::ensureSearchIndex()
{
    // Compares which list it is, not what is in it: each recomputeAll yields a new list pointer,
    // so each commit makes the index stale. searchIndexOf_ owns the list it was built from, so a
    // later list cannot turn up at the same address and be mistaken for it.
    if (searchIndexOf_ != derived_.accountTrades) {
        // Carried from the previous list: a commit changes a trade or two of it.
        searchIndex_ = searchIndex_
                           ? std::make_shared<const TradeSearchIndex>(*searchIndex_, *derived_.accountTrades)
                           : std::make_shared<const TradeSearchIndex>(*derived_.accountTrades);
        searchIndexOf_ = derived_.accountTrades;
    }
}

void AppRoot::recomputeSearch()
{
    // An empty search shares the account's list as it is and builds no search index, which keeps
    // commits cheap while nobody is searching.
    if (state_.searchText.empty()) {
        derived_.searchedTrades = derived_.accountTrades;
    } else {
        ensureSearchIndex();
        derived_.searchedTrades =
            std::make_shared<const std::vector<TradePtr>>(searchIndex_->search(state_.searchText));
    }
}

void AppRoot::notify(int changes)
{
    emit changed(changes);
    // A snapshot is taken by the render of its own change (or of the start) only: a later render
    // may be for a later now.
    prepared_.reset();
    // On the Trades screen the trader may search at any moment: make the search text ready once
    // the window has been drawn, rather than during the first keystroke.
    if (state_.screen == Screen::Trades && searchIndexOf_ != derived_.accountTrades && !searchIndexQueued_) {
        searchIndexQueued_ = true;
        // Runs on a later turn of the event loop, and the flag keeps several notifications from
        // queuing it more than once. The screen is checked again because the trader may have left
        // Trades by then.
        QTimer::singleShot(0, this, [this] {
            searchIndexQueued_ = false;
            if (state_.screen == Screen::Trades) {
                ensureSearchIndex();
            }
        });
    }
}

// ---- Operations ---------------------------------------------------------------------------------

bool AppRoot::switchAccount(const std::string& accountId)
{
    const Journal& j = *journal_;
    if (accountId == activeAccountId(j)) {
        return false;
    }
    // The account in use is synced into the list first, because next.account is overwritten below
    // with the chosen account's entry.
    Journal next = syncActiveAccount(j, now());
    const auto it = std::find_if(next.accounts.begin(), next.accounts.end(),
                                 [&](const Account& a) { return a.id && *a.id == accountId; });
    if (it == next.accounts.end()) {
        return false;
    }
    next.activeAccountId = accountId;
    next.account = *it;
    // Closed before the commit so that the render inside it already shows the switcher closed. The
    // notify afterwards also covers a failed commit, which emits nothing itself.
    state_.accountSwitcherOpen = false;
    const bool ok = commit(std::move(next));
    notify(NavigationChanged);
    return ok;
}

bool AppRoot::addTrade(const TradeInput& input, bool stay)
{
    const Journal& j = *journal_;
    TradeInput in = input;
    // A missing or empty account id falls back to the active account; any other id is kept as
    // given.
    const std::optional<std::string> given = looseText(in.accountId);
    if (!given || given->empty()) {
        in.accountId = derived_.activeAccountId;
    }
    // Built before the insertion, so the trade is evaluated against the account's earlier trades
    // and not against itself.
    TradePtr trade = build(in);
    Journal next = j;
    next.trades.insert(next.trades.begin(), trade);
    if (!commit(std::move(next))) {
        return false;
    }
    // Counted only once the trade is saved, so a failed commit leaves the recovery mode untouched.
    const RiskProtocol counted = countLoggedTrade(state_.recoveryMode, *trade);
    if (!(counted == state_.recoveryMode)) {
        state_.recoveryMode = counted;
        notify(ViewStateChanged);
    }
    if (!stay) {
        setScreen(Screen::Trades);
    }
    return true;
}

// One commit covers the batch, so either all rows are stored or none. An empty result means that
// there were no rows or that the save failed. The returned trades keep the order of the rows, not
// that of the journal.
std::vector<TradePtr> AppRoot::importTrades(const std::vector<TradeInput>& rows)
{
    if (rows.empty()) {
        return {};
    }
    const Journal& j = *journal_;
    std::vector<TradePtr> created =
        buildImportBatch(rows, activePlan(j), j.trades, assumptionsOf(j), derived_.activeAccountId, now());
    // Each row goes to the head of the newest-first list in turn: the batch reversed, then the rest.
    Journal next = j;
    // Rows r1, r2, r3 imported into a journal holding a, b give r3, r2, r1, a, b.
    next.trades.clear();
    next.trades.reserve(created.size() + j.trades.size());
    next.trades.insert(next.trades.end(), created.rbegin(), created.rend());
    next.trades.insert(next.trades.end(), j.trades.begin(), j.trades.end());
    if (!commit(std::move(next))) {
        return {};
    }
    return created;
}

TradePtr AppRoot::build(const TradeInput& input) const
{
    const Journal& j = *journal_;
    return std::make_shared<const Trade>(
        buildTrade(input, activePlan(j), *derived_.accountTrades, assumptionsOf(j), now()));
}

// The index must be a valid position in the current journal's trades, taken before any other
// commit. The copied journal shares the other trades by pointer; just this slot gets a new object.
bool AppRoot::replaceTrade(std::size_t index, TradePtr trade)
{
    Journal next = *journal_;
    next.trades[index] = std::move(trade);
    return commit(std::move(next));
}

bool AppRoot::editTrade(const std::string& tradeId, const TradeInput& input)
{
    const std::vector<TradePtr>& trades = journal_->trades;
    const auto it =
        std::find_if(trades.begin(), trades.end(), [&](const TradePtr& t) { return t->id == tradeId; });
    if (it == trades.end()) {
        return false;
    }
    TradeInput in = input;
    // The id is forced to the one looked up, so the rebuilt trade keeps its identity whatever the
    // input carries.
    in.id = tradeId;
    TradePtr edited = build(in);
    if (!replaceTrade(static_cast<std::size_t>(it - trades.begin()), edited)) {
        return false;
    }
    state_.selectedTrade = std::move(edited);
    notify(OverlaysChanged);
    return true;
}

// Rebuilds the trade from its stored values plus the exit instead of patching it, so what
// buildTrade works out is worked out again. Prices that are zero, negative or not finite are
// refused, as are negative fees; fees of 0 are accepted but leave the trade's own fees in place.
bool AppRoot::closeTrade(const std::string& tradeId, double exitPrice, std::optional<double> fees)
{
    if (!std::isfinite(exitPrice) || exitPrice <= 0 || (fees && (!std::isfinite(*fees) || *fees < 0))) {
        return false;
    }
    const std::vector<TradePtr>& trades = journal_->trades;
    const auto it =
        std::find_if(trades.begin(), trades.end(), [&](const TradePtr& t) { return t->id == tradeId; });
    if (it == trades.end() || (*it)->exitPrice) {
        return false;
    }
    TradeInput input = tradeInputFrom(**it);
    input.exitPrice = exitPrice;
    input.closedAt = toIso(now());
    if (fees && *fees > 0) {
        input.fees = *fees;
    }
    TradePtr closed = build(input);
    if (!replaceTrade(static_cast<std::size_t>(it - trades.begin()), closed)) {
        return false;
    }
    services_.toasts.success(QStringLiteral("%1 closed.").arg(QString::fromStdString(closed->symbol)));
    return true;
}

bool AppRoot::deleteTrade(const std::string& tradeId)
{
    Journal next = *journal_;
    const auto before = next.trades.size();
    std::erase_if(next.trades, [&](const TradePtr& t) { return t->id == tradeId; });
    // An unchanged size means that no trade had the id, so nothing is written to the store.
    if (next.trades.size() == before) {
        return false;
    }
    if (!commit(std::move(next))) {
        return false;
    }
    // The selection holds its own reference to the trade, so it would go on showing the deleted
    // one unless it is cleared.
    if (state_.selectedTrade && state_.selectedTrade->id == tradeId) {
        state_.selectedTrade.reset();
        notify(OverlaysChanged);
    }
    return true;
}

bool AppRoot::saveTemplate(TradeTemplate tradeTemplate)
{
    Journal next = *journal_;
    std::vector<TradeTemplate> templates = next.tradeTemplates.value_or(std::vector<TradeTemplate>{});
    const std::string name = lowerAscii(tradeTemplate.name);
    // A template with the same name, ignoring ASCII case, is replaced. It is removed before the
    // limit is checked, so with 20 stored, saving over an existing name leaves 19 and passes,
    // while a new name is refused.
    std::erase_if(templates, [&](const TradeTemplate& t) { return lowerAscii(t.name) == name; });
    if (templates.size() >= kMaxTemplates) {
        services_.dialogs.alert({QStringLiteral("Template limit"),
                                 QStringLiteral("You can keep up to 20 templates. Delete one first."),
                                 ui::DialogTone::Warning});
        return false;
    }
    // Taken before the template is moved into the list, since the toast needs the name afterwards.
    const QString shownName = QString::fromStdString(tradeTemplate.name);
    templates.push_back(std::move(tradeTemplate));
    next.tradeTemplates = std::move(templates);
    if (!commit(std::move(next))) {
        return false;
    }
    services_.toasts.success(QStringLiteral("Template \"%1\" saved.").arg(shownName));
    return true;
}

bool AppRoot::deleteTemplate(const std::string& templateId)
{
    Journal next = *journal_;
    if (!next.tradeTemplates) {
        return false;
    }
    std::erase_if(*next.tradeTemplates, [&](const TradeTemplate& t) { return t.id == templateId; });
    return commit(std::move(next));
}

bool AppRoot::saveReview(const ReviewAnswers& answers)
{
    Journal next = *journal_;
    // Uses the guard result as last computed, the one the screens hold, rather than evaluating it
    // again.
    DisciplineReview review = makeDisciplineReview(answers, derived_.guard, derived_.activeAccountId, now());
    if (!next.disciplineReviews) {
        next.disciplineReviews.emplace();
    }
    next.disciplineReviews->push_back(std::move(review));
    if (!commit(std::move(next))) {
        return false;
    }
    services_.toasts.success(ui::qstr(kReviewSavedToast));
    return true;
}

// The recovery mode is kept in state_ and not in the journal, so starting or cancelling it
// involves no commit.
void AppRoot::activateRecoveryMode()
{
    state_.recoveryMode = activateRiskProtocol(now());
    notify(ViewStateChanged);
}

void AppRoot::cancelRecoveryMode()
{
    state_.recoveryMode = cancelRiskProtocol();
    notify(ViewStateChanged);
}

bool AppRoot::setInsightVisible(bool visible)
{
    Journal next = *journal_;
    next.settings.showMainInsight = visible;
    return commit(std::move(next));
}

bool AppRoot::setInsightFocus(MainInsightFocus focus)
{
    Journal next = *journal_;
    next.settings.mainInsightFocus = focus;
    return commit(std::move(next));
}

// Returns a separate evaluation for the given session; derived_.guard is left as it is.
BehaviorGuardResult AppRoot::evaluateGuardForSession(std::string_view session) const
{
    return indexedBehaviorGuard(*journal_, derived_.index, derived_.activeAccountId, now(), session);
}

bool AppRoot::loadSampleData()
{
    return commit(withSampleData(*journal_, now()));
}

bool AppRoot::writeSafetyBackup()
{
    JournalStore& store = services_.store;
    if (!store.fileAccess() || store.status().status == StorageStatus::Browser) {
        return true;
    }
    return store.safetyBackup(*journal_, store.appVersion()).has_value();
}

bool AppRoot::downloadBackup()
{
    // The store holds the journal file's creation time and the preferences the envelope carries.
    const FullBackup backup =
        buildFullBackup(*journal_, services_.store.backupInput(now()), services_.screenshots);
    return services_.desktop.deliverFile(backup.fileName, backup.text, std::string(kBackupContentType)).ok();
}

// ---- Navigation and overlays --------------------------------------------------------------------

void AppRoot::setScreen(Screen screen)
{
    if (state_.screen == screen) {
        return;
    }
    state_.screen = screen;
    notify(NavigationChanged);
}

void AppRoot::navigate(std::string_view key)
{
    if (key == kSettingsKey) {
        // The screen is set directly, and openSettings stays silent when the panel is already
        // open, so the notify below is what reports the screen change in that case. A key that
        // parseScreen does not know changes nothing.
        state_.screen = Screen::Dashboard;
        openSettings();
        notify(NavigationChanged);
        return;
    }
    if (auto screen = parseScreen(key)) {
        setScreen(*screen);
    }
}

void AppRoot::openSettings(std::string_view tab)
{
    // With the panel already open, a call without a tab keeps the current one, while a call with a
    // tab still switches to it.
    if (state_.settingsOpen && tab.empty()) {
        return;
    }
    state_.settingsTab = std::string(tab);
    state_.settingsOpen = true;
    notify(NavigationChanged);
}

void AppRoot::closeSettings()
{
    if (!state_.settingsOpen) {
        return;
    }
    state_.settingsOpen = false;
    state_.settingsTab.clear();
    notify(NavigationChanged);
}

void AppRoot::setAccountSwitcherOpen(bool open)
{
    if (state_.accountSwitcherOpen == open) {
        return;
    }
    state_.accountSwitcherOpen = open;
    notify(NavigationChanged);
}

void AppRoot::selectTrade(const TradePtr& trade)
{
    state_.selectedTrade = trade;
    notify(OverlaysChanged);
}

void AppRoot::clearSelectedTrade()
{
    if (!state_.selectedTrade) {
        return;
    }
    state_.selectedTrade.reset();
    notify(OverlaysChanged);
}

void AppRoot::openReviewPrompt()
{
    state_.reviewPromptOpen = true;
    notify(OverlaysChanged);
}

void AppRoot::closeReviewPrompt()
{
    if (!state_.reviewPromptOpen) {
        return;
    }
    state_.reviewPromptOpen = false;
    notify(OverlaysChanged);
}

void AppRoot::setSearchText(std::string text)
{
    if (state_.searchText == text) {
        return;
    }
    state_.searchText = std::move(text);
    recomputeSearch();
    notify(ViewStateChanged);
}

void AppRoot::setScope(DashboardScope scope)
{
    if (state_.scope == scope) {
        return;
    }
    // Only the dashboard's rows and figures depend on the scope, so the account status, guard and
    // search results are kept.
    state_.scope = scope;
    recomputeScope();
    notify(ViewStateChanged | StatusChanged);
}

void AppRoot::startImport()
{
    state_.screen = Screen::Trades;
    // A counter rather than a flag, so a second request is visible as a change even when Trades is
    // already shown.
    ++state_.importRequest;
    notify(NavigationChanged | ViewStateChanged);
}

void AppRoot::openAnalytics()
{
    state_.screen = Screen::Trades;
    ++state_.chartsRequest;
    notify(NavigationChanged | ViewStateChanged);
}

void AppRoot::acknowledgeDisclaimer()
{
    // A failed write only means the disclaimer is shown again at the next start.
    (void)services_.preferences.set(Preference::DisclaimerAcknowledged, "yes");
    state_.disclaimerShown = false;
    notify(OverlaysChanged);
}

// ---- Time ---------------------------------------------------------------------------------------

void AppRoot::refreshTradingDay()
{
    const std::string key = tradingDayKey(now(), journal_->settings);
    if (key == state_.tradingDayKey) {
        return;
    }
    state_.tradingDayKey = key;
    recomputeStatus();
    notify(StatusChanged);
}

void AppRoot::scheduleRollover()
{
    const Instant t = now();
    const auto untilReset =
        std::chrono::duration_cast<std::chrono::milliseconds>(nextReset(journal_->settings, t) - t);
    // With a reset 10,000 ms away the wait is 11,500 ms. If the reset were 2,000 ms in the past,
    // the sum would be -500 ms and the lower bound would make it 1,000 ms.
    const auto wait = std::max(kShortestRolloverWait, untilReset + kRolloverGrace);
    rolloverTimer_ = services_.scheduler.schedule(wait, [this] {
        // The timer has fired, so its id is forgotten before anything else could try to cancel it.
        // The callback then schedules the next rollover, which keeps the chain going.
        rolloverTimer_.reset();
        refreshTradingDay();
        scheduleRollover();
    });
}

void AppRoot::tickGuard()
{
    ++state_.guardTick;
    // A copy, because recomputeGuard overwrites the result. Listeners are told only when it
    // differs, so a quiet tick causes no redraw.
    const BehaviorGuardResult before = derived_.guard;
    recomputeGuard();
    rearmGuardTick();
    if (!sameGuardResult(before, derived_.guard)) {
        notify(GuardChanged);
    }
}

void AppRoot::rearmGuardTick()
{
    if (guardTimer_) {
        services_.scheduler.cancel(*guardTimer_);
        guardTimer_.reset();
    }
    // Without a running cooldown no tick is scheduled, so the ticking stops by itself and starts
    // again when a later commit or tick finds one.
    if (hasRunningCooldown(derived_.guard)) {
        guardTimer_ = services_.scheduler.schedule(kGuardTick, [this] {
            guardTimer_.reset();
            tickGuard();
        });
    }
}

// ---- Screenshot migration -----------------------------------------------------------------------

void AppRoot::startScreenshotMigration()
{
    scheduleScreenshotMigration();
}

void AppRoot::scheduleScreenshotMigration()
{
    // Requests made while one is queued collapse into it, so a burst of commits leads to a single
    // run.
    if (!migration_ || migrationQueued_) {
        return;
    }
    migrationQueued_ = true;
    // Later on the interface thread, never inside the commit that changed the trade list.
    QTimer::singleShot(0, this, [this] {
        migrationQueued_ = false;
        // The migration's own commits change the trade list and so schedule this again; that run
        // ends here while the first is still under way.
        if (migration_->running()) {
            return;
        }
        migration_->run(
            *journal_, [this] { return *journal_; },
            [this](Journal next) { return commit(std::move(next)); });
    });
}

} // namespace qm
