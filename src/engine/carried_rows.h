#pragma once
// Rows kept per record of a trade list, in list order, carried from one version of the list to the
// next. A commit keeps most records as the same shared objects, in the same order: the rows of the
// records a commit left at both ends stay by position, those of the middle are found by address,
// and only the records the commit added or replaced are read.

#include "engine/shared_ends.h"
#include "model/records.h"

#include <cstddef>
#include <unordered_map>

namespace qm {

// Walks `after` and, for each record in turn, either calls keep(k) with the position k of its
// row among `previousCount` rows (which followed `before`'s records in order, some records having
// no row) or read(record) for a record that needs reading. rowTrade(k) is the record of row k.
// Returns false, having called nothing, when the change is too large to be worth it (more than a
// quarter of the list): the caller then reads the whole list afresh.
template <class RowTrade, class Keep, class Read>
bool carryRows(std::size_t previousCount, RowTrade rowTrade, TradeList before, TradeList after, Keep keep, Read read)
{
    const std::size_t nb = before.size();
    const std::size_t na = after.size();
    const SharedEnds ends = sharedEnds(before, after);
    const std::size_t head = ends.head;
    const std::size_t tail = ends.tail;
    if ((nb - head - tail) + (na - head - tail) > na / 4 + 64) {
        return false;
    }
    // The rows follow `before`'s records in order: walking both by address finds each record's
    // row without reading any record.
    std::size_t k = 0;
    const auto rowAt = [&](std::size_t i) -> std::ptrdiff_t {
        if (k < previousCount && before[i] && rowTrade(k) == before[i].get()) {
            return static_cast<std::ptrdiff_t>(k++);
        }
        return -1;
    };
    for (std::size_t i = 0; i < head; ++i) {
        if (const auto at = rowAt(i); at >= 0) {
            keep(static_cast<std::size_t>(at));
        }
    }
    std::unordered_map<const Trade*, std::size_t> middle;
    for (std::size_t i = head; i < nb - tail; ++i) {
        if (const auto at = rowAt(i); at >= 0) {
            middle.emplace(before[i].get(), static_cast<std::size_t>(at));
        }
    }
    for (std::size_t i = head; i < na - tail; ++i) {
        const TradePtr& p = after[i];
        if (!p) {
            continue;
        }
        if (const auto found = middle.find(p.get()); found != middle.end()) {
            keep(found->second);
        } else {
            read(p);
        }
    }
    for (; k < previousCount; ++k) {
        keep(k);
    }
    return true;
}

} // namespace qm
