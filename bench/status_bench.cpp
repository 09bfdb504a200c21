// "May I trade now?" for one account of a long journal: the account status, the behaviour guard
// and the set summary, as the application root recomputes them after every change.

#include "engine/account_snapshot.h"
#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/stats.h"
#include "model/ids.h"
#include "model/journal_ops.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

const qm::Instant kNow = qm::parseIso("2026-03-10T19:00:00.000Z").value();

// Identifiers as the journal writes them ("acct_" and a UUID), long enough to live on the heap.
const std::string& mainAccountId()
{
    static const std::string id = qm::newId("acct");
    return id;
}

qm::BehaviorRules everyRule()
{
    qm::BehaviorRules r;
    r.cooldownAfterLoss = qm::CooldownAfterLossRule{true, "block", 15, {}};
    r.cooldownAfterConsecutiveLosses = qm::CooldownAfterConsecutiveLossesRule{true, "warn", 3, 30, {}};
    r.pauseAfterRuleBreakingLoss = qm::PauseAfterRuleBreakingLossRule{true, "block", true, {}};
    r.requireReviewAfterLargeLoss = qm::RequireReviewAfterLargeLossRule{
        true, "warn", std::optional<double>(2), std::optional<double>(500), {}};
    r.requireReviewAfterPlaybookMismatchLoss =
        qm::RequireReviewAfterPlaybookMismatchLossRule{true, "warn", {}};
    r.dailyMaxTrades = qm::TradeCountRule{true, "block", 5, {}};
    r.sessionMaxTrades = qm::TradeCountRule{true, "warn", 3, {}};
    return r;
}

// A seeded journal of two accounts: nine trades in ten belong to the first, about 25 a day
// going back from now, stored newest first as the journal keeps them, a few still open.
qm::Journal generatedJournal(int tradeCount)
{
    std::mt19937_64 rng(20260310);
    std::uniform_real_distribution<double> pnl(-400, 450);
    std::uniform_int_distribution<int> gapMinutes(5, 110);
    std::uniform_int_distribution<int> percent(0, 99);
    const char* sessions[] = {"ASIA", "LONDON", "NEW_YORK_AM", "NEW_YORK_PM"};
    const char* rules[] = {"Max Risk Per Trade", "Minimum R:R", "Allowed Setup", "Max Consecutive Losses"};

    qm::Journal j;
    j.account.id = mainAccountId();
    j.account.accountType = qm::AccountType::PropChallenge;
    j.account.startingBalance = 50'000;
    j.account.maxDailyLoss = 2;
    j.account.maxDailyLossUnit = qm::LossUnit::Percent;
    j.account.maxTotalLoss = 3000;
    j.account.trailingDrawdown = 2500;
    j.account.drawdownType = qm::DrawdownType::EndOfDayTrailing;
    j.account.behaviorRules = everyRule();
    qm::Account second;
    second.id = qm::newId("acct");
    j.accounts = {j.account, second};
    j.activeAccountId = mainAccountId();
    j.disciplineReviews = std::vector<qm::DisciplineReview>{};

    qm::Instant at = kNow - minutes{3};
    j.trades.reserve(static_cast<std::size_t>(tradeCount));
    for (int i = 0; i < tradeCount; ++i) {
        qm::Trade t;
        t.id = qm::newId("trade");
        t.accountId = percent(rng) < 90 ? *j.account.id : *second.id;
        t.symbol = "NQ";
        t.session = sessions[i % 4];
        t.setup = i % 3 == 0 ? "Breakout Retest" : "Liquidity Sweep";
        const bool open = i < 3 || percent(rng) < 1;
        t.openedAt = qm::toIso(at - minutes{20});
        if (!open) {
            t.closedAt = qm::toIso(at);
            t.exitPrice = 100;
            t.pnl = std::round(pnl(rng) * 100) / 100;
            t.rMultiple = *t.pnl / 200;
            t.fees = 4.5;
        }
        t.plannedRisk = 200;
        t.plannedRiskPct = 0.4;
        t.disciplineScore = 100 - 20 * (percent(rng) % 3);
        for (const char* rule : rules) {
            qm::RuleCheck c;
            c.ruleName = rule;
            c.passed = percent(rng) >= 8;
            t.ruleChecks.push_back(std::move(c));
        }
        t.followedPlan = percent(rng) >= 10;
        if (percent(rng) < 15) {
            t.mistakeTags = {"FOMO"};
        }
        j.trades.push_back(std::make_shared<const qm::Trade>(std::move(t)));
        at -= minutes{gapMinutes(rng)};
    }
    return j;
}

// Generated once per size: benchmark functions are entered several times while calibrating.
const qm::Journal& journalOf(std::int64_t tradeCount)
{
    static std::map<std::int64_t, qm::Journal> cache;
    auto it = cache.find(tradeCount);
    if (it == cache.end()) {
        it = cache.emplace(tradeCount, generatedJournal(static_cast<int>(tradeCount))).first;
    }
    return it->second;
}

void BM_MayITradeNow(benchmark::State& state)
{
    const auto& journal = journalOf(state.range(0));
    for (auto _ : state) {
        const auto trades = qm::tradesOfAccount(journal, mainAccountId());
        const auto status = qm::computeAccountStatus(trades, journal.account, journal.settings, kNow);
        const auto guard = qm::evaluateBehaviorGuard(journal, mainAccountId(), kNow);
        const auto stats = qm::summarizeTrades(trades);
        benchmark::DoNotOptimize(status.safeToTrade.data());
        benchmark::DoNotOptimize(guard.status.data());
        benchmark::DoNotOptimize(stats.netPnl);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MayITradeNow)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same three results from one walk over the journal.
void BM_AccountSnapshot(benchmark::State& state)
{
    const auto& journal = journalOf(state.range(0));
    for (auto _ : state) {
        const auto snapshot = qm::snapshotAccount(journal, mainAccountId(), kNow);
        benchmark::DoNotOptimize(snapshot.status.safeToTrade.data());
        benchmark::DoNotOptimize(snapshot.guard.status.data());
        benchmark::DoNotOptimize(snapshot.stats.netPnl);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AccountSnapshot)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The pieces on their own, for the 100k journal.
template <class Body> void runPiece(benchmark::State& state, Body body)
{
    const auto& journal = journalOf(state.range(0));
    const auto trades = qm::tradesOfAccount(journal, mainAccountId());
    for (auto _ : state) {
        body(journal, trades);
    }
}

void BM_AccountStatus(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal& j, const std::vector<qm::TradePtr>& trades) {
        benchmark::DoNotOptimize(qm::computeAccountStatus(trades, j.account, j.settings, kNow).maxLossFloor);
    });
}
BENCHMARK(BM_AccountStatus)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BehaviorGuard(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal& j, const std::vector<qm::TradePtr>&) {
        benchmark::DoNotOptimize(qm::evaluateBehaviorGuard(j, mainAccountId(), kNow, "LONDON").status.data());
    });
}
BENCHMARK(BM_BehaviorGuard)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_TradeSetStats(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal&, const std::vector<qm::TradePtr>& trades) {
        benchmark::DoNotOptimize(qm::summarizeTrades(trades).netPnl);
    });
}
BENCHMARK(BM_TradeSetStats)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_EquitySummary(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal&, const std::vector<qm::TradePtr>& trades) {
        benchmark::DoNotOptimize(qm::equitySummary(trades).maxDrawdown);
    });
}
BENCHMARK(BM_EquitySummary)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_TradesOfAccount(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal& j, const std::vector<qm::TradePtr>&) {
        benchmark::DoNotOptimize(qm::tradesOfAccount(j, mainAccountId()).size());
    });
}
BENCHMARK(BM_TradesOfAccount)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
