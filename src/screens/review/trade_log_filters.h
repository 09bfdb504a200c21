#pragma once
// The Trade Log's filters: the fields, when they count as active, how they narrow a list, the
// saved filters and how both are kept in the interface preferences. Pure functions, so the
// narrowing can be timed and tested without a window.

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::string_view kTradeFiltersKey = "quellmark_trades_filters_v1";
inline constexpr std::size_t kMaxSavedFilters = 12;
inline constexpr int kMaxFilterNameLength = 40;

// Every field is text; the defaults leave the list as it is.
struct TradeLogFilters {
    std::string from;               // earliest UTC day key, inclusive
    std::string to;                 // latest UTC day key, inclusive
    std::string setup;              // exact setup label
    std::string tag;                // a mistake tag the trade carries
    std::string violations = "any"; // any | violations | clean
    std::string result = "all";     // all | win | loss
    std::string rule;               // a rule name among the trade's violations
    std::string fit;                // empty | needs_review
    std::string instrument;         // an instrument profile
    bool operator==(const TradeLogFilters&) const = default;
};

struct SavedFilter {
    std::string id; // "filter_" + UUID
    std::string name;
    TradeLogFilters filters;
    bool operator==(const SavedFilter&) const = default;
};

struct StoredTradeFilters {
    TradeLogFilters last;
    std::vector<SavedFilter> saved;
};

bool isFilterActive(const TradeLogFilters& filters);

// Reads the stored value; anything unreadable falls back to the defaults field by field.
StoredTradeFilters parseStoredFilters(std::optional<std::string_view> json);
std::string storedFiltersJson(const StoredTradeFilters& stored);

// The searched trades narrowed by the day filter (a local day key) and the filters, in order.
std::vector<TradePtr> narrowTrades(std::span<const TradePtr> searched, const std::string& dayFilter,
                                   const TradeLogFilters& filters);
bool passesFilters(const Trade& trade, const TradeLogFilters& filters);

// Saves the filters under the name (trimmed, cut to 40 characters): the same name in any letter
// case is replaced, the new one goes last and only the last 12 stay. Nothing when the name is
// blank or no filter is active; the saved name otherwise.
std::optional<std::string> saveFilter(std::vector<SavedFilter>& saved, std::string_view name,
                                      const TradeLogFilters& filters);

// The quick filters and drill-downs, each starting from the defaults.
enum class QuickFilter { NeedsReview, RuleBreakingLosses, ThisMonth, OptionsTrades };
TradeLogFilters quickFilter(QuickFilter which, Instant now);
// The filters and (for symbol, session and emotion) the search text of a drill-down.
struct DrillDown {
    TradeLogFilters filters;
    std::optional<std::string> searchText;
};
DrillDown drillDown(std::string_view dimension, std::string_view label);

// The choices of the filter panel, from the account trades, sorted by character code.
struct FilterChoices {
    std::vector<std::string> setups;
    std::vector<std::string> tags;
    std::vector<std::string> rules;
};
FilterChoices filterChoices(std::span<const TradePtr> accountTrades);

} // namespace qm
