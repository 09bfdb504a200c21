#pragma once
// The text the Trade Log search looks through, lower-cased once per trade list: every trade's
// symbol, instrument, setup, strategy, session, notes, emotional state and mistake tags joined by
// spaces, one trade after another. A keystroke then scans one block of memory instead of
// rebuilding each trade's text, which keeps typing instant on 100,000 trades.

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

    // The trades whose text contains the trimmed, lower-cased search text, in list order; all of
    // them for an empty one. Matches never span two trades.
    std::vector<TradePtr> search(std::string_view searchText) const;

private:
    std::vector<TradePtr> trades_;
    std::string text_;                // each trade's text followed by a NUL
    std::vector<std::uint32_t> ends_; // offset of each trade's NUL
};

} // namespace qm
