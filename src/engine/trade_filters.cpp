/*
 * Decides which trades of a list stay in view and builds the filter sets used for that.
 * narrowTrades keeps the trades that match the chosen day and pass passesFilters, where every
 * field that is set has to match. quickFilter and drillDown make ready filter sets, saveFilter
 * keeps named ones in a bounded list, and filterChoices gathers the setups, tags and rules the
 * trades offer to filter by. The helpers at the top decode UTF-8 and fold case, so that saved
 * names compare without regard to case.
 */
#include "engine/trade_filters.h"

#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "engine/text.h"
#include "engine/trading_time.h"
#include "model/enums.h"
#include "model/ids.h"

#include <algorithm>
#include <array>
#include <set>

namespace qm {

namespace {

// Decodes one UTF-8 sequence at `at`; a broken byte reads as itself.
char32_t decode(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // Plain ASCII, a stray continuation byte and a sequence cut off by the end of the text all
    // advance by one byte, so a loop over the text reaches its end.
    if (length <= 1 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return lead;
    }
    // The mask keeps the payload bits of the lead byte. For the bytes C3 A9, 0xC3 & 0x1F is 3, and
    // 3 << 6 | 0x29 gives 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return c;
}

// Writes the shortest UTF-8 form. A broken byte that decode read as itself comes out as a two-byte
// character, FF as C3 BF, so the result suits comparison and not storage.
void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool within(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

// Simple case folding for the Latin, Greek, Cyrillic and Armenian letters and the full-width
// Latin ones, which covers the names traders type; other characters compare as they are.
char32_t folded(char32_t c)
{
    // 0xD7 is the multiplication sign among the Latin capitals and 0x3A2 an unassigned gap among
    // the Greek ones, so neither is shifted.
    if (within(c, U'A', U'Z') || (within(c, 0xC0, 0xDE) && c != 0xD7) || within(c, 0x391, 0x3AB) ||
        within(c, 0x410, 0x42F) || within(c, 0xFF21, 0xFF3A)) {
        return c == 0x3A2 ? c : c + 0x20;
    }
    if (within(c, 0x400, 0x40F)) {
        return c + 0x50;
    }
    if (within(c, 0x531, 0x556)) {
        return c + 0x30;
    }
    const bool evenPairs = within(c, 0x100, 0x12F) || within(c, 0x132, 0x137) || within(c, 0x14A, 0x177) ||
                           within(c, 0x460, 0x481) || within(c, 0x48A, 0x4BF) || within(c, 0x4D0, 0x4FF) ||
                           within(c, 0x1E00, 0x1E95) || within(c, 0x1EA0, 0x1EFF);
    if (evenPairs) {
        return c % 2 == 0 ? c + 1 : c;
    }
    if (within(c, 0x139, 0x148) || within(c, 0x179, 0x17E)) {
        return c % 2 == 1 ? c + 1 : c;
    }
    // Letters that fit none of the ranges above. Final sigma 0x3C2 joins the ordinary sigma 0x3C3,
    // to which the capital also folds, so all three compare equal.
    switch (c) {
    case 0xB5:
        return 0x3BC;
    case 0x178:
        return 0xFF;
    case 0x17F:
        return U's';
    case 0x3C2:
        return 0x3C3;
    case 0x386:
        return 0x3AC;
    case 0x388:
    case 0x389:
    case 0x38A:
        return c + 37;
    case 0x38C:
        return 0x3CC;
    case 0x38E:
    case 0x38F:
        return c + 63;
    default:
        return c;
    }
}

std::string caseFolded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        append(out, folded(decode(text, at)));
    }
    return out;
}

// filterChoices offers this label, so it has to follow the same rule as the setup test in
// passesFilters: the trimmed setup, else the trimmed strategy. Otherwise a choice could match no
// trade.
std::string setupLabelWithoutFallback(const Trade& t)
{
    const std::string_view setup = trimmed(t.setup);
    return std::string(setup.empty() ? trimmed(t.strategy) : setup);
}

bool needsReview(const Trade& t)
{
    return setupFitOf(t) == SetupFitStatus::NeedsReview ||
           (t.setupFitWarnings && !t.setupFitWarnings->empty());
}

std::string twoDigits(unsigned n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

// parseRuleStatusFilter compares against these texts, so a changed spelling also changes what can
// be read back.
std::string_view toString(RuleStatusFilter value)
{
    switch (value) {
    case RuleStatusFilter::Violations:
        return "violations";
    case RuleStatusFilter::Clean:
        return "clean";
    case RuleStatusFilter::Any:
        break;
    }
    return "any";
}

std::string_view toString(ResultFilter value)
{
    switch (value) {
    case ResultFilter::Win:
        return "win";
    case ResultFilter::Loss:
        return "loss";
    case ResultFilter::All:
        break;
    }
    return "all";
}

std::string_view toString(FitFilter value)
{
    return value == FitFilter::NeedsReview ? toString(SetupFitStatus::NeedsReview) : std::string_view();
}

std::optional<RuleStatusFilter> parseRuleStatusFilter(std::string_view text)
{
    // Matching is exact, including case. A value missing from this list cannot be parsed even when
    // toString knows it.
    for (RuleStatusFilter v :
         {RuleStatusFilter::Any, RuleStatusFilter::Violations, RuleStatusFilter::Clean}) {
        if (text == toString(v)) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<ResultFilter> parseResultFilter(std::string_view text)
{
    for (ResultFilter v : {ResultFilter::All, ResultFilter::Win, ResultFilter::Loss}) {
        if (text == toString(v)) {
            return v;
        }
    }
    return std::nullopt;
}

std::optional<FitFilter> parseFitFilter(std::string_view text)
{
    for (FitFilter v : {FitFilter::Any, FitFilter::NeedsReview}) {
        if (text == toString(v)) {
            return v;
        }
    }
    return std::nullopt;
}

std::string filterName(std::string_view text)
{
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < kMaxFilterNameLength; ++count) {
        // Only the movement of `at` is wanted. Counting decoded characters rather than bytes keeps
        // the cut from splitting a multi-byte character.
        decode(text, at);
    }
    return std::string(text.substr(0, at));
}

// A new filter field has to be tested here as well as in passesFilters: when this returns false,
// narrowTrades skips passesFilters and saveFilter refuses the set.
bool isFilterActive(const TradeLogFilters& f)
{
    return !f.from.empty() || !f.to.empty() || !f.setup.empty() || !f.tag.empty() || !f.rule.empty() ||
           f.fit != FitFilter::Any || f.instrument || f.violations != RuleStatusFilter::Any ||
           f.result != ResultFilter::All;
}

bool passesFilters(const Trade& t, const TradeLogFilters& f)
{
    if (!f.from.empty() || !f.to.empty()) {
        const std::string_view day = utcDayKey(t);
        // Days compare as text, which is date order for zero-padded yyyy-MM-dd: 2024-03-09 comes
        // before 2024-03-10. Both bounds are inclusive.
        if ((!f.from.empty() && day < f.from) || (!f.to.empty() && day > f.to)) {
            return false;
        }
    }
    if (!f.setup.empty()) {
        const std::string_view setup = trimmed(t.setup);
        if ((setup.empty() ? trimmed(t.strategy) : setup) != f.setup) {
            return false;
        }
    }
    if (!f.tag.empty() &&
        std::find(t.mistakeTags.begin(), t.mistakeTags.end(), f.tag) == t.mistakeTags.end()) {
        return false;
    }
    if (f.violations == RuleStatusFilter::Violations && !isRuleBreaking(t)) {
        return false;
    }
    if (f.violations == RuleStatusFilter::Clean && isRuleBreaking(t)) {
        return false;
    }
    // Passed checks do not count, and a rule excluded from violations matches no trade even when
    // its check failed.
    if (!f.rule.empty() && std::none_of(t.ruleChecks.begin(), t.ruleChecks.end(), [&](const RuleCheck& c) {
            return !c.passed && c.ruleName == f.rule && !isExcludedFromViolations(c.ruleName);
        })) {
        return false;
    }
    if (f.fit == FitFilter::NeedsReview && !needsReview(t)) {
        return false;
    }
    if (f.instrument && t.instrumentProfile != *f.instrument) {
        return false;
    }
    // An absent P&L reads as 0, so such a trade is neither a win nor a loss, like one that broke
    // even.
    const double pnl = t.pnl.value_or(0);
    if ((f.result == ResultFilter::Win && !(pnl > 0)) || (f.result == ResultFilter::Loss && !(pnl < 0))) {
        return false;
    }
    return true;
}

std::vector<TradePtr> narrowTrades(std::span<const TradePtr> searched, const std::string& dayFilter,
                                   const TradeLogFilters& filters)
{
    const bool active = isFilterActive(filters);
    std::vector<TradePtr> result;
    if (dayFilter.empty() && !active) {
        return {searched.begin(), searched.end()};
    }
    for (const TradePtr& trade : searched) {
        // Pointers are followed without a test, so `searched` must hold no null entries.
        if (!dayFilter.empty() && localDayKey(*trade) != dayFilter) {
            continue;
        }
        if (active && !passesFilters(*trade, filters)) {
            continue;
        }
        result.push_back(trade);
    }
    return result;
}

std::optional<std::string> saveFilter(std::vector<SavedFilter>& saved, std::string_view name,
                                      const TradeLogFilters& filters)
{
    const std::string cut = filterName(trimmed(name));
    if (cut.empty() || !isFilterActive(filters)) {
        return std::nullopt;
    }
    const std::string folded = caseFolded(cut);
    // Saving BREAKOUT when Breakout exists replaces it: the old entry goes, and the new one joins
    // at the end with a new id.
    std::erase_if(saved, [&](const SavedFilter& s) { return caseFolded(s.name) == folded; });
    saved.push_back({newId("filter"), cut, filters});
    // New entries join at the end, so the excess is erased from the front; the end minus the limit
    // is the first entry kept.
    if (saved.size() > kMaxSavedFilters) {
        saved.erase(saved.begin(), saved.end() - static_cast<std::ptrdiff_t>(kMaxSavedFilters));
    }
    return cut;
}

TradeLogFilters quickFilter(QuickFilter which, Instant now)
{
    TradeLogFilters f;
    switch (which) {
    case QuickFilter::NeedsReview:
        f.fit = FitFilter::NeedsReview;
        break;
    case QuickFilter::RuleBreakingLosses:
        f.violations = RuleStatusFilter::Violations;
        f.result = ResultFilter::Loss;
        break;
    case QuickFilter::ThisMonth: {
        const std::string today = localDateKey(now);
        // For 2024-03-15 the first eight characters are 2024-03-, which gives 2024-03-01. The
        // upper bound is today, not the end of the month.
        f.from = today.substr(0, 8) + "01";
        f.to = today;
        break;
    }
    case QuickFilter::OptionsTrades:
        f.instrument = InstrumentProfile::Option;
        break;
    }
    return f;
}

DrillDown drillDown(std::string_view dimension, std::string_view label)
{
    DrillDown d;
    TradeLogFilters& f = d.filters;
    if (dimension == "setup") {
        f.setup = label;
    } else if (dimension == "instrument") {
        f.instrument = parseEnum<InstrumentProfile>(label);
    } else if (dimension == "mistakeTag") {
        f.tag = label;
    } else if (dimension == "ruleViolation") {
        // This label stands for the absence of a broken rule, so it selects clean trades instead
        // of naming a rule.
        if (label == "No violations") {
            f.violations = RuleStatusFilter::Clean;
        } else {
            f.violations = RuleStatusFilter::Violations;
            f.rule = label;
        }
    } else if (dimension == "month") {
        static constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // A month label has to read like "Mar 2024"; anything else returns with no filter set.
        const auto space = label.find(' ');
        if (space == std::string_view::npos) {
            return d;
        }
        const auto month = std::find(kMonths.begin(), kMonths.end(), label.substr(0, space));
        const std::string_view yearText = label.substr(space + 1);
        // std::stoi throws on text that does not start with a number, so the digits are checked
        // before it runs.
        if (month == kMonths.end() || yearText.size() != 4 ||
            !std::all_of(yearText.begin(), yearText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return d;
        }
        const int year = std::stoi(std::string(yearText));
        const unsigned m = static_cast<unsigned>(month - kMonths.begin()) + 1;
        // The calendar type accounts for leap years: Feb 2024 gives 2024-02-01 to 2024-02-29.
        const auto last = std::chrono::year_month_day_last(
            std::chrono::year(year), std::chrono::month_day_last(std::chrono::month(m)));
        const std::string prefix = std::string(yearText) + "-" + twoDigits(m) + "-";
        f.from = prefix + "01";
        f.to = prefix + twoDigits(static_cast<unsigned>(last.day()));
    } else {
        d.searchText = std::string(label);
    }
    return d;
}

FilterChoices filterChoices(std::span<const TradePtr> accountTrades)
{
    // The sets drop duplicates and yield the choices in byte order, so ASCII capitals come before
    // small letters.
    std::set<std::string> setups;
    std::set<std::string> tags;
    std::set<std::string> rules;
    for (const TradePtr& trade : accountTrades) {
        std::string label = setupLabelWithoutFallback(*trade);
        if (!label.empty()) {
            setups.insert(std::move(label));
        }
        for (const std::string& tag : trade->mistakeTags) {
            if (!tag.empty()) {
                tags.insert(tag);
            }
        }
        for (const RuleCheck* check : violations(*trade)) {
            rules.insert(check->ruleName);
        }
    }
    return {{setups.begin(), setups.end()}, {tags.begin(), tags.end()}, {rules.begin(), rules.end()}};
}

} // namespace qm
