#pragma once
// Result times read once per trade as milliseconds, the stable time order built from them, and
// the walk over a long journal. Shared by the statistics, the account status, the guard and the
// prop review so that a long journal is parsed, walked and sorted without copying trades.

#include "model/records.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// Unreadable times sort before every real one.
inline constexpr std::int64_t kUnreadableMillis = std::numeric_limits<std::int64_t>::min();

// Milliseconds since the epoch of a stored time: the usual yyyy-MM-ddTHH:mm:ss.sssZ is read
// directly, any other text as parseIso reads it.
std::optional<std::int64_t> isoMillis(std::string_view text);

// The trade's result time (closedAt, else openedAt) in milliseconds, kUnreadableMillis when
// unreadable.
std::int64_t resultMillis(const Trade& t);

struct TimedIndex {
    std::int64_t millis;
    std::uint32_t index;
};

// Ascending time; entries of equal time keep ascending index. Expects the entries to be built in
// ascending index order. Journals are kept newest first, so an already ordered or reversed list
// is recognised without sorting. `Entry` has `millis` and `index` members.
template <class Entry> void sortByTime(std::vector<Entry>& entries)
{
    const auto before = [](const Entry& a, const Entry& b) {
        return a.millis < b.millis || (a.millis == b.millis && a.index < b.index);
    };
    if (std::is_sorted(entries.begin(), entries.end(), before)) {
        return;
    }
    const auto newer = [](const Entry& a, const Entry& b) { return a.millis > b.millis; };
    if (!std::is_sorted(entries.begin(), entries.end(), newer)) {
        std::sort(entries.begin(), entries.end(), before);
        return;
    }
    std::reverse(entries.begin(), entries.end());
    // Reversing turned runs of equal times around; put each back in index order.
    for (auto run = entries.begin(); run != entries.end();) {
        const auto millis = run->millis;
        auto end = std::find_if(run, entries.end(), [&](const Entry& e) { return e.millis != millis; });
        std::reverse(run, end);
        run = end;
    }
}

// Walks the trades in order, fetching the fields the engine reads a few trades ahead: a long
// journal's trades lie far apart in memory, and waiting for each in turn would dominate the walk.
template <class Visit> void forEachTrade(std::span<const TradePtr> trades, Visit visit)
{
    constexpr std::size_t kRecordsAhead = 16;
    constexpr std::size_t kTextsAhead = 8; // their records have arrived by then
    const std::size_t n = trades.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kRecordsAhead < n && trades[i + kRecordsAhead]) {
            const Trade& t = *trades[i + kRecordsAhead];
            __builtin_prefetch(&t.accountId);
            __builtin_prefetch(&t.fees);
            __builtin_prefetch(&t.rMultiple);
            __builtin_prefetch(&t.openedAt);
            __builtin_prefetch(&t.closedAt);
            __builtin_prefetch(&t.disciplineScore);
        }
        if (i + kTextsAhead < n && trades[i + kTextsAhead]) {
            const Trade& t = *trades[i + kTextsAhead];
            __builtin_prefetch(t.openedAt.data());
            if (t.closedAt) {
                __builtin_prefetch(t.closedAt->data());
            }
            if (t.accountId) {
                __builtin_prefetch(t.accountId->data());
            }
        }
        if (trades[i]) {
            visit(trades[i]);
        }
    }
}

// A closed trade's time and P&L, gathered in one walk so that the time-ordered walk after the
// sort need not visit the trades again.
struct ClosedPnl {
    std::int64_t millis;
    std::uint32_t index;
    double pnl;
};

// Positions of the trades that have a P&L, in time order.
std::vector<std::uint32_t> closedTimeOrder(std::span<const TradePtr> trades);

} // namespace qm
