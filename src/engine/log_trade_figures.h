#pragma once
// The live figures of the Log Trade form: the calculator preview from the engine's trade math,
// the caps it is measured against, the yes/no checks behind every colour on the form, and the
// playbook fit. Recomputed from scratch on every edit; it costs a fixed handful of decimal
// operations whatever the size of the journal.

#include "engine/account_status.h"
#include "engine/instruments.h"
#include "engine/log_trade_values.h"
#include "engine/risk_protocol.h"
#include "engine/rule_checks.h"
#include "engine/trade_input.h"
#include "engine/trade_math.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

// What a planned trade is measured against: the active account's standing and the journal's
// plan, settings, playbooks and instrument assumptions.
struct TradeFormContext {
    std::optional<Plan> activePlan;
    double currentBalance = 0;
    SafeToTrade safeToTrade = SafeToTrade::Safe;
    Settings settings;
    RiskProtocol recoveryMode;
    std::vector<Playbook> playbooks;
    std::vector<InstrumentAssumption> instrumentAssumptions;
};

struct LogTradeChecks {
    bool rrRule = false;    // the plan's minimum R:R (drives the card, checklist and gate)
    bool riskBudget = true; // against the calculator's own cap
    bool stopsDefined = false;
    bool withinLossLimits = true; // status is not Stop
    bool withinProtocolCap = true;
    bool confirmationsComplete = false;
    bool riskInsideCap = true; // against the smallest of the caps
    bool rrAtMinimum = true;
    bool riskGuardPasses = true;
    bool mathIncomplete = true;
    bool detailsComplete = false;
};

struct LogTradeFigures {
    TradeMath math;
    std::optional<double> entry, stop, target, size, leverage;

    double effectiveMaxRiskPct = 0;
    double planMaxRisk = 0;
    double minimumRR = 2;
    double dailyLossPct = 0; // the plan's daily percentage, 0 when it has none
    std::optional<double> dailyLossCap;
    std::optional<double> totalLossCap;
    double riskCap = 0;
    double minimumRewardNeeded = 0;
    LogTradeChecks checks;

    const Playbook* playbook = nullptr; // points into the context's playbooks
    SetupFit fit;
    ContractAssumption assumption;
    bool showsMultiplierNote = false; // FUTURES, OPTION, FOREX, METAL and CFD
    bool confirmationsShown = false;
};

// `context` must outlive the result (the playbook points into it).
LogTradeFigures computeLogTradeFigures(const LogTradeValues& values, const TradeFormContext& context);

// ---- What the form hands on --------------------------------------------------------------------

// The input of the root's add-trade operation; `now` stands in for an unreadable Opened At.
TradeInput logTradeInput(const LogTradeValues& values, const LogTradeFigures& figures,
                         const TradeFormContext& context, Instant now);

// The template the form saves under `name` (already trimmed and cut to 40 characters).
TradeTemplate templateFromForm(const LogTradeValues& values, const std::string& name, Instant now);

// Prefills the context of a template; prices, notes, screenshot, fees and option numbers stay.
void applyTemplate(LogTradeValues& values, const TradeTemplate& tradeTemplate);

// Copies the context of the last trade and empties its prices, notes, screenshot and options.
void duplicateTrade(LogTradeValues& values, const Trade& trade);

// The reset after a trade was logged with "Log another after saving": the context stays.
void resetAfterLogging(LogTradeValues& values, const std::string& openedAtNow);

// The setup chips: the plan's allowed setups, then any selected setup not among them.
std::vector<std::string> offeredSetups(const LogTradeValues& values, const TradeFormContext& context);

// Toggles a chip; the checklist ticks go when the primary setup changes.
void toggleSetup(LogTradeValues& values, const std::string& setup);

// The line under an option expiry: "3 days to expiry from today (display-only)."; empty for an
// unreadable date.
std::string daysToExpiryLine(const std::string& expiry, Instant now);

} // namespace qm
