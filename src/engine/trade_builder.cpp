/*
 * Turns a loose input into a complete Trade record. Small readers settle how missing, unreadable
 * or out-of-range values are stored; buildTradeWithStreak applies them and then derives the rest
 * in stages: multiplier, trade math, rule checks, score, plan flag. Each stage works from what
 * earlier ones left in the same Trade, so their order matters. buildTrade is a thin entry that
 * takes the loss streak from a list of trades. The other public functions choose the active plan,
 * net the P&L of fees and count the days to an option's expiry.
 */
#include "engine/trade_builder.h"

#include "engine/decimal.h"
#include "engine/instruments.h"
#include "engine/rule_checks.h"
#include "engine/text.h"
#include "engine/trade_math.h"
#include "model/ids.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace qm {
namespace {

// Null stands for both no text and empty text, so callers need a single test. The pointer is
// borrowed as v.text() gave it, and callers copy the string.
const std::string* nonEmptyString(const Loose& v)
{
    const std::string* s = v.text();
    return s != nullptr && !s->empty() ? s : nullptr;
}

std::string textOrEmpty(const Loose& v)
{
    return looseText(v).value_or(std::string());
}

// Null, missing, 0 and anything that is not a finite number give none.
std::optional<double> nonZeroNumber(const Loose& v)
{
    if (v.isNull() || v.isMissing()) {
        return std::nullopt;
    }
    const double n = looseNumber(v);
    if (!std::isfinite(n) || n == 0) {
        return std::nullopt;
    }
    return n;
}

std::optional<double> positiveNumber(const Loose& v)
{
    const double n = looseNumber(v);
    return std::isfinite(n) && n > 0 ? std::optional<double>(n) : std::nullopt;
}

// A number where one is expected; missing or unreadable gives the fallback.
double numberOr(const Loose& v, double fallback)
{
    // Only NaN is replaced. An infinity passes through, which is why the entry price and the
    // position size are tested again in the builder, while clampedOr brings it to 1 or 200.
    const double n = looseNumber(v);
    return std::isnan(n) ? fallback : n;
}

double clampedOr(const Loose& v, double fallback)
{
    // The fallback goes in before the clamp, because a clamp cannot remove a NaN. A leverage of 0
    // becomes 1 and one of 500 becomes 200.
    return std::clamp(numberOr(v, fallback), 1.0, 200.0);
}

// Enumerations are read without regard to case or surrounding blanks; empty or unknown text
// gives the default.
template <class E> E enumOr(const Loose& v, E fallback)
{
    const auto text = looseText(v);
    if (!text) {
        return fallback;
    }
    return parseEnum<E>(asciiUpper(trimmed(*text))).value_or(fallback);
}

// Anything other than LONG is a short, as the calculator reads it; nothing at all is LONG.
Direction directionOf(const Loose& v)
{
    const auto text = looseText(v);
    if (!text || text->empty()) {
        return Direction::Long;
    }
    return enumOr(v, Direction::Short);
}

std::vector<std::string> textsOf(const LooseList& list)
{
    std::vector<std::string> out;
    if (list) {
        out.reserve(list->size());
        for (const auto& item : *list) {
            // An item is dropped only when looseText finds no text in it; the rest keep their
            // order.
            if (auto text = looseText(item)) {
                out.push_back(std::move(*text));
            }
        }
    }
    return out;
}

std::optional<std::vector<std::string>> nonEmptyTexts(const LooseList& list)
{
    auto out = textsOf(list);
    return out.empty() ? std::nullopt : std::optional(std::move(out));
}

std::optional<std::vector<std::string>> trimmedSetups(const LooseList& list)
{
    std::vector<std::string> out;
    for (auto& s : textsOf(list)) {
        const std::string_view t = trimmed(s);
        if (!t.empty()) {
            out.emplace_back(t);
        }
    }
    return out.empty() ? std::nullopt : std::optional(std::move(out));
}

bool shouldRecord(const ContractAssumption& a)
{
    // A multiplier of 1 from any other source leaves the snapshot fields unset, so building again
    // from that record resolves the multiplier anew.
    return a.multiplier != 1 || a.source == kSourceUser || a.source == kSourceFallback;
}

} // namespace

const Plan* activePlan(std::span<const Plan> plans)
{
    for (const auto& p : plans) {
        if (p.isActive) {
            // The pointer leads into the caller's plans, so it holds only while that storage stays
            // unchanged.
            return &p;
        }
    }
    return plans.empty() ? nullptr : &plans.front();
}

Trade buildTrade(const TradeInput& in, const Plan* plan, std::span<const TradePtr> preceding,
                 std::span<const InstrumentAssumption> assumptions, Instant now)
{
    // The streak is handed over as a function because it needs the half-built trade, which exists
    // only inside the build.
    return buildTradeWithStreak(
        in, plan, [preceding](const Trade& t) { return lossStreakBefore(t, preceding); }, assumptions, now);
}

std::string builtOpenedAt(const TradeInput& input, std::string_view nowText)
{
    const std::string* opened = nonEmptyString(input.openedAt);
    return opened != nullptr ? *opened : std::string(nowText);
}

Trade buildTradeWithStreak(const TradeInput& in, const Plan* plan, const LossStreakOf& streakOf,
                           std::span<const InstrumentAssumption> assumptions, Instant now)
{
    const std::string nowText = toIso(now);
    Trade t;

    if (const auto* id = nonEmptyString(in.id)) {
        t.id = *id;
    } else {
        t.id = newId("trade");
    }
    if (in.tradingPlanId.isNull() || in.tradingPlanId.isMissing()) {
        t.tradingPlanId = plan != nullptr ? std::optional<std::string>(plan->id) : std::nullopt;
    } else {
        // A plan id in the input is kept even when `plan` is a different plan; the rule checks
        // below still run against `plan`.
        t.tradingPlanId = looseText(in.tradingPlanId);
    }
    {
        const std::string symbol = textOrEmpty(in.symbol);
        t.symbol = asciiUpper(symbol.empty() ? std::string_view("NQ") : std::string_view(symbol));
    }
    t.instrumentProfile = enumOr(in.instrumentProfile, InstrumentProfile::Futures);
    t.positionMode = enumOr(in.positionMode, PositionMode::Contract);
    t.direction = directionOf(in.direction);
    {
        const double entry = numberOr(in.entryPrice, 0);
        // An infinite price survives numberOr and would spread through the math, so it becomes 0
        // as an unreadable one does.
        t.entryPrice = std::isfinite(entry) ? entry : 0;
    }
    // Zero counts as not set, so a stop of 0 is not taken for a price; negative numbers are kept.
    t.stopLoss = nonZeroNumber(in.stopLoss);
    t.takeProfit = nonZeroNumber(in.takeProfit);
    t.exitPrice = nonZeroNumber(in.exitPrice);
    {
        const double size = numberOr(in.positionInput, 0);
        t.positionInput = std::isfinite(size) ? size : 0;
    }
    t.accountSize = nonZeroNumber(in.accountSize);
    t.riskPercent = nonZeroNumber(in.riskPercent);
    t.leverage = clampedOr(in.leverage, 1);
    t.leverageCap = clampedOr(in.leverageCap, 100);

    // The multiplier snapshot: a trade keeps the multiplier it was first sized with.
    double multiplier = 1;
    // A positive multiplier in the input wins and the assumptions are not consulted for it, so a
    // later change of an assumption leaves this trade's multiplier alone.
    if (const auto frozen = positiveNumber(in.contractMultiplierUsed)) {
        multiplier = *frozen;
        t.contractMultiplierUsed = *frozen;
        // Text that is not a known source is left out, but the multiplier itself stands.
        if (const auto* source = in.contractMultiplierSource.text(); source && isMultiplierSource(*source)) {
            t.contractMultiplierSource = *source;
        }
        if (const auto* label = nonEmptyString(in.contractAssumptionLabel)) {
            t.contractAssumptionLabel = *label;
        }
    } else {
        ContractAssumption resolved =
            resolveContractAssumption(t.symbol, t.instrumentProfile, t.positionMode, assumptions);
        multiplier = resolved.multiplier;
        // The test reads resolved.source, so it must come before the move that takes the source
        // away.
        if (shouldRecord(resolved)) {
            t.contractMultiplierUsed = resolved.multiplier;
            t.contractMultiplierSource = std::move(resolved.source);
            t.contractAssumptionLabel = std::move(resolved.label);
        }
    }

    // The math is fed from the cleaned fields of t, not from `in`, so the stored figures match the
    // stored prices and size.
    TradeMathInput mathInput;
    mathInput.symbol = t.symbol;
    mathInput.profile = t.instrumentProfile;
    mathInput.mode = t.positionMode;
    mathInput.direction = t.direction;
    mathInput.entryPrice = t.entryPrice;
    mathInput.stopLoss = t.stopLoss;
    mathInput.takeProfit = t.takeProfit;
    mathInput.exitPrice = t.exitPrice;
    mathInput.positionInput = t.positionInput;
    mathInput.accountSize = t.accountSize;
    mathInput.riskPercent = t.riskPercent;
    mathInput.leverage = t.leverage;
    mathInput.userAssumptions = assumptions;
    mathInput.multiplierOverride = multiplier; // the snapshot's, resolved above either way
    const TradeMath math = computeTradeMath(mathInput);
    t.calculatedUnits = math.units;
    t.notionalValue = math.notionalValue;
    t.marginRequired = math.marginRequired;
    t.effectiveLeverage = math.effectiveLeverage;
    t.plannedRiskPct = math.riskPct;
    t.plannedRisk = math.plannedRisk;
    t.plannedReward = math.plannedReward;
    t.plannedRR = math.plannedRR;
    t.pnl = math.pnl;
    t.rMultiple = math.rMultiple;

    t.fees = positiveNumber(in.fees);
    if (const auto* account = nonEmptyString(in.accountId)) {
        t.accountId = *account;
    }
    if (const auto* status = in.setupFitStatus.text()) {
        t.setupFitStatus = *status;
    }
    t.setupFitWarnings = nonEmptyTexts(in.setupFitWarnings);
    if (in.setupChecklist && !in.setupChecklist->empty()) {
        t.setupChecklist = in.setupChecklist;
    }
    // Unlike the enumerations above, this text is neither trimmed nor upper-cased before the test,
    // and it is stored as text.
    if (const auto* type = in.optionType.text(); type && parseEnum<OptionType>(*type)) {
        t.optionType = *type;
    }
    t.optionStrike = positiveNumber(in.optionStrike);
    t.optionPremium = positiveNumber(in.optionPremium);
    t.optionContracts = positiveNumber(in.optionContracts);
    if (const auto* expiry = nonEmptyString(in.optionExpiry)) {
        t.optionExpiry = *expiry;
    }
    if (const auto* notes = in.optionNotes.text(); notes && !trimmed(*notes).empty()) {
        t.optionNotes = *notes;
    }

    t.openedAt = builtOpenedAt(in, nowText);
    if (const auto* closed = nonEmptyString(in.closedAt)) {
        t.closedAt = *closed;
    }
    t.strategy = textOrEmpty(in.strategy);
    t.setup = textOrEmpty(in.setup);
    t.session = textOrEmpty(in.session);
    t.timeframe = textOrEmpty(in.timeframe);
    t.emotionalState = textOrEmpty(in.emotionalState);
    t.notes = textOrEmpty(in.notes);
    t.screenshotUrl = textOrEmpty(in.screenshotUrl);
    t.setups = trimmedSetups(in.setups);
    t.confidenceScore = nonZeroNumber(in.confidenceScore);
    t.mistakeTags = textsOf(in.mistakeTags);
    if (const auto* file = nonEmptyString(in.screenshotFile)) {
        t.screenshotFile = *file;
    }
    t.isNewsTrade = looseFlag(in.isNewsTrade);

    // The checks receive t as it stands, so whatever they read has to be set by now; the fields
    // assigned below still hold their defaults.
    t.ruleChecks = runPlanRuleChecksWithStreak(plan, t, streakOf, now);
    t.disciplineScore = disciplineScore(t.ruleChecks);
    const bool* answer = in.followedPlan.boolean();
    // An explicit yes or no wins over the score. Without one, a score of 80 counts as followed and
    // 79 does not.
    t.followedPlan = answer != nullptr ? *answer : t.disciplineScore >= 80;
    t.checklist = in.checklist;
    t.manualViolation = looseFlag(in.manualViolation);
    const std::string* created = nonEmptyString(in.createdAt);
    t.createdAt = created != nullptr ? *created : nowText;
    t.updatedAt = nowText;

    // This has to follow the math results: placed before them, the broker's figures would be
    // overwritten by the computed P&L and R-multiple.
    applyPnlOverride(t, looseNumber(in.pnlOverride));
    return t;
}

std::optional<double> netAfterFees(const Trade& trade)
{
    if (trade.isOpen() || !trade.pnl || !trade.fees || !(*trade.fees > 0)) {
        return std::nullopt;
    }
    // The subtraction goes through Decimal; in plain doubles 0.3 - 0.1 gives 0.19999999999999998.
    return (Decimal::fromDouble(*trade.pnl) - Decimal::fromDouble(*trade.fees)).toRoundedDouble();
}

void applyPnlOverride(Trade& trade, double brokerPnl)
{
    if (!std::isfinite(brokerPnl)) {
        return;
    }
    trade.pnl = brokerPnl;
    // With a planned risk of 100, a P&L of 150 gives 1.5. At a risk of 0 the division is skipped
    // and the R-multiple stays as it was.
    if (trade.plannedRisk > 0) {
        trade.rMultiple =
            (Decimal::fromDouble(brokerPnl) / Decimal::fromDouble(trade.plannedRisk)).toRoundedDouble();
    }
}

namespace {

// Local midnight of a calendar date, in milliseconds since the epoch.
std::optional<std::int64_t> localMidnight(int year, unsigned month, unsigned day)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = static_cast<int>(month) - 1;
    tm.tm_mday = static_cast<int>(day);
    // -1 lets mktime decide whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(t) * 1000;
}

} // namespace

std::optional<int> dteAtEntry(std::string_view expiry, Instant reference)
{
    expiry = trimmed(expiry);
    // There is no bounds check here, so it may run only after the length test, which the condition
    // below evaluates first.
    const auto digitsAt = [&](std::size_t pos, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = pos; i < pos + count; ++i) {
            if (expiry[i] < '0' || expiry[i] > '9') {
                return false;
            }
            out = out * 10 + (expiry[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (expiry.size() != 10 || expiry[4] != '-' || expiry[7] != '-' || !digitsAt(0, 4, y) ||
        !digitsAt(5, 2, m) || !digitsAt(8, 2, d)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                           std::chrono::day{static_cast<unsigned>(d)}};
    // mktime would quietly turn 2023-02-30 into 2 March, so impossible dates are refused before
    // it.
    if (!date.ok()) {
        return std::nullopt;
    }
    // floor rather than a truncating cast, so that times before 1970 also round down.
    const std::time_t refSeconds = static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(reference).time_since_epoch().count());
    std::tm local{};
    if (localtime_r(&refSeconds, &local) == nullptr) {
        return std::nullopt;
    }
    // Both sides are reduced to local midnight, so the hour of the reference does not count: from
    // 23:50, an expiry on the next day gives 1. Across a 23-hour day the quotient is about 0.958,
    // and adding 0.5 before floor still gives 1. An expiry before the reference date gives a
    // negative count.
    const auto expiryMs = localMidnight(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    const auto referenceMs = localMidnight(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                           static_cast<unsigned>(local.tm_mday));
    if (!expiryMs || !referenceMs) {
        return std::nullopt;
    }
    // Whole days apart, give or take a daylight-saving hour: rounding absorbs it.
    return static_cast<int>(std::floor(static_cast<double>(*expiryMs - *referenceMs) / 86'400'000.0 + 0.5));
}

std::optional<int> dteAtEntry(std::string_view expiry, std::string_view referenceInstant)
{
    const auto reference = parseIso(referenceInstant);
    return reference ? dteAtEntry(expiry, *reference) : std::nullopt;
}

} // namespace qm
