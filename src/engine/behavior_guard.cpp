#include "engine/behavior_guard.h"

#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm {
namespace {

constexpr double kMinuteMs = 60'000;

template <class Rule>
const Rule* enabledRule(const std::optional<Rule>& rule)
{
    return rule && rule->enabled ? &*rule : nullptr;
}

bool positive(std::optional<double> v) { return v && *v > 0; }
bool positive(const OptionalNullable<double>& v) { return v && *v && **v > 0; }

const Account& accountFor(const Journal& journal, std::string_view accountId)
{
    for (const auto& a : journal.accounts) {
        if (a.id && *a.id == accountId) {
            return a;
        }
    }
    return journal.account;
}

std::string_view firstAccountId(const Journal& journal)
{
    const Account& first = journal.accounts.empty() ? journal.account : journal.accounts.front();
    return first.id ? std::string_view(*first.id) : std::string_view();
}

// Whole minutes until `endMs`, rounded up, at least 1.
long long minutesLeft(double endMs, double nowMs)
{
    return std::max(1LL, static_cast<long long>(std::ceil((endMs - nowMs) / kMinuteMs)));
}

std::string isoOf(double ms)
{
    return toIso(Instant{std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(ms)))});
}

void requireReview(BehaviorGuardResult& result, const char* trigger, const std::string& tradeId)
{
    result.reviewRequired = true;
    if (!result.reviewTrigger) {
        result.reviewTrigger = trigger;
        result.reviewTradeId = tradeId;
    }
}

} // namespace

BehaviorGuardResult evaluateBehaviorGuard(const Journal& journal, std::string_view accountId, Instant now,
                                          std::optional<std::string_view> session)
{
    BehaviorGuardResult result;
    const Account& account = accountFor(journal, accountId);
    if (!account.behaviorRules) {
        return result;
    }
    const BehaviorRules& rules = *account.behaviorRules;

    // A rule without its numbers is off.
    const auto* lossCooldown = enabledRule(rules.cooldownAfterLoss);
    if (lossCooldown && !positive(lossCooldown->minutes)) {
        lossCooldown = nullptr;
    }
    const auto* streakCooldown = enabledRule(rules.cooldownAfterConsecutiveLosses);
    if (streakCooldown && !(positive(streakCooldown->losses) && positive(streakCooldown->minutes))) {
        streakCooldown = nullptr;
    }
    const auto* pause = enabledRule(rules.pauseAfterRuleBreakingLoss);
    const auto* largeLoss = enabledRule(rules.requireReviewAfterLargeLoss);
    const auto* mismatch = enabledRule(rules.requireReviewAfterPlaybookMismatchLoss);
    const auto* dailyCap = enabledRule(rules.dailyMaxTrades);
    if (dailyCap && !positive(dailyCap->count)) {
        dailyCap = nullptr;
    }
    const auto* sessionCap = enabledRule(rules.sessionMaxTrades);
    if (sessionCap && (!positive(sessionCap->count) || !session || session->empty())) {
        sessionCap = nullptr;
    }
    const bool needLatest = lossCooldown || streakCooldown || pause || largeLoss || mismatch;
    const bool countToday = dailyCap || sessionCap;
    if (!needLatest && !countToday) {
        return result;
    }

    Settings localDays;
    localDays.dailyResetSchedule = DailyResetSchedule::LocalMidnight;
    const auto today = tradingDayWindow(localDays, now);
    const auto todayStart = today.start.time_since_epoch().count();
    const auto todayEnd = today.end.time_since_epoch().count();
    const auto sameDay = [&](std::int64_t ms) { return ms != kUnreadableMillis && ms >= todayStart && ms < todayEnd; };

    const std::string_view firstId = firstAccountId(journal);
    const Trade* latest = nullptr;
    std::int64_t latestMs = 0;
    struct Closed {
        std::int64_t ms;
        bool loss;
    };
    std::vector<Closed> closed; // kept only for the consecutive-loss count, in stored order
    std::size_t closedCount = 0;
    int tradesToday = 0;
    int sessionTradesToday = 0;
    for (const auto& p : journal.trades) {
        if (!p) {
            continue;
        }
        const Trade& t = *p;
        const std::string_view owner = t.accountId ? std::string_view(*t.accountId) : firstId;
        if (owner != accountId) {
            continue;
        }
        if (countToday) {
            const auto opened = isoMillis(t.openedAt);
            if (opened && sameDay(*opened)) {
                ++tradesToday;
                if (sessionCap && t.session == *session) {
                    ++sessionTradesToday;
                }
            }
        }
        if (needLatest && t.pnl) {
            const auto ms = resultMillis(t);
            // The first in stored order wins among equal times.
            if (!latest || ms > latestMs) {
                latest = &t;
                latestMs = ms;
            }
            ++closedCount;
            if (streakCooldown) {
                closed.push_back({ms, *t.pnl < 0});
            }
        }
    }

    const double nowMs = static_cast<double>(now.time_since_epoch().count());
    const std::int64_t lastTime = latestMs == kUnreadableMillis ? 0 : latestMs;
    const bool lastIsLoss = latest && *latest->pnl < 0;

    std::int64_t lastReview = 0;
    if (pause || largeLoss || mismatch) {
        if (journal.disciplineReviews) {
            for (const auto& review : *journal.disciplineReviews) {
                if (review.accountId == accountId) {
                    lastReview = std::max(lastReview, isoMillis(review.createdAt).value_or(0));
                }
            }
        }
    }
    const bool reviewedSinceLoss = lastReview > lastTime;

    auto addReason = [&](const char* rule, const std::string& mode, std::string message) -> GuardReason& {
        result.reasons.push_back(GuardReason{rule, mode, std::move(message), std::nullopt, std::nullopt});
        return result.reasons.back();
    };

    if (lossCooldown && lastIsLoss) {
        const double minutes = *lossCooldown->minutes;
        const double endMs = static_cast<double>(lastTime) + minutes * kMinuteMs;
        if (nowMs < endMs) {
            addReason("cooldownAfterLoss", lossCooldown->mode,
                      "Cooldown active after a losing trade - " + std::to_string(minutesLeft(endMs, nowMs)) +
                          " min left (your rule: " + jsNumber(minutes) + " min)")
                .cooldownEndsAt = isoOf(endMs);
        }
    }

    if (streakCooldown && latest && static_cast<double>(closedCount) >= *streakCooldown->losses) {
        // The newest k closed trades are all losses exactly when at least k closed trades come
        // before the newest non-loss in newest-first order (or there is no non-loss at all).
        const auto k = static_cast<std::size_t>(std::ceil(*streakCooldown->losses));
        const std::size_t none = closed.size();
        std::size_t newestWin = none;
        for (std::size_t i = 0; i < closed.size(); ++i) {
            if (!closed[i].loss && (newestWin == none || closed[i].ms > closed[newestWin].ms)) {
                newestWin = i;
            }
        }
        std::size_t newerThanWin = 0;
        if (newestWin != none) {
            const auto winMs = closed[newestWin].ms;
            for (std::size_t i = 0; i < closed.size(); ++i) {
                if (closed[i].ms > winMs || (closed[i].ms == winMs && i < newestWin)) {
                    ++newerThanWin;
                }
            }
        }
        const bool streak = newestWin == none ? closed.size() >= k : newerThanWin >= k;
        const double minutes = *streakCooldown->minutes;
        const double endMs = static_cast<double>(lastTime) + minutes * kMinuteMs;
        if (streak && nowMs < endMs) {
            addReason("cooldownAfterConsecutiveLosses", streakCooldown->mode,
                      "Cooldown active after " + jsNumber(*streakCooldown->losses) + " consecutive losing trades - " +
                          std::to_string(minutesLeft(endMs, nowMs)) + " min left (your rule)")
                .cooldownEndsAt = isoOf(endMs);
        }
    }

    if (pause && lastIsLoss && isRuleBreakingTrade(*latest) && sameDay(lastTime)) {
        const bool needsReview = pause->requireReview.value_or(true);
        if (!(needsReview && reviewedSinceLoss)) {
            addReason("pauseAfterRuleBreakingLoss", pause->mode,
                      needsReview ? "Review required after a rule-breaking loss (your rule)"
                                  : "Paused after a rule-breaking loss (your rule - clears at day rollover)")
                .requiresReview = needsReview;
            if (needsReview) {
                requireReview(result, "Rule-breaking loss", latest->id);
            }
        }
    }

    if (largeLoss && lastIsLoss && !reviewedSinceLoss) {
        const bool beyondR = positive(largeLoss->thresholdR) &&
                             std::abs(latest->rMultiple.value_or(0)) >= **largeLoss->thresholdR;
        const bool beyondAmount = positive(largeLoss->thresholdAmount) &&
                                  std::abs(*latest->pnl) >= **largeLoss->thresholdAmount;
        if (beyondR || beyondAmount) {
            addReason("requireReviewAfterLargeLoss", largeLoss->mode,
                      "Review required after a loss beyond your threshold (your rule)")
                .requiresReview = true;
            requireReview(result, "Large loss", latest->id);
        }
    }

    if (mismatch && lastIsLoss && latest->setupFitStatus == "needs_review" && !reviewedSinceLoss) {
        addReason("requireReviewAfterPlaybookMismatchLoss", mismatch->mode,
                  "Review required after a loss logged outside your playbook rules (your rule)")
            .requiresReview = true;
        requireReview(result, "Playbook-mismatch loss", latest->id);
    }

    if (dailyCap && tradesToday >= *dailyCap->count) {
        addReason("dailyMaxTrades", dailyCap->mode,
                  "Daily trade cap reached - " + std::to_string(tradesToday) + "/" + jsNumber(*dailyCap->count) +
                      " today (your rule)");
    }

    if (sessionCap && sessionTradesToday >= *sessionCap->count) {
        addReason("sessionMaxTrades", sessionCap->mode,
                  "Session trade cap reached for " + std::string(*session) + " - " +
                      std::to_string(sessionTradesToday) + "/" + jsNumber(*sessionCap->count) + " (your rule)");
    }

    const bool blocks = std::any_of(result.reasons.begin(), result.reasons.end(),
                                    [](const GuardReason& r) { return r.mode == "block"; });
    result.status = blocks ? "block" : (result.reasons.empty() ? "clear" : "warn");
    return result;
}

bool hasRunningCooldown(const BehaviorGuardResult& result)
{
    return std::any_of(result.reasons.begin(), result.reasons.end(),
                       [](const GuardReason& r) { return r.cooldownEndsAt.has_value(); });
}

} // namespace qm
