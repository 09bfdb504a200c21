#pragma once
// What the application root hands each screen and overlay: the values (props, replaced whenever
// one of them changes) and the operations (actions, set once). A screen holds on to nothing
// else and changes the journal only through these actions.

#include "app/screen_api/derived_state.h"
#include "app/screen_api/navigation.h"
#include "app/screen_api/data_actions.h"
#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/dashboard_snapshot.h"
#include "engine/discipline_review.h"
#include "engine/log_trade_figures.h"
#include "engine/risk_protocol.h"
#include "engine/trade_input.h"
#include "model/records.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

using JournalPtr = std::shared_ptr<const Journal>;
using CommitFn = std::function<bool(Journal)>;
using TradeInputList = std::vector<TradeInput>;

// ---- Dashboard ------------------------------------------------------------------------------------
struct DashboardProps {
    AccountStatus figures;
    Account account; // the journal's working account
    TradeListPtr scopeTrades;
    EquitySeriesPtr equitySeries;
    // The figures read from the journal's index, for the page with no violation opened from its
    // list; without it (or with one opened) the page reads them from scopeTrades.
    std::shared_ptr<const DashboardSnapshot> snapshot;
    DashboardScope scope = DashboardScope::Active;
    bool multipleAccounts = false;
    std::string activeAccountName;
    int playbookCount = 0;
    int templateCount = 0;
    int assumptionCount = 0;
    bool showMainInsight = true;
    MainInsightFocus mainInsightFocus = MainInsightFocus::Auto;
    std::optional<Plan> activePlan;
    RiskProtocol recoveryMode;
    bool hasBackup = false; // a backup was written (or found at start)
};
struct DashboardActions {
    std::function<void(DashboardScope)> setScope;
    std::function<bool(bool)> setShowMainInsight;
    std::function<bool(MainInsightFocus)> setMainInsightFocus;
    std::function<void()> activateRecoveryMode;
    std::function<void()> cancelRecoveryMode;
    std::function<void()> logTrade;                   // screen `new`
    std::function<void()> openAnalytics;              // screen `trades` and the charts request
    std::function<bool()> loadSampleData;             // commits at once, no question, no toast
    std::function<void()> viewAllTrades;              // screen `trades`
    std::function<void(const TradePtr&)> selectTrade; // trade detail and screen `trades`
    std::function<void(std::string_view)> navigate;   // "settings" opens the Settings panel
    std::function<void()> startImport;                // screen `trades` and the import request
};

// ---- Trade Log ------------------------------------------------------------------------------------
struct TradeLogProps {
    std::string searchText;
    TradeListPtr searchedTrades;
    TradeListPtr accountTrades;
    RiskProtocol recoveryMode;
    Settings settings;
    int importRequest = 0;
    int chartsRequest = 0;
    std::string activeAccountName;
    std::vector<Playbook> playbooks;
    TradeListPtr allTrades;
    bool multipleAccounts = false;
    // The account trades' status and fees, for the tiles.
    AccountStatus accountFigures;
    double accountFees = 0;
    // For the status computation (Part of the engine: computeAccountStatus) over other lists.
    Account account;
};
struct TradeLogActions {
    std::function<void(std::string)> setSearchText;
    std::function<bool(const std::string&)> deleteTrade; // the screen asks first
    std::function<void()> logTrade;
    std::function<void(const TradePtr&)> selectTrade;
    std::function<std::vector<TradePtr>(const TradeInputList&)> importTrades;
    std::function<void()> downloadBackup;
    // The one-step close, once the screen has checked the figures and asked.
    std::function<bool(const std::string& tradeId, double exitPrice, std::optional<double> fees)> closeTrade;
};

// ---- Log Trade --------------------------------------------------------------------------------------
// The figures' context, plus what only the form itself offers.
struct LogTradeProps : TradeFormContext {
    TradePtr previousTrade; // the most recently added of the account trades; null when none
    std::vector<TradeTemplate> templates;
};
struct LogTradeActions {
    std::function<bool(const TradeInput&, bool stay)> addTrade;
    std::function<BehaviorGuardResult(std::string_view session)> evaluateGuardForSession;
    std::function<void()> openReviewPrompt;
    std::function<bool(TradeTemplate)> saveTemplate;
    std::function<bool(const std::string&)> deleteTemplate;
    std::function<void()> manageAssumptions; // opens the Settings panel
    std::function<void()> createPlaybook;    // opens the Settings panel
};

// ---- Trading Plan, My Account, initial account setup -------------------------------------------------
struct JournalProps {
    JournalPtr journal;
};
struct JournalActions {
    CommitFn commit;
    // A safety backup of the journal before a change across many trades; true when written or
    // when there is no journal file to back up to.
    std::function<bool()> safetyBackup;
};
struct MyAccountActions {
    CommitFn commit;
    // The root's switch: writes only the active id and the account copy; false when nothing changed.
    std::function<bool(const std::string& accountId)> switchAccount;
    // A safety backup of the journal before a prop challenge is replaced; true when written or when
    // there is no journal file to back up to.
    std::function<bool()> safetyBackup;
};
struct AccountSetupActions {
    CommitFn commit;
    std::function<void()> startImport;
};

// ---- Review ---------------------------------------------------------------------------------------------
struct ReviewProps {
    JournalPtr journal;
    std::string activeAccountId;
};
struct ReviewActions {
    std::function<void()> logTrade;
    std::function<void()> startImport;
};

// ---- Settings panel -----------------------------------------------------------------------------------
struct SettingsActions {
    CommitFn commit;
    std::function<void()> close;
    std::function<void(std::string_view)> navigate;
    DataBackupActions data;
};

// ---- Trade detail -------------------------------------------------------------------------------------
struct TradeDetailProps {
    TradePtr selectedTrade;
    std::optional<Plan> activePlan; // its allowed setups are the edit form's choices
    Settings settings;
};
struct TradeDetailActions {
    // The root rebuilds the trade from the input through the trade builder and shows the result.
    std::function<bool(const std::string& tradeId, const TradeInput&)> editTrade;
    std::function<void()> close;
    std::function<bool(const std::string&)> deleteTrade; // the dialog asks first
};

// ---- Review prompt --------------------------------------------------------------------------------------
struct ReviewPromptProps {
    std::string accountName;
    std::string trigger; // the guard's review trigger, or "Review"
};
struct ReviewPromptActions {
    std::function<bool(const ReviewAnswers&)> saveReview;
    std::function<void()> close;
};

} // namespace qm
