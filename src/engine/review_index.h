#pragma once
// What the Review page reads of each trade, gathered once from the journal so that the risk
// review, the trend, the drawdown curve and the account comparison run over a compact array
// instead of chasing every trade record and its texts again. A long journal's trades lie far
// apart in memory: gathering is where the time goes, everything after it is arithmetic. The
// index holds views into the journal's trades and serves both review scopes.

#include "model/records.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

struct ReviewTradeRow {
    std::int64_t resultMs; // resultMillis(trade)
    double pnl;
    double r;               // rMultiple, 0 when missing
    double discipline;      // disciplineScore
    std::uint32_t position; // in journal.trades
    // yyyymmdd of the result time when its text is the canonical yyyy-MM-ddTHH:mm:ss.sssZ; 0
    // otherwise. Read from the text, so it is the UTC day key in number form and orders as it does.
    std::uint32_t dayCode;
    std::int32_t owner; // account comparison row; -1 when no account carries the trade's id
    std::uint8_t flags;
};

// What the accounts' last trade times are taken from, one per trade of the journal (open ones and
// missing records included), so that an update after a few changed trades need not visit the
// others to learn them again.
struct ReviewTradeTime {
    const char* text;         // result time text; null for a missing record
    std::uint32_t size;
    std::int32_t owner;       // as in ReviewTradeRow
    std::int64_t canonicalMs; // the text's time when canonical, else kUnreadableMillis
};

enum ReviewRowFlags : std::uint8_t {
    kRowActiveScope = 1,  // belongs to the active account's scope
    kRowRuleBreaking = 2, // isRuleBreaking
};

struct ReviewIndex {
    std::vector<ReviewTradeRow> closed; // the closed trades, stored order
    // Positions in `closed` in ascending result time, equal times in stored order; unreadable
    // times first (the order of closedTimeOrder).
    std::vector<std::uint32_t> timeOrder;
    // Per account of the journal: the greatest result time text over all its trades, open ones
    // included; data() is null when it has none.
    std::vector<std::string_view> lastTradeAt;
    std::vector<ReviewTradeTime> times; // per trade, stored order
};

// Valid while the journal's trades are. The working arrays stay allocated on the calling thread
// for the next build (a few megabytes for a long journal).
ReviewIndex buildReviewIndex(const Journal& journal);

// The index of `after` from the index of `before`, its previous version: exactly what
// buildReviewIndex(after) gives. The journal is immutable and a change replaces only the records
// it touches, so the records both versions share by pointer keep their rows; only the others are
// read, and their rows are merged into the time order. Anything that may change every row (the
// account list, the active account) or many changed records make it build afresh. `previous`
// must be the index of `before` (built or updated); the result holds views into `after`'s trades
// only, so `before` and `previous` may go once it is made.
ReviewIndex updateReviewIndex(const ReviewIndex& previous, const Journal& before, const Journal& after);
// The same, made in the lists of `storage`, an index no longer needed (its contents are ignored):
// a screen that keeps its index from commit to commit alternates two of them, so that a long
// journal's lists are neither allocated nor faulted in afresh each time.
ReviewIndex updateReviewIndex(const ReviewIndex& previous, const Journal& before, const Journal& after,
                              ReviewIndex storage);

} // namespace qm
