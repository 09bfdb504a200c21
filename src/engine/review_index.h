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
};

// Valid while the journal's trades are. The working arrays stay allocated on the calling thread
// for the next build (a few megabytes for a long journal).
ReviewIndex buildReviewIndex(const Journal& journal);

} // namespace qm
