#pragma once
// Result times read once per trade as milliseconds, and the stable time order built from them.
// Shared by the statistics, the account status and the prop review so that a long journal is
// parsed and sorted without copying trades.

#include "model/records.h"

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
// is recognised without sorting.
void sortByTime(std::vector<TimedIndex>& entries);

// Positions of the trades that have a P&L, in time order.
std::vector<std::uint32_t> closedTimeOrder(std::span<const TradePtr> trades);

} // namespace qm
