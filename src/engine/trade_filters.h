#pragma once
// The Trade Log's filters: the fields, when they count as active, how they narrow a list, the
// quick filters and drill-downs that set them, and the named filters the trader keeps.

#include "model/enums.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::size_t kMaxSavedFilters = 12;
inline constexpr std::size_t kMaxFilterNameLength = 40; // characters

enum class RuleStatusFilter { Any, Violations, Clean };
enum class ResultFilter { All, Win, Loss };
enum class FitFilter { Any, NeedsReview };

// The words the filters are kept under: "any" | "violations" | "clean", "all" | "win" | "loss",
// "" | "needs_review".
std::string_view toString(RuleStatusFilter value);
std::string_view toString(ResultFilter value);
std::string_view toString(FitFilter value);
// None for any other text.
std::optional<RuleStatusFilter> parseRuleStatusFilter(std::string_view text);
std::optional<ResultFilter> parseResultFilter(std::string_view text);
std::optional<FitFilter> parseFitFilter(std::string_view text);

// The defaults leave the list as it is.
struct TradeLogFilters {
    std::string from;  // earliest UTC day key, inclusive
    std::string to;    // latest UTC day key, inclusive
    std::string setup; // exact setup label
    std::string tag;   // a mistake tag the trade carries
    RuleStatusFilter violations = RuleStatusFilter::Any;
    ResultFilter result = ResultFilter::All;
    std::string rule; // a rule name among the trade's violations
    FitFilter fit = FitFilter::Any;
    std::optional<InstrumentProfile> instrument;
    bool operator==(const TradeLogFilters&) const = default;
};

struct SavedFilter {
    std::string id; // "filter_" + UUID
    std::string name;
    TradeLogFilters filters;
    bool operator==(const SavedFilter&) const = default;
};

bool isFilterActive(const TradeLogFilters& filters);

// The searched trades narrowed by the day filter (a local day key) and the filters, in order.
std::vector<TradePtr> narrowTrades(std::span<const TradePtr> searched, const std::string& dayFilter,
                                   const TradeLogFilters& filters);
bool passesFilters(const Trade& trade, const TradeLogFilters& filters);

// A saved filter's name: at most 40 characters (not bytes), never ending inside a character.
std::string filterName(std::string_view text);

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
