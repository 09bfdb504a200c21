// "May I trade now?" for one account of a long journal: the account status, the behaviour guard
// and the set summary, as the application root recomputes them after every change.

#include "engine/account_snapshot.h"
#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/stats.h"
#include "journal_generator.h"
#include "model/journal_ops.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const qm::Instant kNow = qm::parseIso("2026-12-14T21:30:00.000Z").value();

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

// The seeded journal with the costliest settings on the active account: a prop account whose
// floor trails the end-of-day equity, and every behaviour rule on. Generated once per shape,
// since benchmark functions are entered several times while calibrating.
const qm::Journal& journalOf(const benchmark::State& state)
{
    static std::map<std::pair<std::int64_t, std::int64_t>, qm::Journal> cache;
    const auto key = std::make_pair(state.range(0), state.range(1));
    auto it = cache.find(key);
    if (it == cache.end()) {
        qm::bench::GeneratorOptions options;
        options.trades = static_cast<std::size_t>(key.first);
        options.accounts = static_cast<std::size_t>(key.second);
        qm::Journal j = qm::bench::generateJournal(options);
        j.account.accountType = qm::AccountType::PropChallenge;
        j.account.trailingDrawdown = 2500;
        j.account.drawdownType = qm::DrawdownType::EndOfDayTrailing;
        j.account.behaviorRules = everyRule();
        j.accounts[0] = j.account;
        it = cache.emplace(key, std::move(j)).first;
    }
    return it->second;
}

// Trades, accounts: every trade in the active account (the worst case), or a third of them.
void shapes(benchmark::internal::Benchmark* b)
{
    b->Args({10'000, 1})->Args({100'000, 1})->Args({100'000, 3})->Unit(benchmark::kMillisecond);
}

// The three functions one by one, as a caller holding the account's trade list would call them.
void BM_StatusGuardStats(benchmark::State& state)
{
    const auto& journal = journalOf(state);
    const std::string id = journal.activeAccountId;
    for (auto _ : state) {
        const auto trades = qm::tradesOfAccount(journal, id);
        const auto status = qm::computeAccountStatus(trades, journal.account, journal.settings, kNow);
        const auto guard = qm::evaluateBehaviorGuard(journal, id, kNow);
        const auto stats = qm::summarizeTrades(trades);
        benchmark::DoNotOptimize(status.safeToTrade);
        benchmark::DoNotOptimize(guard.status);
        benchmark::DoNotOptimize(stats.netPnl);
    }
}
BENCHMARK(BM_StatusGuardStats)->Apply(shapes);

// The same three results from one walk over the journal.
void BM_AccountSnapshot(benchmark::State& state)
{
    const auto& journal = journalOf(state);
    const std::string id = journal.activeAccountId;
    for (auto _ : state) {
        const auto snapshot = qm::snapshotAccount(journal, id, kNow);
        benchmark::DoNotOptimize(snapshot.status.safeToTrade);
        benchmark::DoNotOptimize(snapshot.guard.status);
        benchmark::DoNotOptimize(snapshot.stats.netPnl);
    }
}
BENCHMARK(BM_AccountSnapshot)->Apply(shapes);

// The pieces on their own, every trade in one account.
template <class Body> void runPiece(benchmark::State& state, Body body)
{
    const auto& journal = journalOf(state);
    const auto trades = qm::tradesOfAccount(journal, journal.activeAccountId);
    for (auto _ : state) {
        body(journal, trades);
    }
}

void piece(benchmark::internal::Benchmark* b)
{
    b->Args({100'000, 1})->Unit(benchmark::kMillisecond);
}

void BM_AccountStatus(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal& j, const std::vector<qm::TradePtr>& trades) {
        benchmark::DoNotOptimize(qm::computeAccountStatus(trades, j.account, j.settings, kNow).maxLossFloor);
    });
}
BENCHMARK(BM_AccountStatus)->Apply(piece);

void BM_BehaviorGuard(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal& j, const std::vector<qm::TradePtr>&) {
        benchmark::DoNotOptimize(
            qm::evaluateBehaviorGuard(j, j.activeAccountId, kNow, "LONDON").status);
    });
}
BENCHMARK(BM_BehaviorGuard)->Apply(piece);

void BM_TradeSetStats(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal&, const std::vector<qm::TradePtr>& trades) {
        benchmark::DoNotOptimize(qm::summarizeTrades(trades).netPnl);
    });
}
BENCHMARK(BM_TradeSetStats)->Apply(piece);

void BM_EquitySummary(benchmark::State& state)
{
    runPiece(state, [](const qm::Journal&, const std::vector<qm::TradePtr>& trades) {
        benchmark::DoNotOptimize(qm::equitySummary(trades).maxDrawdown);
    });
}
BENCHMARK(BM_EquitySummary)->Apply(piece);

} // namespace
