#pragma once
// The application root: the one in-memory journal, the single commit through which every change
// reaches the journal store, the navigation and overlay state, the values derived from them, and
// the two timers that keep time-dependent views current (the trading-day rollover and the
// 30-second behaviour-guard tick while a cooldown runs).
//
// It is not a widget: the window (AppWindow) draws what it holds and calls its operations, and so
// do the screens, through the props and actions the window hands them.

#include "app/screen_api/app_services.h"
#include "app/screen_api/derived_state.h"
#include "app/screen_api/navigation.h"
#include "engine/behavior_guard.h"
#include "engine/dashboard_snapshot.h"
#include "engine/discipline_review.h"
#include "engine/risk_protocol.h"
#include "engine/trade_input.h"
#include "model/records.h"
#include "store/serial_worker.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ScreenshotMigration;
class TradeSearchIndex;

using JournalPtr = std::shared_ptr<const Journal>;

// The root's own state (the journal aside).
struct RootState {
    Screen screen = Screen::Dashboard;
    bool settingsOpen = false;
    std::string settingsTab; // the tab to open the panel on; empty for the first
    bool accountSwitcherOpen = false;
    TradePtr selectedTrade; // shown in the trade detail dialog
    bool reviewPromptOpen = false;
    RiskProtocol recoveryMode;
    std::string searchText;
    DashboardScope scope = DashboardScope::Active;
    int importRequest = 0;
    int chartsRequest = 0;
    int guardTick = 0;
    std::string tradingDayKey;
    bool disclaimerShown = true;
};

class AppRoot : public QObject
{
    Q_OBJECT
public:
    // What changed, for the window to redraw only that.
    enum Change {
        JournalChanged = 1,    // the journal (and everything derived from it)
        StatusChanged = 2,     // account status or dashboard figures (a new trading day)
        GuardChanged = 4,      // the behaviour guard result
        NavigationChanged = 8, // screen, Settings panel, account switcher
        OverlaysChanged = 16,  // disclaimer, review prompt, selected trade
        ViewStateChanged = 32, // search text, scope, request counters, recovery mode
    };

    // The journal is the start-up journal, already saved once (see startup.h).
    AppRoot(AppServices services, Journal startJournal, QObject* parent = nullptr);
    ~AppRoot() override;

    // ---- State and derived values ----------------------------------------------------------
    const JournalPtr& journal() const { return journal_; }
    const RootState& state() const { return state_; }
    const DerivedState& derived() const { return derived_; }
    // The dashboard's figures for the scope shown, read from the journal's index, with no
    // violation opened from its list.
    DashboardSnapshot dashboardSnapshot() const;
    AppServices& services() { return services_; }
    // Whether the store has written a backup (or found one at start).
    bool backupWritten() const { return services_.store.status().lastBackup.has_value(); }

    // What the screens and overlays are given: no store.
    ScreenServices screenServices() { return ScreenServices(services_); }

    // ---- Operations handed to the screens ---------------------------------------------------
    // Syncs the active account into the list and makes the journal shared once; the store saves
    // that same journal and it replaces the root's only on success.
    bool commit(Journal next);
    // Ignored (writes nothing) for an unknown or the already active account.
    bool switchAccount(const std::string& accountId);
    // Builds the trade for the active account (or the input's), puts it first and commits; counts
    // it toward an active recovery mode; switches to Trades unless `stay`.
    bool addTrade(const TradeInput& input, bool stay);
    // Builds each row against the whole journal, puts each first and commits once; the created
    // trades, none when the commit failed. Each row may carry the broker's P&L in `pnlOverride`.
    std::vector<TradePtr> importTrades(const std::vector<TradeInput>& rows);
    // Rebuilds the trade with that id from the input (the stored trade with the trader's changes,
    // as tradeInputFrom gives it) against the active plan, the account trades and the instrument
    // assumptions, commits, and shows it in the trade detail dialog. False when no trade has that
    // id or the commit failed.
    bool editTrade(const std::string& tradeId, const TradeInput& input);
    // Closes the active trade with that id now at the exit price, with the fees when above 0 (the
    // trade's own otherwise), and shows "{symbol} closed.". False, without a word, when the trade
    // is gone or already closed or the exit price or fees are unusable: the screen that asks has
    // said why.
    bool closeTrade(const std::string& tradeId, double exitPrice, std::optional<double> fees);
    // Removes the trade and commits; closes the trade detail dialog when it showed that trade. The
    // screen that offers it asks first.
    bool deleteTrade(const std::string& tradeId);
    bool saveTemplate(TradeTemplate tradeTemplate);
    bool deleteTemplate(const std::string& templateId);
    // Appends a review for the active account and commits; toast on success.
    bool saveReview(const ReviewAnswers& answers);
    void activateRecoveryMode();
    void cancelRecoveryMode();
    bool setInsightVisible(bool visible);
    bool setInsightFocus(MainInsightFocus focus);
    BehaviorGuardResult evaluateGuardForSession(std::string_view session) const;
    // Commits the journal with the demonstration trades, without asking and without a toast.
    bool loadSampleData();
    // Hands the trader a full backup of the journal (with its images), without a toast.
    bool downloadBackup();
    // Writes a safety backup of the current journal before a change that touches many records.
    // True when written, or when there is no journal file to back up (the change may go ahead);
    // false when it could not be written (the caller changes nothing and says why).
    bool writeSafetyBackup();

    // ---- Navigation and overlays -------------------------------------------------------------
    void setScreen(Screen screen);
    // A screen key, or "settings" to open the Settings panel.
    void navigate(std::string_view key);
    // Opens the Settings panel, on the tab of that key when one is given.
    void openSettings(std::string_view tab = {});
    void closeSettings();
    void setAccountSwitcherOpen(bool open);
    void selectTrade(const TradePtr& trade);
    void clearSelectedTrade();
    void openReviewPrompt();
    void closeReviewPrompt();
    void setSearchText(std::string text);
    void setScope(DashboardScope scope);
    // The Trades screen with its CSV import wizard / its Charts tab.
    void startImport();
    void openAnalytics();
    // Stores the acknowledgement and closes the disclaimer.
    void acknowledgeDisclaimer();

    // ---- Time --------------------------------------------------------------------------------
    // Recomputes the trading-day key for now; the window calls it when it is focused or shown.
    void refreshTradingDay();
    // Re-evaluates the behaviour guard now (the 30-second tick does this while a cooldown runs).
    void tickGuard();

    // Starts the move of inline screenshots into files when file images are available; runs
    // again by itself whenever the trade list changes.
    void startScreenshotMigration();

signals:
    void changed(int changes);

private:
    void setJournal(JournalPtr next);
    void recomputeAll();
    void recomputeStatus();
    // `everyRow`: the status of every trade, when the caller has it (else it is computed).
    void recomputeScope(const AccountStatus* everyRow = nullptr);
    RowScope scopeRows() const; // the dashboard scope's rows of the index
    // While the dashboard is shown: its snapshot of the figures just worked out, started on the
    // snapshot thread so that it runs beside the equity curve and the rest of the commit.
    void prepareSnapshot();
    // Lets go of a prepared snapshot and waits until the snapshot thread no longer reads the index.
    void dropPreparedSnapshot();
    void recomputeGuard();
    void recomputeSearch();
    void ensureSearchIndex();
    void restartRollover();
    void scheduleRollover();
    void rearmGuardTick();
    void scheduleScreenshotMigration();
    void notify(int changes);
    // The trade built from the input against the active plan, the account trades and the
    // journal's instrument assumptions, now.
    TradePtr build(const TradeInput& input) const;
    // Commits the journal with the trade at `index` replaced.
    bool replaceTrade(std::size_t index, TradePtr trade);
    Instant now() const { return services_.clock.now(); }
    // Drops the reference on the release worker: a list of 100,000 shared trades is that many
    // reference counts spread over the heap, a few milliseconds the next frame should not wait for.
    void releaseLater(std::shared_ptr<const void> value);

    AppServices services_;
    JournalPtr journal_;
    RootState state_;
    DerivedState derived_;

    std::optional<Scheduler::TimerId> rolloverTimer_;
    std::optional<Scheduler::TimerId> guardTimer_;
    std::unique_ptr<ScreenshotMigration> migration_;
    // The search text of the account trades, built at the first search after they change.
    std::shared_ptr<const TradeSearchIndex> searchIndex_;
    TradeListPtr searchIndexOf_;
    bool searchIndexQueued_ = false;
    bool migrationQueued_ = false;
    // The equity curve shown (its points view the records of the journal it keeps) and the one
    // shown before it: once no screen holds that one, its memory takes the next curve, which then
    // writes over pages already in use instead of a fresh 6 MB at 100,000 trades.
    struct OwnedSeries;
    std::shared_ptr<OwnedSeries> series_;
    std::shared_ptr<OwnedSeries> spareSeries_;
    // The snapshot prepareSnapshot started: taken by the render of the change that started it
    // (dashboardSnapshot), else let go of once that change has been rendered.
    struct PreparedSnapshot;
    mutable std::unique_ptr<PreparedSnapshot> prepared_;
    // Where prepared snapshots are worked out; it reads the index, so it stops before it goes.
    SerialWorker snapshots_;
    // Where the values the screens no longer show are let go of (see releaseLater). Last: it
    // finishes and stops before the rest of the root goes.
    SerialWorker releases_;
};

// The toast after a review was saved.
inline constexpr std::string_view kReviewSavedToast = "Review saved to your journal.";

} // namespace qm
