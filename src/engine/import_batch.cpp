#include "engine/import_batch.h"

#include "engine/rule_checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace qm {
namespace {

// Where a trade stands among the others for the loss streak: by opening time, and among trades
// opened at the same instant by how recently it was put at the head of the list (a journal trade
// further down the list is older; each built row is newer than everything before it).
struct StreakKey {
    Instant openedAt;
    std::int64_t recency;
    auto operator<=>(const StreakKey&) const = default;
};

// The trades opened before an instant, as far back as their losses run: a count of present trades
// per position in time order (a Fenwick tree) beside the positions of the trades that end a run.
// Every trade's position is known before the first is added, so each step costs log n.
class StreakLedger
{
public:
    explicit StreakLedger(std::vector<StreakKey> keys) : keys_(std::move(keys)), counts_(keys_.size() + 1, 0)
    {
        std::sort(keys_.begin(), keys_.end());
    }

    void add(const StreakKey& key, bool loss) { change(positionOf(key), loss, +1); }
    void remove(const StreakKey& key, bool loss) { change(positionOf(key), loss, -1); }

    // Losing trades in a row right before `openedAt`, newest first.
    int streakBefore(Instant openedAt) const
    {
        const auto end = static_cast<std::size_t>(
            std::lower_bound(keys_.begin(), keys_.end(), StreakKey{openedAt, INT64_MIN}) - keys_.begin());
        std::size_t from = 0;
        if (auto it = enders_.lower_bound(end); it != enders_.begin()) {
            from = *std::prev(it) + 1;
        }
        return static_cast<int>(countBelow(end) - countBelow(from));
    }

private:
    std::size_t positionOf(const StreakKey& key) const
    {
        return static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), key) - keys_.begin());
    }
    void change(std::size_t position, bool loss, int delta)
    {
        for (std::size_t i = position + 1; i < counts_.size(); i += i & (~i + 1)) {
            counts_[i] += delta;
        }
        if (!loss) {
            if (delta > 0) {
                enders_.insert(position);
            } else {
                enders_.erase(position);
            }
        }
    }
    // Present trades at positions below `position`.
    std::int64_t countBelow(std::size_t position) const
    {
        std::int64_t sum = 0;
        for (std::size_t i = position; i > 0; i -= i & (~i + 1)) {
            sum += counts_[i];
        }
        return sum;
    }

    std::vector<StreakKey> keys_;
    std::vector<std::int64_t> counts_;
    std::set<std::size_t> enders_; // positions of present trades that are not losses
};

bool isLoss(const Trade& trade)
{
    return trade.pnl && *trade.pnl < 0;
}

} // namespace

std::vector<TradePtr> buildImportBatch(std::span<const TradeInput> rows, const Plan* plan,
                                       std::span<const TradePtr> journalTrades,
                                       std::span<const InstrumentAssumption> assumptions,
                                       std::string_view defaultAccountId, Instant now)
{
    const std::string nowText = toIso(now);
    // Every trade that can take part, with its place: the journal's, then each row's.
    std::vector<std::optional<StreakKey>> journalKeys(journalTrades.size());
    std::vector<std::optional<StreakKey>> rowKeys(rows.size());
    std::vector<StreakKey> keys;
    keys.reserve(journalTrades.size() + rows.size());
    for (std::size_t i = 0; i < journalTrades.size(); ++i) {
        if (const Trade* t = journalTrades[i].get(); t != nullptr) {
            if (const auto at = streakTimeOf(t->openedAt)) {
                journalKeys[i] = StreakKey{*at, -static_cast<std::int64_t>(i) - 1};
                keys.push_back(*journalKeys[i]);
            }
        }
    }
    bool rowsGiveIds = false;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (const auto at = streakTimeOf(builtOpenedAt(rows[k], nowText))) {
            rowKeys[k] = StreakKey{*at, static_cast<std::int64_t>(k)};
            keys.push_back(*rowKeys[k]);
        }
        const std::optional<std::string> id = looseText(rows[k].id);
        rowsGiveIds = rowsGiveIds || (id && !id->empty());
    }
    StreakLedger ledger(std::move(keys));
    // A trade is never counted in its own streak: by id, which only a row that brings its own id
    // can share with another trade.
    std::unordered_map<std::string, std::vector<std::pair<StreakKey, bool>>> byId;
    const auto enter = [&](const Trade& t, const StreakKey& key) {
        ledger.add(key, isLoss(t));
        if (rowsGiveIds) {
            byId[t.id].emplace_back(key, isLoss(t));
        }
    };
    for (std::size_t i = 0; i < journalTrades.size(); ++i) {
        if (journalKeys[i]) {
            enter(*journalTrades[i], *journalKeys[i]);
        }
    }
    const LossStreakOf streakOf = [&](const Trade& t) {
        const auto at = streakTimeOf(t.openedAt);
        if (!at) {
            return 0;
        }
        const auto same = rowsGiveIds ? byId.find(t.id) : byId.end();
        if (same == byId.end()) {
            return ledger.streakBefore(*at);
        }
        for (const auto& [key, loss] : same->second) {
            ledger.remove(key, loss);
        }
        const int streak = ledger.streakBefore(*at);
        for (const auto& [key, loss] : same->second) {
            ledger.add(key, loss);
        }
        return streak;
    };

    std::vector<TradePtr> built;
    built.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        TradeInput in = rows[k];
        const std::optional<std::string> given = looseText(in.accountId);
        if (!given || given->empty()) {
            in.accountId = std::string(defaultAccountId);
        }
        auto trade = std::make_shared<const Trade>(buildTradeWithStreak(in, plan, streakOf, assumptions, now));
        if (rowKeys[k]) {
            enter(*trade, *rowKeys[k]);
        }
        built.push_back(std::move(trade));
    }
    return built;
}

} // namespace qm
