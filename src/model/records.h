#pragma once
// The journal document: every record as a plain struct, fields in their stored order.
//
// Field kinds and how they are written:
//   std::optional<T> marked "optional"  -> left out of the object when empty
//   std::optional<T> marked "nullable"  -> written as null when empty
// Every record keeps the fields it does not know (and known fields stored with a wrong type) in
// `kept`, and writes them back unchanged.

#include "model/enums.h"
#include "model/raw_json.h"
#include "model/shared_text.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct CooldownAfterLossRule {
    bool enabled = false;
    std::string mode = "warn"; // "warn" or "block"
    std::optional<double> minutes; // optional (editor default 15)
    KeptFields kept;
    bool operator==(const CooldownAfterLossRule&) const = default;
};

struct CooldownAfterConsecutiveLossesRule {
    bool enabled = false;
    std::string mode = "warn";
    std::optional<double> losses;  // optional (3)
    std::optional<double> minutes; // optional (30)
    KeptFields kept;
    bool operator==(const CooldownAfterConsecutiveLossesRule&) const = default;
};

struct PauseAfterRuleBreakingLossRule {
    bool enabled = false;
    std::string mode = "warn";
    std::optional<bool> requireReview; // optional (true)
    KeptFields kept;
    bool operator==(const PauseAfterRuleBreakingLossRule&) const = default;
};

struct RequireReviewAfterLargeLossRule {
    bool enabled = false;
    std::string mode = "warn";
    OptionalNullable<double> thresholdR;      // optional; null when cleared (editor default 2)
    OptionalNullable<double> thresholdAmount; // optional; null by default
    KeptFields kept;
    bool operator==(const RequireReviewAfterLargeLossRule&) const = default;
};

struct RequireReviewAfterPlaybookMismatchLossRule {
    bool enabled = false;
    std::string mode = "warn";
    KeptFields kept;
    bool operator==(const RequireReviewAfterPlaybookMismatchLossRule&) const = default;
};

struct TradeCountRule {
    bool enabled = false;
    std::string mode = "warn";
    std::optional<double> count; // optional (daily 5, session 3)
    KeptFields kept;
    bool operator==(const TradeCountRule&) const = default;
};

// An account's behaviour rules; a missing entry means the rule is off.
struct BehaviorRules {
    std::optional<CooldownAfterLossRule> cooldownAfterLoss;
    std::optional<CooldownAfterConsecutiveLossesRule> cooldownAfterConsecutiveLosses;
    std::optional<PauseAfterRuleBreakingLossRule> pauseAfterRuleBreakingLoss;
    std::optional<RequireReviewAfterLargeLossRule> requireReviewAfterLargeLoss;
    std::optional<RequireReviewAfterPlaybookMismatchLossRule> requireReviewAfterPlaybookMismatchLoss;
    std::optional<TradeCountRule> dailyMaxTrades;
    std::optional<TradeCountRule> sessionMaxTrades;
    KeptFields kept;
    bool operator==(const BehaviorRules&) const = default;
};

struct Account {
    bool setupComplete = false;
    std::string name = "Main Trading Account";
    AccountType accountType = AccountType::Personal;
    double startingBalance = 0;
    double equityAdjustment = 0;
    std::string currency = "USD"; // "USD", "USDC" or "USDT"
    std::optional<double> profitTarget;         // nullable
    std::optional<double> maxDailyLoss;         // nullable
    LossUnit maxDailyLossUnit = LossUnit::Usd;
    std::string dailyLossMode = "DAILY_CLOSED_PNL";
    std::optional<double> maxTotalLoss;         // nullable
    LossUnit maxTotalLossUnit = LossUnit::Usd;
    std::optional<double> minimumAllowedEquity; // nullable
    std::optional<double> trailingDrawdown;     // nullable
    DrawdownType drawdownType = DrawdownType::StaticMaxLoss;
    std::optional<double> maxContracts;         // nullable
    std::optional<double> minTradingDays;       // nullable
    std::optional<double> consistencyRulePct;   // nullable
    bool newsTradingAllowed = false;
    std::optional<std::string> id;              // optional: absent on the default account
    std::optional<bool> archived;               // optional: absent on the default account
    std::optional<std::string> createdAt;       // optional: absent on the default account
    std::optional<std::string> broker;          // optional
    std::optional<std::string> challengeStartedAt; // optional
    std::optional<BehaviorRules> behaviorRules; // optional
    KeptFields kept;
    bool operator==(const Account&) const = default;
};

struct Plan {
    std::string id;
    std::string name = "My Quellmark Plan";
    double maxRiskPerTradePct = 1;
    double maxDailyLossPct = 3;
    double maxTradesPerDay = 3;
    double maxConsecutiveLosses = 2;
    double minRiskRewardRatio = 2;
    std::vector<std::string> allowedSessions{"NEW_YORK_AM"};
    std::vector<std::string> allowedSetups{"Liquidity Sweep", "Breakout Retest"};
    bool newsTradingAllowed = false;
    bool isActive = true;
    std::string createdAt;
    std::string updatedAt;
    KeptFields kept;
    bool operator==(const Plan&) const = default;
};

struct Playbook {
    std::string id;
    std::string name;
    std::string status = "active"; // "active" or "retired"
    std::optional<std::string> description; // optional
    std::vector<std::string> allowedSymbols;
    std::vector<std::string> preferredSessions;
    std::vector<std::string> preferredTimeframes;
    std::optional<double> minimumRR; // nullable
    std::vector<std::string> entryRules;
    std::vector<std::string> invalidationRules;
    std::vector<std::string> checklistItems;
    std::vector<std::string> commonMistakes;
    std::optional<std::string> notes; // optional
    std::string createdAt;
    std::string updatedAt;
    KeptFields kept;
    bool operator==(const Playbook&) const = default;
};

// A stored status outside the two known values is neither active nor retired.
inline bool hasStatus(const Playbook& playbook, PlaybookStatus status)
{
    return parseEnum<PlaybookStatus>(playbook.status) == status;
}

// A trade holds several checks whose rule names, messages, trade id and time repeat across checks
// and trades: those texts are shared, not copied.
struct RuleCheck {
    std::string id;
    SharedText tradeId;
    SharedText ruleName;
    bool passed = true;
    Severity severity = Severity::Low;
    SharedText message;
    SharedText createdAt;
    KeptFields kept;
    bool operator==(const RuleCheck&) const = default;
};

struct PreTradeChecklist {
    bool entryTriggerConfirmed = false;
    bool stopLossPlacedBeforeEntry = false;
    bool positionSizeMatchesRisk = false;
    bool rrMeetsMinimum = false;
    bool matchesPlaybook = false;
    bool notRevengeTrade = false;
    bool willingToAcceptLoss = false;
    KeptFields kept;
    bool operator==(const PreTradeChecklist&) const = default;
};

struct SetupChecklistEntry {
    std::string item;
    bool checked = false;
    KeptFields kept;
    bool operator==(const SetupChecklistEntry&) const = default;
};

struct Trade {
    // Identity and links
    std::string id;
    std::optional<std::string> accountId;      // optional
    std::optional<std::string> tradingPlanId;  // nullable
    // Instrument and direction
    std::string symbol = "NQ";
    InstrumentProfile instrumentProfile = InstrumentProfile::Futures;
    PositionMode positionMode = PositionMode::Contract;
    Direction direction = Direction::Long;
    // Prices and size as entered
    double entryPrice = 0;
    std::optional<double> stopLoss;     // nullable
    std::optional<double> takeProfit;   // nullable
    std::optional<double> exitPrice;    // nullable; open exactly when empty
    double positionInput = 0;
    std::optional<double> accountSize;  // nullable
    std::optional<double> riskPercent;  // nullable
    double leverage = 1;
    double leverageCap = 100;
    std::optional<double> fees;         // optional
    // Derived figures
    double calculatedUnits = 0;
    double notionalValue = 0;
    double marginRequired = 0;
    double effectiveLeverage = 0;
    double plannedRisk = 0;
    double plannedReward = 0;
    double plannedRR = 0;
    std::optional<double> plannedRiskPct; // nullable
    std::optional<double> pnl;            // nullable
    std::optional<double> rMultiple;      // nullable
    std::optional<double> contractMultiplierUsed;        // optional
    std::optional<std::string> contractMultiplierSource; // optional
    std::optional<std::string> contractAssumptionLabel;  // optional
    // Option details (all optional)
    std::optional<std::string> optionType;
    std::optional<double> optionStrike;
    std::optional<std::string> optionExpiry;
    std::optional<double> optionPremium;
    std::optional<double> optionContracts;
    std::optional<std::string> optionNotes;
    // Times
    std::string openedAt;
    std::optional<std::string> closedAt; // nullable
    std::string createdAt;
    std::string updatedAt;
    // Context and notes
    std::string setup;
    std::optional<std::vector<std::string>> setups; // optional
    std::string strategy;
    std::string session;
    std::string timeframe;
    std::string emotionalState;
    std::optional<double> confidenceScore; // nullable
    std::vector<std::string> mistakeTags;
    std::string notes;
    std::string screenshotUrl;
    std::optional<std::string> screenshotFile; // optional
    bool isNewsTrade = false;
    // Discipline
    std::vector<RuleCheck> ruleChecks;
    double disciplineScore = 100;
    bool followedPlan = true;
    std::optional<PreTradeChecklist> checklist;                 // nullable
    std::optional<std::vector<SetupChecklistEntry>> setupChecklist; // optional
    std::optional<std::string> setupFitStatus;                  // optional
    std::optional<std::vector<std::string>> setupFitWarnings;   // optional
    bool manualViolation = false;

    KeptFields kept;
    JsonCache json; // compact JSON of this record once encoded (see raw_json.h)
    bool operator==(const Trade&) const = default;

    bool isOpen() const { return !exitPrice.has_value(); }
};

// The playbook fit stored on the trade; nothing when it has none or one outside the three values.
inline std::optional<SetupFitStatus> setupFitOf(const Trade& trade)
{
    return trade.setupFitStatus ? parseEnum<SetupFitStatus>(*trade.setupFitStatus) : std::nullopt;
}

using TradePtr = std::shared_ptr<const Trade>;

struct TradeTemplate {
    std::string id;
    std::string name;
    std::string symbol;
    InstrumentProfile instrumentProfile = InstrumentProfile::Futures;
    PositionMode positionMode = PositionMode::Contract;
    Direction direction = Direction::Long;
    std::string setup;
    std::string session;
    std::string timeframe;
    double leverage = 1;
    std::optional<double> positionInput;    // nullable
    std::optional<std::string> optionType;  // optional: OPTION templates only
    std::string createdAt;
    KeptFields kept;
    bool operator==(const TradeTemplate&) const = default;
};

struct InstrumentAssumption {
    std::string id;
    std::string symbol;
    InstrumentProfile instrumentProfile = InstrumentProfile::Futures;
    double multiplier = 1;
    std::optional<std::string> multiplierLabel; // optional
    std::optional<double> tickSize;             // optional
    std::optional<double> tickValue;            // optional
    std::optional<std::string> notes;           // optional
    std::string createdAt;
    std::string updatedAt;
    bool archived = false;
    KeptFields kept;
    bool operator==(const InstrumentAssumption&) const = default;
};

struct DisciplineReview {
    std::string id;
    std::string accountId;
    std::string createdAt;
    std::string trigger;
    std::optional<std::string> relatedTradeId; // optional
    std::string whatHappened;
    std::string ruleInvolved;
    std::string mistakeTrigger;
    std::string doDifferently;
    std::string nextInPlaybook;
    std::optional<bool> stopForDay; // nullable
    KeptFields kept;
    bool operator==(const DisciplineReview&) const = default;
};

struct Settings {
    bool requireChecklistBeforeSave = false;
    bool warnBelowMinRR = true;
    bool warnExceedRiskPct = true;
    bool warnDailyLossLow = true;
    bool pauseLoggingAfterDailyLimit = false;
    bool requireNoteAfterViolation = false;
    bool requirePlanBreakReview = false;
    std::string weeklyReviewReminderDay = "null"; // stored only: kept as JSON text
    ThemeMode themeMode = ThemeMode::Dark;
    NumberDisplayMode numberDisplayMode = NumberDisplayMode::AutoSafe;
    DailyResetSchedule dailyResetSchedule = DailyResetSchedule::NewYork5pm;
    std::string customDailyResetTime = "17:00";
    std::string tradingTimezone = "AUTO";
    RiskMode riskMode = RiskMode::Flexible;
    Enforcement maxRiskEnforcement = Enforcement::Warn;
    Enforcement minRREnforcement = Enforcement::Warn;
    Enforcement dailyLossEnforcement = Enforcement::Warn;
    bool showMainInsight = true;
    MainInsightFocus mainInsightFocus = MainInsightFocus::Auto;
    bool showDisciplineConfirmations = false;
    KeptFields kept;
    bool operator==(const Settings&) const = default;
};

struct Journal {
    // `version` is always 3: nothing else is accepted.
    Account account;
    std::vector<Account> accounts;
    std::string activeAccountId;
    std::vector<Plan> plans;
    std::vector<TradePtr> trades; // newest-added first
    Settings settings;
    std::optional<std::vector<Playbook>> playbooks;
    std::optional<std::vector<TradeTemplate>> tradeTemplates;
    std::optional<std::vector<InstrumentAssumption>> instrumentAssumptions;
    std::optional<std::vector<DisciplineReview>> disciplineReviews;
    KeptFields kept;
};

// Deep equality: trades are compared by value, not by pointer.
bool operator==(const Journal& a, const Journal& b);

} // namespace qm
