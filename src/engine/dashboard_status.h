#pragma once
// What the dashboard derives from the account status and the trades in scope: the operational
// status (may the trader take the next trade, and at what risk), the summary card figures and the
// money limits the Risk Guard panel lists.

#include "engine/account_status.h"
#include "engine/risk_protocol.h"
#include "engine/stats.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class TradingMode { Yes, Caution, Locked };

struct OperationalStatus {
    TradingMode mode = TradingMode::Yes;
    bool restricted = false;
    int recentBreaches = 0; // among the 5 most recent closed trades
    bool riskLeak = false;  // a max-risk or critical violation among the 3 most recent
    bool cleanStreak = false;
    bool goodDiscipline = false;
    bool canOfferProtocol = false;
    std::optional<std::string> topViolatedRule;
    std::optional<double> capPct;    // the next trade's risk cap in percent of the balance
    std::optional<double> capAmount; // and in money
    std::optional<std::string> triggeredBy; // only while the protocol runs or risk is restricted
    bool operator==(const OperationalStatus&) const = default;
};

OperationalStatus operationalStatus(TradeList scope, const AccountStatus& status,
                                    const RiskProtocol& protocol, const Plan* plan);

// The same from its parts: the 5 most recent closed trades (newest first), the most violated rule
// and whether the scope holds any trade.
OperationalStatus operationalStatusFrom(const std::vector<TradePtr>& recentClosed, std::optional<std::string> topRule,
                                        bool anyTrades, const AccountStatus& status, const RiskProtocol& protocol,
                                        const Plan* plan);

// "Normal", "Caution", "Restricted" or "Locked".
std::string_view tradeModeLabel(const OperationalStatus& op);
// "All checks clear", "Trade with caution", "Restricted risk mode" or "Trading blocked".
std::string_view tradeModeText(const OperationalStatus& op);
// "NORMAL", "LIMITED" or "BLOCKED".
std::string_view tradeModeWord(TradingMode mode);

// Completed steps of the 3-trade protocol, within 0..3.
int protocolCompleted(const RiskProtocol& protocol);
inline constexpr int kProtocolSteps = 3;

// The `count` trades with the latest openedAt, newest first (equal times in stored order).
std::vector<TradePtr> latestOpenedTrades(TradeList scope, std::size_t count = 6);

// Sum of P&L of the trades whose result time lies in the 720 hours before now.
double realizedPnlLast30Days(TradeList scope, Instant now);

struct AverageR {
    std::optional<double> value; // none without a closed trade with an R-multiple
    int trades = 0;
    bool operator==(const AverageR&) const = default;
};
AverageR averageClosedR(TradeList scope);

// The daily loss limit in money as the dashboard shows it (the unit as displayed: a percentage
// above 100 reads as money), a percentage taken of the starting equity.
std::optional<double> dashboardDailyLossCap(const Account& account);
// The total loss limit in money, a percentage taken of the starting balance.
std::optional<double> dashboardTotalLossCap(const Account& account);
// (cap - remaining) / cap x 100 within 0..100.
double dailyLossUsedShare(double cap, double remaining);

} // namespace qm
