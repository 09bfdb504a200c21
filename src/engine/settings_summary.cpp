/*
 * Formats accounts and plans as label and value rows for display, in the order they are listed.
 * The small helpers decide what an absent value looks like, so the row builders stay plain lists.
 * Nothing here changes the journal, and apart from the counts the functions work on the single
 * account or plan they are given.
 */
#include "engine/settings_summary.h"

#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/text.h"
#include "model/journal_ops.h"
#include "model/number_text.h"

#include <cmath>

namespace qm {

namespace {

constexpr std::string_view kNotSet = "Not set";

// Returns the trimmed text, so a name made only of spaces also takes the fallback.
std::string orElse(std::string_view text, std::string_view fallback)
{
    const std::string_view t = trimmed(text);
    return std::string(t.empty() ? fallback : t);
}

// A stored 0 (or nothing, or a non-number) counts as not set.
bool isSet(std::optional<double> value)
{
    // Negative numbers count as set; only 0, NaN, infinities and an absent value do not.
    return value && std::isfinite(*value) && *value != 0;
}

// The unit is added only to a value that is set: 5 with Percent reads as "5%", while 0 reads as
// "Not set" without a unit.
std::string lossLimit(std::optional<double> value, LossUnit unit)
{
    if (!isSet(value)) {
        return std::string(kNotSet);
    }
    return jsNumber(*value) + (unit == LossUnit::Percent ? "%" : " USD");
}

// The suffix is left off when nothing is set, so the text is never "Not set%".
std::string plainOrNotSet(std::optional<double> value, std::string_view suffix = {})
{
    return isSet(value) ? jsNumber(*value) + std::string(suffix) : std::string(kNotSet);
}

} // namespace

std::vector<SummaryRow> activeAccountRows(const Account& account)
{
    const std::string_view currency = trimmed(account.currency);
    return {
        {"Name", orElse(account.name, "Main Trading Account")},
        {"Type", std::string(displayName(account.accountType))},
        {"Broker / Platform", orElse(account.broker.value_or(""), kNotSet)},
        {"Starting Balance", money(account.startingBalance, account.currency)},
        {"Currency", std::string(currency.empty() ? "USD" : currency)},
    };
}

// An account whose archived flag is absent counts as active.
AccountCounts accountCounts(const Journal& journal)
{
    AccountCounts counts;
    for (const Account& a : journal.accounts) {
        (a.archived.value_or(false) ? counts.archived : counts.active) += 1;
    }
    return counts;
}

std::vector<SummaryRow> activePlanRows(const Plan* plan)
{
    // No plan gives no rows at all, so the caller must handle an empty list.
    if (plan == nullptr) {
        return {};
    }
    // Plan figures are printed even when they are 0, unlike the account limits in propSummary.
    // Setups and sessions appear only as counts.
    return {
        {"Plan", plan->name},
        {"Max Risk Per Trade", jsNumber(plan->maxRiskPerTradePct) + "%"},
        {"Daily Loss Limit", jsNumber(plan->maxDailyLossPct) + "%"},
        {"Minimum R:R", jsNumber(plan->minRiskRewardRatio)},
        {"Max Trades / Day", jsNumber(plan->maxTradesPerDay)},
        {"Approved Setups", std::to_string(plan->allowedSetups.size())},
        {"Allowed Sessions", std::to_string(plan->allowedSessions.size())},
    };
}

// Fills either the sentence or the rows: an account that is not a prop account returns early with
// an explanation and no rows, while a prop account gets rows and leaves the sentence untouched.
// The caption is set in both cases.
PropSummary propSummary(const Account& account)
{
    PropSummary summary;
    summary.caption = "Prop Tracking - " + orElse(account.name, "Active Account");
    if (!isPropAccount(account.accountType)) {
        summary.sentence = "The active account is a " + std::string(displayName(account.accountType)) +
                           " account. Create or switch to a Prop Challenge or Funded account to track entered "
                           "prop-firm rules - profit target, drawdown, consistency, and trading days.";
        return summary;
    }
    // Stays empty without a start time, and the row then reads "Not set".
    std::string challengeStart;
    if (account.challengeStartedAt) {
        challengeStart = localDateOf(*account.challengeStartedAt);
    }
    // The drawdown type is shown even without an amount. With one, the amount goes in front,
    // separated by a middle dot written as its two UTF-8 bytes.
    std::string trailing(displayName(account.drawdownType));
    if (isSet(account.trailingDrawdown)) {
        trailing = money(*account.trailingDrawdown, account.currency) + " \xC2\xB7 " + trailing;
    }
    summary.rows = {
        {"Account Type", std::string(displayName(account.accountType))},
        {"Challenge Start", challengeStart.empty() ? std::string(kNotSet) : challengeStart},
        {"Profit Target",
         isSet(account.profitTarget) ? money(*account.profitTarget, account.currency) : std::string(kNotSet)},
        {"Max Daily Loss", lossLimit(account.maxDailyLoss, account.maxDailyLossUnit)},
        {"Max Total Loss", lossLimit(account.maxTotalLoss, account.maxTotalLossUnit)},
        {"Trailing Drawdown", trailing},
        {"Consistency Rule", plainOrNotSet(account.consistencyRulePct, "%")},
        {"Min Trading Days", plainOrNotSet(account.minTradingDays)},
        {"Max Contracts / Lots", plainOrNotSet(account.maxContracts)},
        {"News Trading", account.newsTradingAllowed ? "Allowed" : "Not allowed"},
    };
    return summary;
}

} // namespace qm
