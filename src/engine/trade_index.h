#pragma once
// What the figures read of each trade, in one compact row per trade: times as milliseconds, the
// owning account, P&L, R, planned risk, discipline, flags, and the setup and mistake tags as small
// ids. Built once per journal and then carried from version to version: a commit replaces only the
// records it touches (unchanged records are the same shared objects), so the rows of the others
// are copied, not read again.

#include "model/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

enum TradeRowFlags : std::uint16_t {
    kTradeOpen = 1,          // no exit price
    kTradeHasPnl = 2,        // pnl present
    kTradeRuleBreaking = 4,  // isRuleBreaking
    kTradeFollowedPlan = 8,  // followedPlan
    kTradeNews = 16,         // isNewsTrade
    kTradeHasCloseTime = 32, // closedAt present and not empty
    kTradeFiniteR = 64,      // rMultiple present and finite
    kTradeNotesBlank = 128,  // notes empty once trimmed
    kTradeInlineImage = 256, // a screenshot kept inline (a data: URL) and not yet as a file
};

// One failed rule check that counts as a violation: the rule name's id, shifted left by one, and
// 1 when the check is critical.
inline std::uint32_t violationName(std::uint32_t code)
{
    return code >> 1;
}
inline bool violationCritical(std::uint32_t code)
{
    return (code & 1) != 0;
}

struct TradeRow {
    const Trade* trade;     // the journal's record (valid while the journal is)
    std::int64_t openedMs;  // openedAt in milliseconds, kUnreadableMillis when unreadable
    std::int64_t resultMs;  // resultMillis(trade)
    double pnl;             // 0 when none
    double r;               // rMultiple, 0 when none
    double risk;            // plannedRisk
    double discipline;      // disciplineScore
    double plannedRR;       // plannedRR
    double fees;            // fees, 0 when none
    std::uint32_t at;       // the record's position in journal.trades
    std::uint32_t account;  // name id of the owner: accountId, else the journal's first account
    std::uint32_t setup;    // name id of the setup text
    std::uint32_t tagsAt;   // the mistake tags' name ids: tagIds[tagsAt, tagsAt + tagCount)
    std::uint32_t violationsAt; // violations[violationsAt, violationsAt + violationCount), in check order
    std::uint16_t tagCount;
    std::uint16_t violationCount;
    std::uint16_t flags;    // TradeRowFlags
};

// A row with a P&L as the walks in time order read it (the equity curve, the closed trades in
// order): the figures they use beside the key, so that such a walk reads one array front to back
// instead of jumping about the rows.
struct ClosedRow {
    std::int64_t resultMs; // the row's resultMs
    std::uint32_t row;     // its position in rows
    std::uint32_t account; // the row's account
    const Trade* trade;
    double pnl;
    double r;
    double discipline;
};

// The order of closedByTime: ascending result time, equal times in journal order.
inline bool closedBefore(const ClosedRow& a, const ClosedRow& b)
{
    return a.resultMs < b.resultMs || (a.resultMs == b.resultMs && a.row < b.row);
}

// Texts (account ids, setups, tags) as small numbers; an id keeps its text for the index's life.
class NameIds
{
public:
    std::uint32_t id(std::string_view name);
    // The id of a text already named; none otherwise.
    std::optional<std::uint32_t> find(std::string_view name) const
    {
        const auto found = ids_.find(name);
        return found == ids_.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    }
    const std::string& name(std::uint32_t id) const { return names_[id]; }
    std::size_t size() const { return names_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
};

struct TradeIndex {
    std::vector<TradeRow> rows;        // one per trade, journal.trades order
    std::vector<ClosedRow> closedByTime; // the rows with a P&L, in closedBefore order
    std::vector<std::uint32_t> tagIds; // the rows' tag ranges (may hold ranges no row uses)
    std::vector<std::uint32_t> violations; // the rows' violation ranges (likewise)
    NameIds names;
    std::string firstAccountId;        // what a trade without accountId belongs to
    // Totals over the rows, kept with them so that no commit has to walk every row to know them.
    std::size_t tagsInUse = 0;       // the rows' tagCount summed
    std::size_t violationsInUse = 0; // the rows' violationCount summed
    std::size_t inlineImages = 0;    // rows with kTradeInlineImage
};

TradeIndex buildTradeIndex(const Journal& journal);

// The index of `after` from `previous`, the index of `before`: the same rows, ids resolved to the
// same texts, as buildTradeIndex(after). Records that both versions hold (the same shared object)
// keep their rows; only the others are read. A different first account or a change of most
// records builds afresh. The result's rows point into `after`'s records.
TradeIndex updateTradeIndex(const TradeIndex& previous, const Journal& before, const Journal& after);

// The row of `trade` as the index reads it (for tests and single-trade callers).
TradeRow tradeRowOf(const Trade& trade, TradeIndex& index);

// The index of `after` made from `index`, the index of `before`, in place where the change allows
// (the same number of records, replaced where they stood); else as updateTradeIndex.
void carryTradeIndex(TradeIndex& index, const Journal& before, const Journal& after);

} // namespace qm
