#pragma once
// How much two versions of a record list share at their two ends. A commit keeps a long common
// head and tail (one record replaced, one added at the front), and an unchanged record is the same
// shared pointer in both versions, so comparing addresses finds them.

#include "model/records.h"

#include <cstddef>
#include <span>

namespace qm {

struct SharedEnds {
    std::size_t head = 0; // records equal at the same positions from the front
    std::size_t tail = 0; // records equal from the back, not overlapping the head
};

inline SharedEnds sharedEnds(std::span<const TradePtr> before, std::span<const TradePtr> after)
{
    const std::size_t nb = before.size();
    const std::size_t na = after.size();
    SharedEnds ends;
    while (ends.head < nb && ends.head < na && before[ends.head] == after[ends.head]) {
        ++ends.head;
    }
    while (ends.tail < nb - ends.head && ends.tail < na - ends.head &&
           before[nb - 1 - ends.tail] == after[na - 1 - ends.tail]) {
        ++ends.tail;
    }
    return ends;
}

} // namespace qm
