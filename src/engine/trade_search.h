#pragma once
// The Trade Log search: a trade matches when its symbol, instrument, setup, strategy, session,
// notes, emotional state and mistake tags, joined by spaces and lower-cased, contain the trimmed,
// lower-cased search text (a match may span two neighbouring fields).
//
// The index lower-cases that text once per trade list, one trade after another, so a keystroke
// scans one block of memory instead of rebuilding each trade's text, which keeps typing instant
// on 100,000 trades.

#include "model/records.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TradeSearchIndex
{
public:
    explicit TradeSearchIndex(std::span<const TradePtr> trades);
    // The index of `trades` made from the index of an earlier list: the records both lists hold
    // at their front and at their back keep their text, only the others are read (a commit
    // changes a trade or two).
    TradeSearchIndex(const TradeSearchIndex& previous, std::span<const TradePtr> trades);

    // The trades whose text contains the trimmed, lower-cased search text, in list order; all of
    // them for an empty one. Matches never span two trades.
    std::vector<TradePtr> search(std::string_view searchText) const;

private:
    std::vector<TradePtr> trades_;
    std::string text_;                // each trade's text followed by a NUL
    std::vector<std::uint32_t> ends_; // offset of each trade's NUL
};

// One search without keeping the index.
std::vector<TradePtr> searchTrades(std::span<const TradePtr> trades, std::string_view searchText);

} // namespace qm
