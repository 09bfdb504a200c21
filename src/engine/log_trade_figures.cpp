/*
 * Turns the text typed into the trade form into numbers, caps and pass/fail checks, and converts
 * form values into a trade input or a template and back. computeLogTradeFigures parses the fields,
 * feeds them to the trade math, derives the dollar caps from plan and balance, and only then sets
 * the checks, which read both. logTradeInput reuses those figures instead of parsing the main
 * numbers again, so they must come from the same values and context. The remaining functions edit
 * the form values in place or derive small display lists and lines from them.
 */
#include "engine/log_trade_figures.h"

#include "engine/format.h"
#include "engine/risk_protocol.h"
#include "engine/trade_builder.h"
#include "model/ids.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// A missing value and NaN both give false, because NaN > 0 is false.
bool positive(const std::optional<double>& v)
{
    return v && *v > 0;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Whitespace-only text must leave here: substr throws when its start lies past the end, as
    // npos would.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A percentage some older plan records keep under another name: the first of `keys` present.
std::optional<double> keptPercentage(const Plan& plan, std::initializer_list<std::string_view> keys)
{
    // The order of `keys` decides, not the order of the extras. The first key found settles the
    // result: if its value is unreadable the answer is nullopt and later keys are not tried.
    for (std::string_view key : keys) {
        for (const RawField& field : plan.kept.extras) {
            if (field.key == key) {
                if (auto value = parseJsonNumber(field.json)) {
                    return value;
                }
                std::string text = field.json;
                // Handles a percentage stored as a JSON string: "5" with its quotes is three
                // characters, and the inner one is parsed. The size test keeps a lone quote from
                // counting as both opening and closing quote.
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                    return typedNumber(text.substr(1, text.size() - 2));
                }
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

bool multiplierNoteShown(InstrumentProfile profile)
{
    switch (profile) {
    case InstrumentProfile::Futures:
    case InstrumentProfile::Option:
    case InstrumentProfile::Forex:
    case InstrumentProfile::Metal:
    case InstrumentProfile::Cfd:
        return true;
    case InstrumentProfile::Stock:
    case InstrumentProfile::Crypto:
        break;
    }
    return false;
}

// Keeps a missing number distinct from a typed 0: it becomes a default-constructed Loose, not
// zero.
Loose optionalNumber(const std::optional<double>& v)
{
    return v ? Loose(*v) : Loose();
}

} // namespace

// Blank text is tested first, so an empty field reads as missing whatever looseNumber makes of it.
// A returned value is finite, but zero and negatives pass, so range checks belong to the callers.
std::optional<double> typedNumber(const std::string& text)
{
    if (trimmed(text).empty()) {
        return std::nullopt;
    }
    const double value = looseNumber(Loose(text));
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

LogTradeFigures computeLogTradeFigures(const LogTradeValues& values, const TradeFormContext& props)
{
    LogTradeFigures f;
    const Plan* plan = props.activePlan ? &*props.activePlan : nullptr;
    const double balance = props.currentBalance;
    f.entry = typedNumber(values.entryPrice);
    f.stop = typedNumber(values.stopLoss);
    f.target = typedNumber(values.takeProfit);
    f.size = typedNumber(values.positionInput);
    f.leverage = typedNumber(values.leverage);

    // An active recovery mode replaces the plan's percentage outright; the two are not compared.
    // With neither, the default 0 stays, which the code below treats as no percentage cap.
    if (props.recoveryMode.active) {
        f.effectiveMaxRiskPct = props.recoveryMode.maxRiskPct;
    } else if (plan) {
        f.effectiveMaxRiskPct = plan->maxRiskPerTradePct;
    }
    if (!std::isfinite(f.effectiveMaxRiskPct)) {
        f.effectiveMaxRiskPct = 0;
    }

    TradeMathInput in;
    // A blank symbol enters the math as TRADE. detailsComplete tests the typed text instead, so
    // the placeholder never counts as a symbol.
    in.symbol = trimmed(values.symbol).empty() ? std::string("TRADE") : values.symbol;
    in.profile = values.instrumentProfile;
    in.mode = values.positionMode;
    in.direction = values.direction;
    // Missing entry and size go in as 0, while stop and target stay optional. Checks for missing
    // fields therefore look at f.entry and f.size, not at this input.
    in.entryPrice = f.entry.value_or(0);
    in.stopLoss = f.stop;
    in.takeProfit = f.target;
    in.positionInput = f.size.value_or(0);
    // Account size and risk percentage are set only when positive; otherwise the input keeps its
    // own defaults rather than receiving a 0 or a negative.
    if (balance > 0) {
        in.accountSize = balance;
    }
    if (f.effectiveMaxRiskPct > 0) {
        in.riskPercent = f.effectiveMaxRiskPct;
    }
    in.leverage = f.leverage.value_or(1);
    in.userAssumptions = props.instrumentAssumptions;
    f.math = computeTradeMath(in);
    const TradeMath& m = f.math;

    // A balance of 10,000 at 1 percent gives 100. Zero means there is no such cap, not that no
    // risk is allowed.
    f.planMaxRisk = balance > 0 && f.effectiveMaxRiskPct > 0 ? balance * f.effectiveMaxRiskPct / 100 : 0;
    // The fallback of 2 applies without a plan or when its ratio is not finite. A plan ratio of 0
    // is kept and switches off rrAtMinimum and minimumRewardNeeded below.
    f.minimumRR = plan && std::isfinite(plan->minRiskRewardRatio) ? plan->minRiskRewardRatio : 2;
    if (plan) {
        f.dailyLossPct = plan->maxDailyLossPct;
        // Written as a negated comparison so NaN also leads to the kept extras. They are read only
        // when the plan's own field holds no positive value.
        if (!(f.dailyLossPct > 0)) {
            f.dailyLossPct = keptPercentage(*plan, {"dailyLossLimitPct", "maxDailyDrawdownPct"}).value_or(0);
        }
        // An infinite percentage passes the test above, so it is turned into 0 here, before it can
        // produce a cap.
        if (!std::isfinite(f.dailyLossPct)) {
            f.dailyLossPct = 0;
        }
        const auto totalPct = keptPercentage(
            *plan, {"maxAccountLossPct", "maxTotalLossPct", "maxLossPct", "accountDrawdownPct"});
        if (balance > 0 && positive(totalPct)) {
            f.totalLossCap = balance * *totalPct / 100;
        }
    }
    if (balance > 0 && f.dailyLossPct > 0) {
        f.dailyLossCap = balance * f.dailyLossPct / 100;
    }
    // Takes the smallest usable cap. With a balance of 10,000 and limits of 1, 3 and 10 percent,
    // the candidates are 100, 300 and 1,000, and 100 wins. Zero candidates are skipped, or an
    // absent plan cap would beat the real ones.
    double cap = std::numeric_limits<double>::infinity();
    for (const std::optional<double>& c :
         {std::optional<double>(f.planMaxRisk), f.dailyLossCap, f.totalLossCap}) {
        if (c && std::isfinite(*c) && *c > 0) {
            cap = std::min(cap, *c);
        }
    }
    // Infinity left over means no candidate qualified, and it is stored as 0. With a cap of 100
    // and a minimum ratio of 2, the reward needed is 200.
    f.riskCap = std::isfinite(cap) ? cap : 0;
    f.minimumRewardNeeded = f.riskCap > 0 && f.minimumRR > 0 ? f.riskCap * f.minimumRR : 0;

    LogTradeChecks& c = f.checks;
    c.rrRule = rrRulePasses(m.plannedRR, plan);
    c.riskBudget = riskBudgetPasses(m.maxRiskDollars, m.plannedRisk);
    c.stopsDefined = positive(f.entry) && positive(f.stop) && positive(f.target);
    // Only Stop fails this check. Caution passes here and is judged by the gate's DailyBuffer
    // step, where the settings decide.
    c.withinLossLimits = props.safeToTrade != SafeToTrade::Stop;
    c.withinProtocolCap = !riskProtocolRefuses(props.recoveryMode, m.riskPct);
    c.confirmationsComplete = values.confirmations.all();
    // Without a cap or a planned risk this passes, as does the ratio check below without its
    // figures, so a half-filled form shows no breach. mathIncomplete reports the missing figures
    // instead.
    c.riskInsideCap = f.riskCap > 0 && m.plannedRisk > 0 ? withinRiskBudget(m.plannedRisk, f.riskCap) : true;
    c.rrAtMinimum = f.minimumRR > 0 && m.plannedRR > 0 ? meetsMinimumRR(m.plannedRR, f.minimumRR) : true;
    c.riskGuardPasses = c.riskInsideCap && c.rrAtMinimum;
    // The negated comparisons count NaN as incomplete; the last test adds an infinite ratio, which
    // would pass as greater than 0.
    c.mathIncomplete =
        !(m.plannedRisk > 0) || !(m.plannedReward > 0) || !(m.plannedRR > 0) || !std::isfinite(m.plannedRR);
    c.detailsComplete = !trimmed(values.symbol).empty() && positive(f.entry) && positive(f.stop) &&
                        positive(f.target) && positive(f.size);

    f.playbook = findPlaybook(props.playbooks, values.primarySetup());
    // A ratio that is not above zero is passed as absent, so setupFit can tell "no ratio yet" from
    // a poor one.
    const std::optional<double> rr = m.plannedRR > 0 ? std::optional<double>(m.plannedRR) : std::nullopt;
    f.fit = setupFit(f.playbook, values.symbol, values.session, values.timeframe, rr, {});
    f.assumption = resolveContractAssumption(values.symbol, values.instrumentProfile, values.positionMode,
                                             props.instrumentAssumptions);
    f.showsMultiplierNote = multiplierNoteShown(values.instrumentProfile);
    // Requiring the checklist also shows the confirmations; otherwise the gate could refuse a
    // trade over boxes the form does not display.
    f.confirmationsShown =
        props.settings.showDisciplineConfirmations || props.settings.requireChecklistBeforeSave;
    return f;
}

TradeInput logTradeInput(const LogTradeValues& values, const LogTradeFigures& figures,
                         const TradeFormContext& props, Instant now)
{
    TradeInput in;
    in.symbol = trimmed(values.symbol);
    in.instrumentProfile = std::string(toString(values.instrumentProfile));
    in.positionMode = std::string(toString(values.positionMode));
    in.direction = std::string(toString(values.direction));
    in.entryPrice = optionalNumber(figures.entry);
    in.stopLoss = optionalNumber(figures.stop);
    in.takeProfit = optionalNumber(figures.target);
    in.positionInput = optionalNumber(figures.size);
    in.leverage = optionalNumber(figures.leverage);
    in.exitPrice = nullptr;
    in.closedAt = nullptr;
    in.accountSize = props.currentBalance;
    // This is the trade's own risk percentage as worked out by the math, not the maximum
    // percentage that was fed into it.
    in.riskPercent = Loose::nullable(figures.math.riskPct);
    const std::string zone = props.settings.tradingTimezone;
    in.openedAt = zonedInputToInstant(values.openedAt, zone).value_or(toIso(now));
    const std::optional<double> fees = typedNumber(values.fees);
    // Blank, unreadable, zero and negative fees all leave the field unset. The gate's Fees step is
    // what tells the trader about unreadable or negative ones.
    if (fees && *fees > 0) {
        in.fees = *fees;
    }
    in.setupFitStatus = std::string(toString(figures.fit.status));
    // Emplaced before the loop so that a fit without warnings is recorded as an empty list, not as
    // an absent one.
    in.setupFitWarnings.emplace();
    for (const std::string& w : figures.fit.warnings) {
        in.setupFitWarnings->emplace_back(w);
    }
    if (figures.playbook && !figures.playbook->checklistItems.empty()) {
        std::vector<SetupChecklistEntry> entries;
        // The playbook's items drive the list: an item without a tick is saved as unchecked, and
        // ticks for items outside this playbook are dropped.
        for (const std::string& item : figures.playbook->checklistItems) {
            SetupChecklistEntry entry;
            entry.item = item;
            const auto tick = values.setupChecklistTicks.find(item);
            entry.checked = tick != values.setupChecklistTicks.end() && tick->second;
            entries.push_back(std::move(entry));
        }
        in.setupChecklist = std::move(entries);
    }
    // Option fields are copied for the Option profile alone, so text left from an earlier choice
    // of profile does not reach another kind of trade.
    if (values.instrumentProfile == InstrumentProfile::Option) {
        if (parseEnum<OptionType>(values.optionType)) {
            in.optionType = values.optionType;
        }
        in.optionStrike = optionalNumber(typedNumber(values.optionStrike));
        in.optionPremium = optionalNumber(typedNumber(values.optionPremium));
        in.optionContracts = optionalNumber(typedNumber(values.optionContracts));
        if (!trimmed(values.optionExpiry).empty()) {
            in.optionExpiry = trimmed(values.optionExpiry);
        }
        if (!trimmed(values.optionNotes).empty()) {
            in.optionNotes = trimmed(values.optionNotes);
        }
    }
    in.setup = values.primarySetup();
    // Strategy repeats the primary setup; duplicateTrade falls back to it when a trade's setup is
    // empty.
    in.strategy = values.primarySetup();
    if (!values.setups.empty()) {
        in.setups.emplace();
        for (const std::string& s : values.setups) {
            in.setups->emplace_back(s);
        }
    }
    in.session = values.session;
    in.timeframe = values.timeframe;
    in.emotionalState = "";
    in.confidenceScore = nullptr;
    in.mistakeTags.emplace();
    in.notes = values.notes;
    in.screenshotUrl = values.screenshotUrl;
    in.isNewsTrade = false;
    in.followedPlan = values.followedPlan;
    // Three answers come from computed checks (stops defined, risk budget, R:R rule) and four from
    // the trader's own confirmations. Entry, stop and target all above zero count as the entry
    // trigger being confirmed.
    PreTradeChecklist checklist;
    checklist.entryTriggerConfirmed = figures.checks.stopsDefined;
    checklist.stopLossPlacedBeforeEntry = values.confirmations.stopLossPlacedBeforeEntry;
    checklist.positionSizeMatchesRisk = figures.checks.riskBudget;
    checklist.rrMeetsMinimum = figures.checks.rrRule;
    checklist.matchesPlaybook = values.confirmations.matchesPlaybook;
    checklist.notRevengeTrade = values.confirmations.notRevengeTrade;
    checklist.willingToAcceptLoss = values.confirmations.willingToAcceptLoss;
    in.checklist = checklist;
    return in;
}

TradeTemplate templateFromForm(const LogTradeValues& values, const std::string& name, Instant now)
{
    TradeTemplate t;
    t.id = newId("tpl");
    t.name = name;
    t.symbol = normalizeSymbol(values.symbol);
    t.instrumentProfile = values.instrumentProfile;
    t.positionMode = values.positionMode;
    t.direction = values.direction;
    t.setup = values.primarySetup();
    t.session = values.session;
    t.timeframe = values.timeframe;
    const std::optional<double> leverage = typedNumber(values.leverage);
    // Blank, unreadable or zero leverage is stored as 1. applyTemplate guards again, since a
    // template may hold another value by the time it is applied.
    t.leverage = leverage && *leverage != 0 ? *leverage : 1;
    const std::optional<double> size = typedNumber(values.positionInput);
    if (positive(size)) {
        t.positionInput = *size;
    }
    if (values.instrumentProfile == InstrumentProfile::Option &&
        parseEnum<OptionType>(values.optionType)) {
        t.optionType = values.optionType;
    }
    t.createdAt = toIso(now);
    return t;
}

void applyTemplate(LogTradeValues& values, const TradeTemplate& t)
{
    values.symbol = t.symbol;
    values.instrumentProfile = t.instrumentProfile;
    values.positionMode = t.positionMode;
    values.direction = t.direction;
    // A template carries one setup, so applying it replaces the whole selection, and an empty
    // setup clears it.
    values.setups = t.setup.empty() ? std::vector<std::string>{} : std::vector<std::string>{t.setup};
    values.session = t.session;
    values.timeframe = t.timeframe;
    values.leverage = jsNumber(std::isfinite(t.leverage) && t.leverage != 0 ? t.leverage : 1);
    // A template without a usable size leaves the size already typed in the form.
    if (t.positionInput && std::isfinite(*t.positionInput)) {
        values.positionInput = jsNumber(*t.positionInput);
    }
    values.optionType = t.optionType.value_or("");
    // Ticks are keyed by checklist item text, so old ones could carry over to an item with the
    // same wording in another playbook.
    values.setupChecklistTicks.clear();
}

void duplicateTrade(LogTradeValues& values, const Trade& trade)
{
    values.symbol = trade.symbol;
    values.instrumentProfile = trade.instrumentProfile;
    values.positionMode = trade.positionMode;
    values.direction = trade.direction;
    const std::string setup = !trade.setup.empty() ? trade.setup : trade.strategy;
    // The full list of setups comes first, then the single setup, then the strategy; with none of
    // them the selection is emptied.
    if (trade.setups && !trade.setups->empty()) {
        values.setups = *trade.setups;
    } else if (!setup.empty()) {
        values.setups = {setup};
    } else {
        values.setups.clear();
    }
    values.session = trade.session;
    values.timeframe = trade.timeframe;
    values.leverage = jsNumber(std::isfinite(trade.leverage) && trade.leverage != 0 ? trade.leverage : 1);
    // A zero or non-finite size is not copied, and the form keeps what it had.
    if (trade.positionInput != 0 && std::isfinite(trade.positionInput)) {
        values.positionInput = jsNumber(trade.positionInput);
    }
    values.optionType = trade.optionType.value_or("");
    values.entryPrice.clear();
    values.stopLoss.clear();
    values.takeProfit.clear();
    values.fees.clear();
    values.notes.clear();
    values.screenshotName.clear();
    values.screenshotUrl.clear();
    values.optionStrike.clear();
    values.optionExpiry.clear();
    values.optionPremium.clear();
    values.optionContracts.clear();
    values.optionNotes.clear();
    values.setupChecklistTicks.clear();
}

void resetAfterLogging(LogTradeValues& values, const std::string& openedAtNow)
{
    values.symbol.clear();
    values.entryPrice.clear();
    values.stopLoss.clear();
    values.takeProfit.clear();
    // Size is cleared here, while leverage, direction, setups, session and timeframe stay for the
    // next trade. duplicateTrade copies the size instead.
    values.positionInput.clear();
    values.fees.clear();
    values.notes.clear();
    values.screenshotName.clear();
    values.screenshotUrl.clear();
    values.optionType.clear();
    values.optionStrike.clear();
    values.optionExpiry.clear();
    values.optionPremium.clear();
    values.optionContracts.clear();
    values.optionNotes.clear();
    values.openedAt = openedAtNow;
    values.setupChecklistTicks.clear();
}

std::vector<std::string> offeredSetups(const LogTradeValues& values, const TradeFormContext& props)
{
    std::vector<std::string> offered;
    if (props.activePlan) {
        offered = props.activePlan->allowedSetups;
    }
    for (const std::string& s : values.setups) {
        // Keeps a selected setup available, so it can be switched off, even when the plan does not
        // allow it. Plan setups A and B with B and C selected give A, B, C.
        if (std::find(offered.begin(), offered.end(), s) == offered.end()) {
            offered.push_back(s);
        }
    }
    return offered;
}

void toggleSetup(LogTradeValues& values, const std::string& setup)
{
    // Copied before the vector changes, so the comparison below sees the old primary. Ticks
    // survive when a toggle leaves the primary as it was.
    const std::string primaryBefore = values.primarySetup();
    const auto it = std::find(values.setups.begin(), values.setups.end(), setup);
    if (it == values.setups.end()) {
        values.setups.push_back(setup);
    } else {
        values.setups.erase(it);
    }
    if (values.primarySetup() != primaryBefore) {
        values.setupChecklistTicks.clear();
    }
}

std::string daysToExpiryLine(const std::string& expiry, Instant now)
{
    const std::optional<int> days = dteAtEntry(trimmed(expiry), now);
    if (!days) {
        return {};
    }
    // The sign picks the wording and the absolute value the count: 0 gives "0 days to expiry from
    // today", -1 gives "Expiry was 1 day ago".
    const int n = std::abs(*days);
    const std::string count = std::to_string(n) + (n == 1 ? " day" : " days");
    const std::string line = *days >= 0 ? count + " to expiry from today" : "Expiry was " + count + " ago";
    return line + " (display-only).";
}

} // namespace qm
