#pragma once
// What the figures read of each trade, in one compact row per trade: times as milliseconds, the
// owning account, P&L, R, planned risk, discipline, flags, and the setup and mistake tags as small
// ids. Built once per journal and then carried from version to version: a commit replaces only the
// records it touches (unchanged records are the same shared objects), so the rows of the others
// are copied, not read again.

#include "model/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

enum TradeRowFlags : std::uint8_t {
    kTradeOpen = 1,          // no exit price
    kTradeHasPnl = 2,        // pnl present
    kTradeRuleBreaking = 4,  // isRuleBreaking
    kTradeFollowedPlan = 8,  // followedPlan
    kTradeNews = 16,         // isNewsTrade
};

struct TradeRow {
    const Trade* trade;     // the journal's record (valid while the journal is)
    std::int64_t openedMs;  // openedAt in milliseconds, kUnreadableMillis when unreadable
    std::int64_t resultMs;  // resultMillis(trade)
    double pnl;             // 0 when none
    double r;               // rMultiple, 0 when none
    double risk;            // plannedRisk
    double discipline;      // disciplineScore
    std::uint32_t account;  // name id of the owner: accountId, else the journal's first account
    std::uint32_t setup;    // name id of the setup text
    std::uint32_t tagsAt;   // the mistake tags' name ids: tagIds[tagsAt, tagsAt + tagCount)
    std::uint16_t tagCount;
    std::uint8_t flags;     // TradeRowFlags
};

// Texts (account ids, setups, tags) as small numbers; an id keeps its text for the index's life.
class NameIds
{
public:
    std::uint32_t id(std::string_view name);
    const std::string& name(std::uint32_t id) const { return names_[id]; }
    std::size_t size() const { return names_.size(); }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t> ids_;
};

struct TradeIndex {
    std::vector<TradeRow> rows;        // one per trade, journal.trades order
    std::vector<std::uint32_t> tagIds; // the rows' tag ranges (may hold ranges no row uses)
    NameIds names;
    std::string firstAccountId;        // what a trade without accountId belongs to
};

TradeIndex buildTradeIndex(const Journal& journal);

// The index of `after` from `previous`, the index of `before`: the same rows, ids resolved to the
// same texts, as buildTradeIndex(after). Records that both versions hold (the same shared object)
// keep their rows; only the others are read. A different first account or a change of most
// records builds afresh. The result's rows point into `after`'s records.
TradeIndex updateTradeIndex(const TradeIndex& previous, const Journal& before, const Journal& after);

// The row of `trade` as the index reads it (for tests and single-trade callers).
TradeRow tradeRowOf(const Trade& trade, NameIds& names, std::vector<std::uint32_t>& tagIds,
                    std::string_view firstAccountId);

} // namespace qm
