/*
 * Checks one account's trades against its behaviour rules and reports the reasons to warn or
 * block. The constructor picks the usable rules, add or addTimes takes in one trade at a time, and
 * finish then turns the gathered state into a result; evaluateBehaviorGuard runs the three in that
 * order. The pass holds just the latest closed trade, a small heap of the newest ones and today's
 * counts, so the trades need not arrive sorted by time. The rule and trade pointers it keeps refer
 * to the caller's data, which must outlive the pass.
 */
#include "engine/behavior_guard.h"

#include "engine/account_passes.h"
#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

constexpr double kMinuteMs = 60'000;

// Gives a pointer into the stored rule, or null when it is absent or switched off, so the rest of
// the pass can treat null as "off".
template <class Rule> const Rule* enabledRule(const std::optional<Rule>& rule)
{
    return rule && rule->enabled ? &*rule : nullptr;
}

bool positive(std::optional<double> v)
{
    return v && *v > 0;
}
bool positive(const OptionalNullable<double>& v)
{
    // The value can be absent or stored as null; both count as no threshold.
    return v && *v && **v > 0;
}

// Whole minutes until `endMs`, rounded up, at least 1.
long long minutesLeft(double endMs, double nowMs)
{
    // With 61,000 ms left the quotient is about 1.02, shown as 2 minutes, so the message does not
    // promise too early an end.
    return std::max(1LL, static_cast<long long>(std::ceil((endMs - nowMs) / kMinuteMs)));
}

// Fractional minutes in a rule can give a fraction of a millisecond, which is dropped before
// conversion.
std::string isoOf(double ms)
{
    return toIso(Instant{std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(ms)))});
}

// Heap order for the newest closed trades: the least new on top.
template <class Closed> bool newerFirst(const Closed& a, const Closed& b)
{
    // The standard heap puts the element that sorts last on top, here the oldest one. At equal
    // times the trade seen later counts as older, matching how the latest trade is chosen.
    return a.millis > b.millis || (a.millis == b.millis && a.order < b.order);
}

// Later calls keep the first trigger and trade id, so the order of the checks in finish decides
// which one is reported.
void requireReview(BehaviorGuardResult& result, const char* trigger, const std::string& tradeId)
{
    result.reviewRequired = true;
    if (!result.reviewTrigger) {
        result.reviewTrigger = trigger;
        result.reviewTradeId = tradeId;
    }
}

} // namespace

std::string_view toString(GuardStatus status)
{
    switch (status) {
    case GuardStatus::Warn:
        return "warn";
    case GuardStatus::Block:
        return "block";
    case GuardStatus::Clear:
        break;
    }
    return "clear";
}

std::string_view firstAccountId(const Journal& journal)
{
    if (journal.accounts.empty() || !journal.accounts.front().id) {
        return {};
    }
    return *journal.accounts.front().id;
}

const Account& accountRecord(const Journal& journal, std::string_view accountId)
{
    // The working account is tried before the list, so its rules win when both hold the same id.
    // An unknown id also ends at the working account.
    if (journal.account.id && *journal.account.id == accountId) {
        return journal.account;
    }
    for (const auto& a : journal.accounts) {
        if (a.id && *a.id == accountId) {
            return a;
        }
    }
    return journal.account;
}

BehaviorGuardPass::BehaviorGuardPass(const Journal& journal, std::string_view accountId, Instant now,
                                     std::optional<std::string_view> session)
    : journal_(journal), accountId_(accountId), now_(now), session_(session)
{
    const Account& account = accountRecord(journal, accountId);
    if (!account.behaviorRules) {
        return;
    }
    const BehaviorRules& rules = *account.behaviorRules;
    // A rule without its numbers is off.
    lossCooldown_ = enabledRule(rules.cooldownAfterLoss);
    if (lossCooldown_ && !positive(lossCooldown_->minutes)) {
        lossCooldown_ = nullptr;
    }
    streakCooldown_ = enabledRule(rules.cooldownAfterConsecutiveLosses);
    if (streakCooldown_ && !(positive(streakCooldown_->losses) && positive(streakCooldown_->minutes))) {
        streakCooldown_ = nullptr;
    }
    if (streakCooldown_) {
        // A fractional count rounds up, so 2.5 losses needs a streak of 3. The upper bound keeps
        // the conversion to an integer in range.
        streakLength_ = static_cast<std::size_t>(std::min(std::ceil(*streakCooldown_->losses), 1e9));
    }
    pause_ = enabledRule(rules.pauseAfterRuleBreakingLoss);
    largeLoss_ = enabledRule(rules.requireReviewAfterLargeLoss);
    mismatch_ = enabledRule(rules.requireReviewAfterPlaybookMismatchLoss);
    dailyCap_ = enabledRule(rules.dailyMaxTrades);
    if (dailyCap_ && !positive(dailyCap_->count)) {
        dailyCap_ = nullptr;
    }
    sessionCap_ = enabledRule(rules.sessionMaxTrades);
    // Without a session there is nothing to compare trades with; clearing the cap here also lets
    // later code dereference `session_` whenever the cap is set.
    if (sessionCap_ && (!positive(sessionCap_->count) || !session || session->empty())) {
        sessionCap_ = nullptr;
    }
    // These flags let add skip work no active rule needs. The five loss rules need the latest
    // closed trade, the two caps need today's counts.
    needLatest_ = lossCooldown_ || streakCooldown_ || pause_ || largeLoss_ || mismatch_;
    countToday_ = dailyCap_ || sessionCap_;
    if (needLatest_ || countToday_) {
        // Same day means the same date on the computer's calendar, not the trading day.
        Settings localDays;
        localDays.dailyResetSchedule = DailyResetSchedule::LocalMidnight;
        const auto today = tradingDayWindow(localDays, now);
        todayStart_ = today.start.time_since_epoch().count();
        todayEnd_ = today.end.time_since_epoch().count();
    }
}

// The opening time is parsed only when a cap will use it. `resultMs` matters only for a trade with
// a P&L.
void BehaviorGuardPass::add(const Trade& t, std::int64_t resultMs)
{
    const std::int64_t openedMs = countToday_ ? isoMillis(t.openedAt).value_or(kUnreadableMillis) : kUnreadableMillis;
    addTimes(t, openedMs, t.pnl ? &*t.pnl : nullptr, resultMs);
}

void BehaviorGuardPass::addTimes(const Trade& t, std::int64_t openedMs, const double* pnl, std::int64_t resultMs)
{
    if (countToday_) {
        // The day includes its start and excludes its end, so a trade opened exactly at midnight
        // counts for the new day. An unreadable opening time is not counted.
        if (openedMs != kUnreadableMillis && openedMs >= todayStart_ && openedMs < todayEnd_) {
            ++tradesToday_;
            if (sessionCap_ && t.session == *session_) {
                ++sessionTradesToday_;
            }
        }
    }
    if (needLatest_ && pnl) {
        // The first in stored order wins among equal times.
        if (!latest_ || resultMs > latestMs_) {
            latest_ = &t;
            latestMs_ = resultMs;
        }
        if (streakCooldown_) {
            // Keep the newest few: newer means a later time, or the same time earlier in the list.
            const Closed entry{resultMs, closedCount_, *pnl < 0};
            if (newest_.size() < streakLength_) {
                newest_.push_back(entry);
                std::push_heap(newest_.begin(), newest_.end(), newerFirst<Closed>);
            } else if (newerFirst<Closed>(entry, newest_.front())) {
                // The oldest kept trade moves to the back, is overwritten, and the heap is
                // restored. With a length of 3 and times 10, 20, 30 kept, a trade at 25 pushes out
                // 10, while one at 5 would be ignored.
                std::pop_heap(newest_.begin(), newest_.end(), newerFirst<Closed>);
                newest_.back() = entry;
                std::push_heap(newest_.begin(), newest_.end(), newerFirst<Closed>);
            }
        }
        // Counts trades the heap turned away too, because the count is both the next position and
        // the total tested in finish.
        ++closedCount_;
    }
}

BehaviorGuardResult BehaviorGuardPass::finish()
{
    BehaviorGuardResult result;
    const double nowMs = static_cast<double>(now_.time_since_epoch().count());
    // An unreadable time falls back to the epoch, so cooldowns counted from it are normally long
    // over.
    const std::int64_t lastTime = latestMs_ == kUnreadableMillis ? 0 : latestMs_;
    const Trade* latest = latest_;
    // `latest_` is set only for trades with a P&L, which makes this dereference valid.
    const bool lastIsLoss = latest && *latest->pnl < 0;

    std::int64_t lastReview = 0;
    if ((pause_ || largeLoss_ || mismatch_) && journal_.disciplineReviews) {
        for (const auto& review : *journal_.disciplineReviews) {
            if (review.accountId == accountId_) {
                lastReview = std::max(lastReview, isoMillis(review.createdAt).value_or(0));
            }
        }
    }
    // Any review of this account written strictly after the latest result counts; it is not
    // matched to a particular trade.
    const bool reviewedSinceLoss = lastReview > lastTime;

    // The returned reference is used at once to set the extra field, since the next push_back may
    // move the reasons.
    auto addReason = [&](const char* rule, const std::string& mode, std::string message) -> GuardReason& {
        result.reasons.push_back(GuardReason{rule, mode, std::move(message), std::nullopt, std::nullopt});
        return result.reasons.back();
    };

    // Only the latest closed trade matters, so a later win or break-even ends the cooldown. With a
    // 15 minute rule and a loss at 10:00, 10:04:30 shows 11 min left and 10:15 gives no reason.
    if (lossCooldown_ && lastIsLoss) {
        const double minutes = *lossCooldown_->minutes;
        const double endMs = static_cast<double>(lastTime) + minutes * kMinuteMs;
        if (nowMs < endMs) {
            addReason("cooldownAfterLoss", lossCooldown_->mode,
                      "Cooldown active after a losing trade - " + std::to_string(minutesLeft(endMs, nowMs)) +
                          " min left (your rule: " + jsNumber(minutes) + " min)")
                .cooldownEndsAt = isoOf(endMs);
        }
    }

    if (streakCooldown_ && latest && static_cast<double>(closedCount_) >= *streakCooldown_->losses) {
        // The newest ceil(losses) closed trades, all losses.
        const bool streak =
            newest_.size() == streakLength_ &&
            std::all_of(newest_.begin(), newest_.end(), [](const Closed& c) { return c.loss; });
        const double minutes = *streakCooldown_->minutes;
        const double endMs = static_cast<double>(lastTime) + minutes * kMinuteMs;
        if (streak && nowMs < endMs) {
            addReason("cooldownAfterConsecutiveLosses", streakCooldown_->mode,
                      "Cooldown active after " + jsNumber(*streakCooldown_->losses) +
                          " consecutive losing trades - " + std::to_string(minutesLeft(endMs, nowMs)) +
                          " min left (your rule)")
                .cooldownEndsAt = isoOf(endMs);
        }
    }

    const bool lossToday = lastTime >= todayStart_ && lastTime < todayEnd_;
    if (pause_ && lastIsLoss && isRuleBreaking(*latest) && lossToday) {
        // A rule that does not say whether it needs a review is taken to need one. With a review
        // required, a later review lifts the pause the same day; otherwise it lasts until the day
        // ends or a newer closed trade takes over.
        const bool needsReview = pause_->requireReview.value_or(true);
        if (!(needsReview && reviewedSinceLoss)) {
            addReason("pauseAfterRuleBreakingLoss", pause_->mode,
                      needsReview ? "Review required after a rule-breaking loss (your rule)"
                                  : "Paused after a rule-breaking loss (your rule - clears at day rollover)")
                .requiresReview = needsReview;
            if (needsReview) {
                requireReview(result, "Rule-breaking loss", latest->id);
            }
        }
    }

    // There is no same-day test here, so the reason survives midnight until a review is written or
    // a newer closed trade becomes the latest.
    if (largeLoss_ && lastIsLoss && !reviewedSinceLoss) {
        // Reaching either threshold is enough. A loss of -2.3 R meets a threshold of 2, and a
        // missing R counts as 0, which cannot reach a positive threshold.
        const bool beyondR = positive(largeLoss_->thresholdR) &&
                             std::abs(latest->rMultiple.value_or(0)) >= **largeLoss_->thresholdR;
        const bool beyondAmount =
            positive(largeLoss_->thresholdAmount) && std::abs(*latest->pnl) >= **largeLoss_->thresholdAmount;
        if (beyondR || beyondAmount) {
            addReason("requireReviewAfterLargeLoss", largeLoss_->mode,
                      "Review required after a loss beyond your threshold (your rule)")
                .requiresReview = true;
            requireReview(result, "Large loss", latest->id);
        }
    }

    if (mismatch_ && lastIsLoss && setupFitOf(*latest) == SetupFitStatus::NeedsReview && !reviewedSinceLoss) {
        addReason("requireReviewAfterPlaybookMismatchLoss", mismatch_->mode,
                  "Review required after a loss logged outside your playbook rules (your rule)")
            .requiresReview = true;
        requireReview(result, "Playbook-mismatch loss", latest->id);
    }

    // Reaching the cap is enough: with a cap of 5, the reason appears once five trades were opened
    // today, before a sixth is logged.
    if (dailyCap_ && tradesToday_ >= *dailyCap_->count) {
        addReason("dailyMaxTrades", dailyCap_->mode,
                  "Daily trade cap reached - " + std::to_string(tradesToday_) + "/" +
                      jsNumber(*dailyCap_->count) + " today (your rule)");
    }

    if (sessionCap_ && sessionTradesToday_ >= *sessionCap_->count) {
        addReason("sessionMaxTrades", sessionCap_->mode,
                  "Session trade cap reached for " + std::string(*session_) + " - " +
                      std::to_string(sessionTradesToday_) + "/" + jsNumber(*sessionCap_->count) +
                      " (your rule)");
    }

    const bool blocks = std::any_of(result.reasons.begin(), result.reasons.end(),
                                    [](const GuardReason& r) { return r.blocks(); });
    // One blocking reason outweighs any number of warnings.
    result.status = blocks ? GuardStatus::Block : (result.reasons.empty() ? GuardStatus::Clear : GuardStatus::Warn);
    return result;
}

BehaviorGuardResult evaluateBehaviorGuard(const Journal& journal, std::string_view accountId, Instant now,
                                          std::optional<std::string_view> session)
{
    BehaviorGuardPass pass(journal, accountId, now, session);
    // With no active rule the trades are not walked at all.
    if (pass.needsTrades()) {
        const std::string_view firstId = firstAccountId(journal);
        forEachTrade<kOwnerField | kTimeFields | kFigureFields>(journal.trades, [&](const TradePtr& p) {
            if (tradeOwner(*p, firstId) == accountId) {
                pass.add(*p, p->pnl ? resultMillis(*p) : kUnreadableMillis);
            }
        });
    }
    return pass.finish();
}

bool hasRunningCooldown(const BehaviorGuardResult& result)
{
    // Finish adds a cooldown reason only while its end lies ahead, so an end time here means it
    // was running at that evaluation.
    return std::any_of(result.reasons.begin(), result.reasons.end(),
                       [](const GuardReason& r) { return r.cooldownEndsAt.has_value(); });
}

} // namespace qm
