#pragma once
// Which rows of the per-record mirror a commit has to write.
//
// The mirror holds one row per trade under an ordering key, so that the rows read in key order
// give the trades in journal order. A commit compares the new trade list with the rows already
// stored: a trade that is the same record (the same shared pointer) as a stored one keeps its
// row, provided the kept rows stay in order; every other trade gets a row, reusing the keys of
// rows that are no longer needed or taking new keys between its neighbours.
//
// Adding, editing or deleting a trade leaves long unchanged runs at both ends of the list; only
// the part between them is looked at and touched, so a commit costs little more than the rows it
// writes, however long the journal.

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
    bool rewriteAll = false; // delete every row, then write all (keys below cover every trade)
    // Trades [0, prefix) and the last `suffix` trades keep their stored rows where they are.
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    std::vector<std::int64_t> deletes; // keys to delete, before the writes
    std::vector<std::size_t> writes;   // indices of trades whose rows are written
    // For the trades between prefix and suffix: their keys, and the stored row each keeps (-1).
    std::vector<std::int64_t> keys;
    std::vector<std::ptrdiff_t> kept;

    std::int64_t keyOf(std::size_t trade) const { return keys[trade - prefix]; }
};

inline constexpr std::int64_t kMirrorKeyStep = std::int64_t{1} << 32;

std::uint64_t mirrorTextHash(std::string_view text);

// `textOf(i)` gives the compact JSON of trade i, valid until its next call; it is asked only for
// trades that have to be recognised by content.
MirrorRowPlan planMirrorRows(const std::vector<MirrorRowState>& stored, const std::vector<TradePtr>& trades,
                             const std::function<std::string_view(std::size_t)>& textOf);

// Brings the remembered rows in line with a plan that was carried out. `bytesOf(i)` gives the
// length of trade i's compact JSON (asked only for written rows).
void applyMirrorRowPlan(std::vector<MirrorRowState>& stored, const MirrorRowPlan& plan,
                        const std::vector<TradePtr>& trades,
                        const std::function<std::uint64_t(std::size_t)>& bytesOf);

} // namespace qm
