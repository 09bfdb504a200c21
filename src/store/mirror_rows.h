#pragma once
// Which rows of the per-record mirror a commit has to write.
//
// The mirror holds one row per trade under an ordering key, so that the rows read in key order
// give the trades in journal order. A commit compares the new trade list with the rows already
// stored: a trade that is the same record (the same shared pointer) as a stored one keeps its
// row, provided the kept rows stay in order; every other trade gets a row, reusing the keys of
// rows that are no longer needed or taking new keys between its neighbours.

#include "model/records.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qm {

// What the mirror remembers of a stored row. Rows read back from the database after a start
// have no record yet; they are recognised by their content instead (length and hash).
struct MirrorRowState {
    TradePtr trade;
    std::int64_t key = 0;
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0; // only for rows without a record
};

struct MirrorRowPlan {
    bool rewriteAll = false;           // delete every row, then write all
    std::vector<std::int64_t> deletes; // keys to delete, before the writes
    std::vector<std::size_t> writes;   // indices of trades whose rows are written
    std::vector<std::int64_t> keys;    // the key of every trade, in journal order
    std::vector<std::ptrdiff_t> kept;  // the stored row each trade keeps, or -1
};

inline constexpr std::int64_t kMirrorKeyStep = std::int64_t{1} << 32;

std::uint64_t mirrorTextHash(std::string_view text);

// `textOf(i)` gives the compact JSON of trade i; it is asked only for trades that have to be
// recognised by content.
MirrorRowPlan planMirrorRows(const std::vector<MirrorRowState>& stored, const std::vector<TradePtr>& trades,
                             const std::function<std::string_view(std::size_t)>& textOf);

} // namespace qm
