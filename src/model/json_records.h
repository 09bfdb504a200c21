/*
 * Maps the journal's records to the JSON keys they are stored under, with one compile-time array
 * per record type. Each Table specialization pairs member pointers with key strings and, where the
 * default does not fit, a presence mode, so generic code can walk a record without naming its
 * members. Records nest: the behavior rules build up to BehaviorRules, rule checks and checklists
 * lead to Trade, and Journal stands on top. Tables for nested records come before the tables that
 * refer to them. Nothing here runs on its own or holds mutable state; the arrays are constants,
 * and the order of their entries matters.
 */
#pragma once
// The records of the journal with their fields in stored order: the order in which they are
// written and in which unknown fields are kept beside them.

#include "model/json_fields.h"

namespace qm::json_detail {

// An explicit specialization must be declared before the first use that would instantiate Table
// for the same type. If code used Table<CooldownAfterLossRule> earlier, the program would be
// ill-formed, so a table for a new record belongs above whatever refers to it.
template <> struct Table<CooldownAfterLossRule> {
    using R = CooldownAfterLossRule;
    // The element type and the length of the array are both deduced from the list, so adding an
    // entry needs no count to be updated. Deduction works only if all entries have one type, which
    // means field must return the same type whatever the member's own type is. A new entry placed
    // before "minutes" moves "minutes" back in stored order.
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::minutes, Opt>("minutes")};
};
// The key string is written by hand next to the member pointer, and nothing in the entry ties the
// two together. Renaming a member breaks the build until the pointer is updated, while the stored
// key stays as it is. Changing the string compiles silently, yet journals already stored then
// carry a key that this table no longer knows.
template <> struct Table<CooldownAfterConsecutiveLossesRule> {
    using R = CooldownAfterConsecutiveLossesRule;
    // A presence mode belongs to its own entry and does not carry over to the next one, so
    // "losses" and "minutes" each name Opt. Leaving it out on either would quietly give that field
    // the default mode that "enabled" and "mode" use.
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::losses, Opt>("losses"), field<&R::minutes, Opt>("minutes")};
};
template <> struct Table<PauseAfterRuleBreakingLossRule> {
    using R = PauseAfterRuleBreakingLossRule;
    // The member's type is not repeated here, because it is part of the pointer given to field as
    // a template argument. Changing the type of requireReview in the record therefore changes how
    // this entry is handled without an edit to the table.
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::requireReview, Opt>("requireReview")};
};
template <> struct Table<RequireReviewAfterLargeLossRule> {
    using R = RequireReviewAfterLargeLossRule;
    // The two thresholds are the only fields in this header that use OptNullable, a mode separate
    // from both Opt and Null. Swapping in one of those would change how a threshold is read or
    // written. Each threshold has its own entry, and the table sets no rule about which of them is
    // filled in.
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::thresholdR, Presence::OptNullable>("thresholdR"),
                                       field<&R::thresholdAmount, Presence::OptNullable>("thresholdAmount")};
};
// This rule has no settings beyond "enabled" and "mode", but it still needs its own table:
// specializations are chosen by exact type, and none of the other rule tables would be picked up
// for it.
template <> struct Table<RequireReviewAfterPlaybookMismatchLossRule> {
    using R = RequireReviewAfterPlaybookMismatchLossRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode")};
};
// The table is bound to the record type and not to the key under which such a record is stored.
// Every member of this type, wherever it sits, shares these entries, so a change here affects all
// of them together.
template <> struct Table<TradeCountRule> {
    using R = TradeCountRule;
    static constexpr std::array fields{field<&R::enabled>("enabled"), field<&R::mode>("mode"),
                                       field<&R::count, Opt>("count")};
};
// Holds the rules described above as members, so the tables for the rule types are placed before
// this one. A new kind of rule needs both its own table and an entry here; without the entry the
// generic code has no knowledge of the member.
template <> struct Table<BehaviorRules> {
    using R = BehaviorRules;
    // Every entry is Opt, which concerns the rule as a whole. Inside a rule's own table "enabled"
    // and "mode" use the default mode, so the two levels are judged separately: a rule may be left
    // out here, while one that is present still follows the modes of its own table.
    static constexpr std::array fields{
        field<&R::cooldownAfterLoss, Opt>("cooldownAfterLoss"),
        field<&R::cooldownAfterConsecutiveLosses, Opt>("cooldownAfterConsecutiveLosses"),
        field<&R::pauseAfterRuleBreakingLoss, Opt>("pauseAfterRuleBreakingLoss"),
        field<&R::requireReviewAfterLargeLoss, Opt>("requireReviewAfterLargeLoss"),
        field<&R::requireReviewAfterPlaybookMismatchLoss, Opt>("requireReviewAfterPlaybookMismatchLoss"),
        field<&R::dailyMaxTrades, Opt>("dailyMaxTrades"),
        field<&R::sessionMaxTrades, Opt>("sessionMaxTrades")};
};

// The entries use three modes side by side: the default, Null and Opt. The mode should be checked
// against the member's declaration when either one changes, since the two are written in different
// places.
template <> struct Table<Account> {
    using R = Account;
    // A limit and its unit are separate entries with separate modes: "maxDailyLoss" is Null while
    // "maxDailyLossUnit" uses the default, and "maxTotalLoss" and its unit follow the same
    // pattern. The Opt entries form a block at the end, from "id" to "behaviorRules". Note that
    // "id" is among them, whereas the tables for Plan, Playbook and Trade give their "id" the
    // default mode and put it first.
    static constexpr std::array fields{field<&R::setupComplete>("setupComplete"),
                                       field<&R::name>("name"),
                                       field<&R::accountType>("accountType"),
                                       field<&R::startingBalance>("startingBalance"),
                                       field<&R::equityAdjustment>("equityAdjustment"),
                                       field<&R::currency>("currency"),
                                       field<&R::profitTarget, Null>("profitTarget"),
                                       field<&R::maxDailyLoss, Null>("maxDailyLoss"),
                                       field<&R::maxDailyLossUnit>("maxDailyLossUnit"),
                                       field<&R::dailyLossMode>("dailyLossMode"),
                                       field<&R::maxTotalLoss, Null>("maxTotalLoss"),
                                       field<&R::maxTotalLossUnit>("maxTotalLossUnit"),
                                       field<&R::minimumAllowedEquity, Null>("minimumAllowedEquity"),
                                       field<&R::trailingDrawdown, Null>("trailingDrawdown"),
                                       field<&R::drawdownType>("drawdownType"),
                                       field<&R::maxContracts, Null>("maxContracts"),
                                       field<&R::minTradingDays, Null>("minTradingDays"),
                                       field<&R::consistencyRulePct, Null>("consistencyRulePct"),
                                       field<&R::newsTradingAllowed>("newsTradingAllowed"),
                                       field<&R::id, Opt>("id"),
                                       field<&R::archived, Opt>("archived"),
                                       field<&R::createdAt, Opt>("createdAt"),
                                       field<&R::broker, Opt>("broker"),
                                       field<&R::challengeStartedAt, Opt>("challengeStartedAt"),
                                       field<&R::behaviorRules, Opt>("behaviorRules")};
};

template <> struct Table<Plan> {
    using R = Plan;
    // No entry names a presence mode, so all of them take the default, the limits included. That
    // differs from Account, where "maxDailyLoss" is Null; similar names in two records do not
    // imply the same handling.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::name>("name"),
                                       field<&R::maxRiskPerTradePct>("maxRiskPerTradePct"),
                                       field<&R::maxDailyLossPct>("maxDailyLossPct"),
                                       field<&R::maxTradesPerDay>("maxTradesPerDay"),
                                       field<&R::maxConsecutiveLosses>("maxConsecutiveLosses"),
                                       field<&R::minRiskRewardRatio>("minRiskRewardRatio"),
                                       field<&R::allowedSessions>("allowedSessions"),
                                       field<&R::allowedSetups>("allowedSetups"),
                                       field<&R::newsTradingAllowed>("newsTradingAllowed"),
                                       field<&R::isActive>("isActive"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt")};
};

template <> struct Table<Playbook> {
    using R = Playbook;
    // Only three entries leave the default: "description" and "notes" are Opt, and "minimumRR" is
    // Null. The lists, such as "allowedSymbols" and "entryRules", use the default mode.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::name>("name"),
                                       field<&R::status>("status"),
                                       field<&R::description, Opt>("description"),
                                       field<&R::allowedSymbols>("allowedSymbols"),
                                       field<&R::preferredSessions>("preferredSessions"),
                                       field<&R::preferredTimeframes>("preferredTimeframes"),
                                       field<&R::minimumRR, Null>("minimumRR"),
                                       field<&R::entryRules>("entryRules"),
                                       field<&R::invalidationRules>("invalidationRules"),
                                       field<&R::checklistItems>("checklistItems"),
                                       field<&R::commonMistakes>("commonMistakes"),
                                       field<&R::notes, Opt>("notes"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt")};
};

// The flag is keyed by a pointer to one exact member, so it marks RuleCheck::tradeId and no member
// of the same name in another record. It stands above the table because a variable template must
// be specialized before any use instantiates it, and the entries below pass this very pointer to
// field. The inline keyword lets several source files include the definition.
template <> inline constexpr bool kRecordLocalText<&RuleCheck::tradeId> = true;
// Only the createdAt of RuleCheck is marked. Trade, Plan and other records also have a createdAt,
// but their member pointers are different template arguments and get no such flag in this header.
template <> inline constexpr bool kRecordLocalText<&RuleCheck::createdAt> = true;
template <> struct Table<RuleCheck> {
    using R = RuleCheck;
    // "tradeId" and "createdAt" look like ordinary entries here, yet they carry the flag set just
    // above. Replacing either member with another one means moving its flag as well, because the
    // table itself gives no hint of it.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::tradeId>("tradeId"),
                                       field<&R::ruleName>("ruleName"),
                                       field<&R::passed>("passed"),
                                       field<&R::severity>("severity"),
                                       field<&R::message>("message"),
                                       field<&R::createdAt>("createdAt")};
};

template <> struct Table<PreTradeChecklist> {
    using R = PreTradeChecklist;
    // All answers use the default mode, so the modes make no distinction between them. Whether a
    // trade has a checklist at all is expressed one level up, where Trade marks its "checklist"
    // entry as Null.
    static constexpr std::array fields{field<&R::entryTriggerConfirmed>("entryTriggerConfirmed"),
                                       field<&R::stopLossPlacedBeforeEntry>("stopLossPlacedBeforeEntry"),
                                       field<&R::positionSizeMatchesRisk>("positionSizeMatchesRisk"),
                                       field<&R::rrMeetsMinimum>("rrMeetsMinimum"),
                                       field<&R::matchesPlaybook>("matchesPlaybook"),
                                       field<&R::notRevengeTrade>("notRevengeTrade"),
                                       field<&R::willingToAcceptLoss>("willingToAcceptLoss")};
};

// Describes one line of a checklist whose text is stored with the answer, in contrast to
// PreTradeChecklist, where each question is a fixed key. New questions of this kind therefore need
// no change to a table.
template <> struct Table<SetupChecklistEntry> {
    using R = SetupChecklistEntry;
    static constexpr std::array fields{field<&R::item>("item"), field<&R::checked>("checked")};
};

// The tables for the records kept inside a trade, RuleCheck and the two checklist types, are
// declared above so that they are already specialized when the entries here are instantiated.
template <> struct Table<Trade> {
    using R = Trade;
    // Modes follow the single field and not its group. Among the prices, "entryPrice" uses the
    // default while "stopLoss", "takeProfit" and "exitPrice" are Null; "openedAt" uses the default
    // while "closedAt" is Null. The contract and option fields, from "contractMultiplierUsed" to
    // "optionNotes", are all Opt. "setup" and "setups" are two separate keys that differ by one
    // letter and by mode, so a slip between them would still compile if the strings were mixed up.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::accountId, Opt>("accountId"),
                                       field<&R::tradingPlanId, Null>("tradingPlanId"),
                                       field<&R::symbol>("symbol"),
                                       field<&R::instrumentProfile>("instrumentProfile"),
                                       field<&R::positionMode>("positionMode"),
                                       field<&R::direction>("direction"),
                                       field<&R::entryPrice>("entryPrice"),
                                       field<&R::stopLoss, Null>("stopLoss"),
                                       field<&R::takeProfit, Null>("takeProfit"),
                                       field<&R::exitPrice, Null>("exitPrice"),
                                       field<&R::positionInput>("positionInput"),
                                       field<&R::accountSize, Null>("accountSize"),
                                       field<&R::riskPercent, Null>("riskPercent"),
                                       field<&R::leverage>("leverage"),
                                       field<&R::leverageCap>("leverageCap"),
                                       field<&R::fees, Opt>("fees"),
                                       field<&R::calculatedUnits>("calculatedUnits"),
                                       field<&R::notionalValue>("notionalValue"),
                                       field<&R::marginRequired>("marginRequired"),
                                       field<&R::effectiveLeverage>("effectiveLeverage"),
                                       field<&R::plannedRisk>("plannedRisk"),
                                       field<&R::plannedReward>("plannedReward"),
                                       field<&R::plannedRR>("plannedRR"),
                                       field<&R::plannedRiskPct, Null>("plannedRiskPct"),
                                       field<&R::pnl, Null>("pnl"),
                                       field<&R::rMultiple, Null>("rMultiple"),
                                       field<&R::contractMultiplierUsed, Opt>("contractMultiplierUsed"),
                                       field<&R::contractMultiplierSource, Opt>("contractMultiplierSource"),
                                       field<&R::contractAssumptionLabel, Opt>("contractAssumptionLabel"),
                                       field<&R::optionType, Opt>("optionType"),
                                       field<&R::optionStrike, Opt>("optionStrike"),
                                       field<&R::optionExpiry, Opt>("optionExpiry"),
                                       field<&R::optionPremium, Opt>("optionPremium"),
                                       field<&R::optionContracts, Opt>("optionContracts"),
                                       field<&R::optionNotes, Opt>("optionNotes"),
                                       field<&R::openedAt>("openedAt"),
                                       field<&R::closedAt, Null>("closedAt"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt"),
                                       field<&R::setup>("setup"),
                                       field<&R::setups, Opt>("setups"),
                                       field<&R::strategy>("strategy"),
                                       field<&R::session>("session"),
                                       field<&R::timeframe>("timeframe"),
                                       field<&R::emotionalState>("emotionalState"),
                                       field<&R::confidenceScore, Null>("confidenceScore"),
                                       field<&R::mistakeTags>("mistakeTags"),
                                       field<&R::notes>("notes"),
                                       field<&R::screenshotUrl>("screenshotUrl"),
                                       field<&R::screenshotFile, Opt>("screenshotFile"),
                                       field<&R::isNewsTrade>("isNewsTrade"),
                                       field<&R::ruleChecks>("ruleChecks"),
                                       field<&R::disciplineScore>("disciplineScore"),
                                       field<&R::followedPlan>("followedPlan"),
                                       field<&R::checklist, Null>("checklist"),
                                       field<&R::setupChecklist, Opt>("setupChecklist"),
                                       field<&R::setupFitStatus, Opt>("setupFitStatus"),
                                       field<&R::setupFitWarnings, Opt>("setupFitWarnings"),
                                       field<&R::manualViolation>("manualViolation")};
};

template <> struct Table<TradeTemplate> {
    using R = TradeTemplate;
    // Several keys match those of Trade, but the modes are set independently: "positionInput" is
    // Null here and uses the default in Trade, while "optionType" is Opt in both. An entry copied
    // from one table to the other has to have its mode checked.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::name>("name"),
                                       field<&R::symbol>("symbol"),
                                       field<&R::instrumentProfile>("instrumentProfile"),
                                       field<&R::positionMode>("positionMode"),
                                       field<&R::direction>("direction"),
                                       field<&R::setup>("setup"),
                                       field<&R::session>("session"),
                                       field<&R::timeframe>("timeframe"),
                                       field<&R::leverage>("leverage"),
                                       field<&R::positionInput, Null>("positionInput"),
                                       field<&R::optionType, Opt>("optionType"),
                                       field<&R::createdAt>("createdAt")};
};

template <> struct Table<InstrumentAssumption> {
    using R = InstrumentAssumption;
    // "multiplier" uses the default mode, while its label and the tick fields are Opt. "archived"
    // also uses the default here, although Account marks its own "archived" as Opt, so the two
    // flags are not handled alike.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::symbol>("symbol"),
                                       field<&R::instrumentProfile>("instrumentProfile"),
                                       field<&R::multiplier>("multiplier"),
                                       field<&R::multiplierLabel, Opt>("multiplierLabel"),
                                       field<&R::tickSize, Opt>("tickSize"),
                                       field<&R::tickValue, Opt>("tickValue"),
                                       field<&R::notes, Opt>("notes"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::updatedAt>("updatedAt"),
                                       field<&R::archived>("archived")};
};

template <> struct Table<DisciplineReview> {
    using R = DisciplineReview;
    // "relatedTradeId" is Opt and "stopForDay" is Null; the remaining entries use the default.
    // "accountId" is one of those, unlike in Trade, where the key of the same name is Opt.
    static constexpr std::array fields{field<&R::id>("id"),
                                       field<&R::accountId>("accountId"),
                                       field<&R::createdAt>("createdAt"),
                                       field<&R::trigger>("trigger"),
                                       field<&R::relatedTradeId, Opt>("relatedTradeId"),
                                       field<&R::whatHappened>("whatHappened"),
                                       field<&R::ruleInvolved>("ruleInvolved"),
                                       field<&R::mistakeTrigger>("mistakeTrigger"),
                                       field<&R::doDifferently>("doDifferently"),
                                       field<&R::nextInPlaybook>("nextInPlaybook"),
                                       field<&R::stopForDay, Null>("stopForDay")};
};

template <> struct Table<Settings> {
    using R = Settings;
    // "weeklyReviewReminderDay" is the one entry in this header with the RawText mode, so it must
    // not be tidied up to match its neighbours. The others all use the default, and none is Opt,
    // which matters when a setting is added: without an explicit mode it is held to the same
    // default as the existing ones.
    static constexpr std::array fields{
        field<&R::requireChecklistBeforeSave>("requireChecklistBeforeSave"),
        field<&R::warnBelowMinRR>("warnBelowMinRR"),
        field<&R::warnExceedRiskPct>("warnExceedRiskPct"),
        field<&R::warnDailyLossLow>("warnDailyLossLow"),
        field<&R::pauseLoggingAfterDailyLimit>("pauseLoggingAfterDailyLimit"),
        field<&R::requireNoteAfterViolation>("requireNoteAfterViolation"),
        field<&R::requirePlanBreakReview>("requirePlanBreakReview"),
        field<&R::weeklyReviewReminderDay, Presence::RawText>("weeklyReviewReminderDay"),
        field<&R::themeMode>("themeMode"),
        field<&R::numberDisplayMode>("numberDisplayMode"),
        field<&R::dailyResetSchedule>("dailyResetSchedule"),
        field<&R::customDailyResetTime>("customDailyResetTime"),
        field<&R::tradingTimezone>("tradingTimezone"),
        field<&R::riskMode>("riskMode"),
        field<&R::maxRiskEnforcement>("maxRiskEnforcement"),
        field<&R::minRREnforcement>("minRREnforcement"),
        field<&R::dailyLossEnforcement>("dailyLossEnforcement"),
        field<&R::showMainInsight>("showMainInsight"),
        field<&R::mainInsightFocus>("mainInsightFocus"),
        field<&R::showDisciplineConfirmations>("showDisciplineConfirmations")};
};

// The journal itself (`version` is checked on reading and always written as 3).
template <> struct Table<Journal> {
    using R = Journal;
    // "version" has no entry, so walking this table alone does not cover the whole stored object.
    // "account" and "accounts" are distinct keys, one next to the other, and both use the default
    // mode. The last four collections, from "playbooks" to "disciplineReviews", are Opt, while
    // "plans" and "trades" are not. Since order is storage order, a collection added at the end
    // leaves the position of the existing keys unchanged.
    static constexpr std::array fields{field<&R::account>("account"),
                                       field<&R::accounts>("accounts"),
                                       field<&R::activeAccountId>("activeAccountId"),
                                       field<&R::plans>("plans"),
                                       field<&R::trades>("trades"),
                                       field<&R::settings>("settings"),
                                       field<&R::playbooks, Opt>("playbooks"),
                                       field<&R::tradeTemplates, Opt>("tradeTemplates"),
                                       field<&R::instrumentAssumptions, Opt>("instrumentAssumptions"),
                                       field<&R::disciplineReviews, Opt>("disciplineReviews")};
};

} // namespace qm::json_detail
