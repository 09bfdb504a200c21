#pragma once
// How the Trade Log's filters and saved filters are kept in the interface preferences. The
// filters themselves (fields, narrowing, saving under a name) live in engine/trade_filters.h.

#include "engine/trade_filters.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct StoredTradeFilters {
    TradeLogFilters last;
    std::vector<SavedFilter> saved;
};

// Reads the stored value; anything unreadable falls back to the defaults field by field.
StoredTradeFilters parseStoredFilters(std::optional<std::string_view> json);
std::string storedFiltersJson(const StoredTradeFilters& stored);

} // namespace qm
