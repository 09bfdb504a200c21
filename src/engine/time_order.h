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
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Unreadable times sort before every real one.
inline constexpr std::int64_t kUnreadableMillis = std::numeric_limits<std::int64_t>::min();

// Milliseconds since the epoch of a time written exactly as yyyy-MM-ddTHH:mm:ss.sssZ; nothing
// for any other text. Every reader of times agrees on such a text, and such texts order as their
// times do.
std::optional<std::int64_t> canonicalMillis(std::string_view text);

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

// Ascending time; entries of equal time keep ascending index. `Entry` has `millis` and `index`
// members, the indices distinct. Journals are kept newest first and trades close soon after they
// open, so the entries usually arrive reversed with a few local disorders: that case costs a
// reversal and a short insertion pass; anything more disordered falls back to a full sort.
template <class Entry> void sortByTime(std::vector<Entry>& entries)
{
    const auto before = [](const Entry& a, const Entry& b) {
        return a.millis < b.millis || (a.millis == b.millis && a.index < b.index);
    };
    if (entries.size() < 2 || std::is_sorted(entries.begin(), entries.end(), before)) {
        return;
    }
    std::size_t descents = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        descents += entries[i].millis < entries[i - 1].millis ? 1 : 0;
    }
    if (descents > entries.size() / 2) {
        std::reverse(entries.begin(), entries.end());
    }
    // Insertion with a budget on the moves; past it the order is far from sorted.
    const std::size_t budget = 16 * entries.size();
    std::size_t moves = 0;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (!before(entries[i], entries[i - 1])) {
            continue;
        }
        Entry held = entries[i];
        std::size_t j = i;
        while (j > 0 && before(held, entries[j - 1]) && moves <= budget) {
            entries[j] = entries[j - 1];
            --j;
            ++moves;
        }
        entries[j] = held;
        if (moves > budget) {
            std::sort(entries.begin(), entries.end(), before);
            return;
        }
    }
}

// The indices of `keyed` in time order (see sortByTime).
inline std::vector<std::uint32_t> indicesByTime(std::vector<TimedIndex> keyed)
{
    sortByTime(keyed);
    std::vector<std::uint32_t> order;
    order.reserve(keyed.size());
    for (const TimedIndex& k : keyed) {
        order.push_back(k.index);
    }
    return order;
}

// The parts of a trade a walk reads, so that it fetches no more than it needs.
enum TradeFields : unsigned {
    kOwnerField = 1,   // accountId
    kTimeFields = 2,   // openedAt, closedAt
    kFigureFields = 4, // pnl, rMultiple, fees, disciplineScore
    kSessionField = 8,
};

// Asks for every cache line a member spans (an optional keeps its flag after the value).
template <class Member> inline void prefetchMember(const Member& m)
{
    const char* first = reinterpret_cast<const char*>(&m);
    __builtin_prefetch(first);
    __builtin_prefetch(first + sizeof(Member) - 1);
}

// Asks for both ends of a short text: a time's 24 characters often straddle two cache lines.
inline void prefetchText(const std::string& text)
{
    __builtin_prefetch(text.data());
    __builtin_prefetch(text.data() + text.size());
}

// Walks the trades in order, fetching the fields it reads a few trades ahead: a long journal's
// trades lie far apart in memory, and waiting for each in turn would dominate the walk.
template <unsigned Fields, class Visit> void forEachTrade(std::span<const TradePtr> trades, Visit visit)
{
    constexpr std::size_t kRecordsAhead = 16;
    constexpr std::size_t kTextsAhead = 8; // their records have arrived by then
    const std::size_t n = trades.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kRecordsAhead < n && trades[i + kRecordsAhead]) {
            const Trade& t = *trades[i + kRecordsAhead];
            if constexpr ((Fields & kOwnerField) != 0) {
                prefetchMember(t.accountId);
            }
            if constexpr ((Fields & kTimeFields) != 0) {
                prefetchMember(t.openedAt);
                prefetchMember(t.closedAt);
            }
            if constexpr ((Fields & kFigureFields) != 0) {
                prefetchMember(t.fees);
                prefetchMember(t.pnl);
                prefetchMember(t.rMultiple);
                prefetchMember(t.disciplineScore);
            }
            if constexpr ((Fields & kSessionField) != 0) {
                prefetchMember(t.session);
            }
        }
        if (i + kTextsAhead < n && trades[i + kTextsAhead]) {
            const Trade& t = *trades[i + kTextsAhead];
            if constexpr ((Fields & kOwnerField) != 0) {
                if (t.accountId) {
                    __builtin_prefetch(t.accountId->data());
                }
            }
            if constexpr ((Fields & kTimeFields) != 0) {
                prefetchText(t.openedAt);
                if (t.closedAt) {
                    prefetchText(*t.closedAt);
                }
            }
            if constexpr ((Fields & kSessionField) != 0) {
                __builtin_prefetch(t.session.data());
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
