/*
 * Splits closed trades into groups by one dimension, such as setup or weekday, and works out win
 * rate, P&L and similar figures for each group, and likewise for each playbook. Trades first
 * become ClosedTradeFacts; BreakdownKeys then gives each trade one or more label ids, and
 * breakdownGroupsOf adds the trade's facts to the running figures of those ids. Keys come from the
 * facts where these hold the dimension and from the trade records otherwise, and both ways must
 * give the same texts. updateBreakdownKeys reuses the keys of carried trades and falls back to a
 * full build. Facts and keys are paired by position, so they must cover the same trades in the
 * same order.
 */
#include "engine/breakdowns.h"

#include "engine/carried_rows.h"
#include "engine/closed_trade_facts.h"
#include "engine/local_day_reader.h"
#include "engine/time_order.h"

#include "engine/rule_checks.h"
#include "engine/text.h"
#include "engine/trading_time.h"
#include "model/time.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace qm {
namespace {

// Indexed by month number minus one, so month 3 reads index 2, "Mar".
constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Starts at Sunday because std::chrono's c_encoding counts Sunday as 0 and Saturday as 6.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

struct DimensionInfo {
    BreakdownDimension dimension;
    const char* key;
    const char* label;
};

// The entries must stand in the order of the enum's values, because info() uses the value as an
// index. The same order is what breakdownDimensions() hands out.
constexpr std::array<DimensionInfo, 11> kDimensions = {{
    {BreakdownDimension::Setup, "setup", "Setup"},
    {BreakdownDimension::Symbol, "symbol", "Symbol"},
    {BreakdownDimension::Instrument, "instrument", "Instrument"},
    {BreakdownDimension::Session, "session", "Session"},
    {BreakdownDimension::MistakeTag, "mistakeTag", "Mistake Tag"},
    {BreakdownDimension::RuleViolation, "ruleViolation", "Rule Violation"},
    {BreakdownDimension::Timeframe, "timeframe", "Timeframe"},
    {BreakdownDimension::Direction, "direction", "Direction"},
    {BreakdownDimension::Emotion, "emotion", "Emotion"},
    {BreakdownDimension::DayOfWeek, "dayOfWeek", "Day of Week"},
    {BreakdownDimension::Month, "month", "Month"},
}};

const DimensionInfo& info(BreakdownDimension d)
{
    return kDimensions[static_cast<std::size_t>(d)];
}

// Makes an owned string, for groupKeys, whose results outlive the call. Only an empty value takes
// the fallback; a value of blanks does so only if the caller trims it first.
std::string orFallback(std::string_view value, const char* fallback)
{
    return value.empty() ? std::string(fallback) : std::string(value);
}

// Weekday and month of the result time on the computer's clock; a time that does not read as
// one stands in its own group.
std::string localCalendarKey(const Trade& t, BreakdownDimension d)
{
    const auto at = resultTime(t);
    if (!at) {
        return "Unknown date";
    }
    const WallClock w = localWallClock(*at);
    if (d == BreakdownDimension::DayOfWeek) {
        // The weekday follows from the local calendar date alone. sys_days serves only as a day
        // count here, so no second zone shift takes place.
        const std::chrono::year_month_day ymd{std::chrono::year{w.year}, std::chrono::month{w.month},
                                              std::chrono::day{w.day}};
        return kWeekdays[std::chrono::weekday{std::chrono::sys_days{ymd}}.c_encoding()];
    }
    return std::string(kShortMonths[w.month - 1]) + " " + std::to_string(w.year);
}

// Folds the ASCII letters only; other bytes, such as those of UTF-8 text, pass through unchanged
// and do not depend on the process locale.
char foldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Close to a locale's collation for the labels this table shows: letters compare without case
// first, and only equal texts are ordered by case, lower case first.
int compareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = foldCase(a[i]);
        const char y = foldCase(b[i]);
        if (x != y) {
            // Compared as unsigned bytes, so that bytes above 127 come after the ASCII characters
            // even where char is signed.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
    }
    // Length is settled before case: "AB" comes before "abc" because it is shorter, and the case
    // pass below is reached only by texts of equal length that fold to the same letters. There
    // "ab" comes before "Ab".
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return a[i] > b[i] ? -1 : 1; // 'a' (97) before 'A' (65)
        }
    }
    return 0;
}

// The sort value of the columns that compare as plain numbers. The label and the profit factor
// have comparisons of their own in sortBreakdown and never get here from it; the 0 only completes
// the function.
double numericValue(const GroupStats& g, BreakdownColumn c)
{
    switch (c) {
    case BreakdownColumn::Trades:
        return g.trades;
    case BreakdownColumn::WinRate:
        return g.winRate;
    case BreakdownColumn::Pnl:
        return g.pnl;
    case BreakdownColumn::AvgR:
        return g.avgR;
    case BreakdownColumn::Expectancy:
        return g.expectancy;
    case BreakdownColumn::LargestWin:
        return g.largestWin;
    case BreakdownColumn::LargestLoss:
        return g.largestLoss;
    case BreakdownColumn::Discipline:
        return g.discipline;
    case BreakdownColumn::Label:
    case BreakdownColumn::ProfitFactor:
        break;
    }
    return 0;
}

} // namespace

const std::vector<BreakdownDimension>& breakdownDimensions()
{
    // Built once, on the first call, and kept for the life of the program, so callers may hold on
    // to the returned reference.
    static const std::vector<BreakdownDimension> all = [] {
        std::vector<BreakdownDimension> v;
        for (const auto& d : kDimensions) {
            v.push_back(d.dimension);
        }
        return v;
    }();
    return all;
}

// Matches the exact key, case included, and gives none for an unknown one. The display label is
// not accepted: "mistakeTag" is found, "Mistake Tag" is not.
std::optional<BreakdownDimension> parseBreakdownDimension(std::string_view key)
{
    for (const auto& d : kDimensions) {
        if (key == d.key) {
            return d.dimension;
        }
    }
    return std::nullopt;
}

std::string_view dimensionKey(BreakdownDimension d)
{
    return info(d).key;
}
std::string_view dimensionLabel(BreakdownDimension d)
{
    return info(d).label;
}

namespace {

// Calls `visit` with a view of each group key of the trade, in the order groupKeys lists them; the
// view lasts for the call. `scratch` holds keys that are made rather than read from the trade.
template <class Visit>
void forEachGroupKey(const Trade& t, BreakdownDimension d, std::string& scratch, LocalDayReader& days,
                     Visit visit)
{
    const auto orElse = [](std::string_view value, std::string_view fallback) {
        return value.empty() ? fallback : value;
    };
    switch (d) {
    case BreakdownDimension::Setup: {
        // The setup wins over the strategy; the strategy stands in only when the setup is empty
        // after trimming. The views point into the trade, so no string is made.
        std::string_view label = trimmed(t.setup);
        if (label.empty()) {
            label = trimmed(t.strategy);
        }
        visit(orElse(label, "Unlabeled"));
        return;
    }
    case BreakdownDimension::Symbol:
        visit(orElse(t.symbol, "Unlabeled"));
        return;
    case BreakdownDimension::Instrument:
        visit(orElse(toString(t.instrumentProfile), "Unlabeled"));
        return;
    case BreakdownDimension::Session:
        visit(orElse(t.session, "No session"));
        return;
    case BreakdownDimension::MistakeTag:
        // A trade without tags still gets one key, so it shows up in the table. A trade with two
        // tags is visited twice and counts in both groups, which is why the groups' totals can add
        // up to more than the account's.
        if (t.mistakeTags.empty()) {
            visit("No mistake tags");
        }
        for (const std::string& tag : t.mistakeTags) {
            visit(tag);
        }
        return;
    case BreakdownDimension::RuleViolation: {
        bool any = false;
        for (const auto& check : t.ruleChecks) {
            // Failed checks of this one rule are left out of the grouping. A trade that failed
            // nothing else therefore lands under "No violations".
            if (!check.passed && check.ruleName != "Max Consecutive Losses") {
                any = true;
                visit(check.ruleName);
            }
        }
        if (!any) {
            visit("No violations");
        }
        return;
    }
    case BreakdownDimension::Timeframe:
        visit(orElse(trimmed(t.timeframe), "Not set"));
        return;
    case BreakdownDimension::Direction:
        visit(toString(t.direction));
        return;
    case BreakdownDimension::Emotion:
        visit(orElse(trimmed(t.emotionalState), "Not recorded"));
        return;
    case BreakdownDimension::DayOfWeek:
    case BreakdownDimension::Month: {
        // As localCalendarKey, from the local day read without a zone lookup per trade.
        const auto day = days.resultDay(t);
        if (!day) {
            visit("Unknown date");
            return;
        }
        const std::chrono::sys_days date{std::chrono::days{*day}};
        if (d == BreakdownDimension::DayOfWeek) {
            visit(kWeekdays[std::chrono::weekday{date}.c_encoding()]);
            return;
        }
        const std::chrono::year_month_day ymd{date};
        // The text is built in the caller's string so that its storage is reused from trade to
        // trade. The next made key overwrites it, so the visitor must copy what it wants to keep.
        scratch = kShortMonths[static_cast<unsigned>(ymd.month()) - 1];
        scratch += ' ';
        scratch += std::to_string(static_cast<int>(ymd.year()));
        visit(scratch);
        return;
    }
    }
    // Reached only by a value outside the enum's named dimensions, as each case above returns.
    visit("Unlabeled");
}

} // namespace

// The owning counterpart of forEachGroupKey. The fallback texts here, in forEachGroupKey and in
// keysFromFacts have to stay equal, or one trade would stand under different groups depending on
// the path taken; canDrillDown compares against some of them too.
std::vector<std::string> groupKeys(const Trade& t, BreakdownDimension d)
{
    switch (d) {
    case BreakdownDimension::Setup:
        return {setupLabel(t)};
    case BreakdownDimension::Symbol:
        return {orFallback(t.symbol, "Unlabeled")};
    case BreakdownDimension::Instrument:
        return {orFallback(toString(t.instrumentProfile), "Unlabeled")};
    case BreakdownDimension::Session:
        return {orFallback(t.session, "No session")};
    case BreakdownDimension::MistakeTag:
        if (t.mistakeTags.empty()) {
            return {"No mistake tags"};
        }
        return t.mistakeTags;
    case BreakdownDimension::RuleViolation: {
        std::vector<std::string> rules;
        for (const auto& check : t.ruleChecks) {
            if (!check.passed && check.ruleName != "Max Consecutive Losses") {
                rules.push_back(check.ruleName);
            }
        }
        if (rules.empty()) {
            rules.emplace_back("No violations");
        }
        return rules;
    }
    case BreakdownDimension::Timeframe:
        return {orFallback(trimmed(t.timeframe), "Not set")};
    case BreakdownDimension::Direction:
        return {std::string(toString(t.direction))};
    case BreakdownDimension::Emotion:
        return {orFallback(trimmed(t.emotionalState), "Not recorded")};
    case BreakdownDimension::DayOfWeek:
    case BreakdownDimension::Month:
        return {localCalendarKey(t, d)};
    }
    return {"Unlabeled"};
}

// Decides by dimension and, for four of them, by the label text. The fallback groups "Unlabeled"
// and "No mistake tags" cannot be opened, while "No session", "No violations" and "Not recorded"
// can. Rewording a fallback in the key functions without changing it here would make its row open.
bool canDrillDown(BreakdownDimension d, std::string_view label)
{
    switch (d) {
    case BreakdownDimension::Setup:
    case BreakdownDimension::Symbol:
    case BreakdownDimension::Instrument:
        return label != "Unlabeled";
    case BreakdownDimension::MistakeTag:
        return label != "No mistake tags";
    case BreakdownDimension::Session:
    case BreakdownDimension::RuleViolation:
    case BreakdownDimension::Emotion:
    case BreakdownDimension::Month:
        return true;
    case BreakdownDimension::Timeframe:
    case BreakdownDimension::Direction:
    case BreakdownDimension::DayOfWeek:
        return false;
    }
    return false;
}

// A click on the sorted column flips its direction; a click on another column starts it
// descending, so the largest figures come first. For the label column that means Z before A on the
// first click.
BreakdownSort nextSort(BreakdownSort current, BreakdownColumn clicked)
{
    if (clicked == current.column) {
        return {clicked, !current.descending};
    }
    return {clicked, true};
}

std::string columnTitle(BreakdownColumn column, BreakdownDimension d, BreakdownSort sort)
{
    std::string title;
    switch (column) {
    case BreakdownColumn::Label:
        title = dimensionLabel(d);
        break;
    case BreakdownColumn::Trades:
        title = "Trades";
        break;
    case BreakdownColumn::WinRate:
        title = "Win %";
        break;
    case BreakdownColumn::Pnl:
        title = "Total P&L";
        break;
    case BreakdownColumn::AvgR:
        title = "Avg R";
        break;
    case BreakdownColumn::Expectancy:
        title = "Expectancy";
        break;
    case BreakdownColumn::ProfitFactor:
        title = "PF";
        break;
    case BreakdownColumn::LargestWin:
        title = "Largest Win";
        break;
    case BreakdownColumn::LargestLoss:
        title = "Largest Loss";
        break;
    case BreakdownColumn::Discipline:
        title = "Discipline";
        break;
    }
    // Only the sorted column carries an arrow, down for descending and up for ascending.
    if (column == sort.column) {
        title += sort.descending ? " ↓" : " ↑";
    }
    return title;
}

void sortBreakdown(std::vector<GroupStats>& rows, BreakdownSort sort)
{
    // Descending swaps the comparison instead of negating it. Negating "less" would report equal
    // rows as before each other, which breaks the strict ordering std::stable_sort requires.
    const auto before = [sort](const GroupStats& a, const GroupStats& b) {
        switch (sort.column) {
        case BreakdownColumn::Label: {
            const int c = compareText(a.label, b.label);
            return sort.descending ? c > 0 : c < 0;
        }
        case BreakdownColumn::ProfitFactor:
            return sort.descending ? groupProfitFactorLess(b.profitFactor, a.profitFactor)
                                   : groupProfitFactorLess(a.profitFactor, b.profitFactor);
        default: {
            const double x = numericValue(a, sort.column);
            const double y = numericValue(b, sort.column);
            return sort.descending ? x > y : x < y;
        }
        }
    };
    // Stable, so rows with equal values keep the order they came in; from breakdownGroups that is
    // the order in which the groups were first met.
    std::stable_sort(rows.begin(), rows.end(), before);
}

std::vector<GroupStats> performanceBreakdown(TradeList closed, BreakdownDimension d, BreakdownSort sort)
{
    std::vector<GroupStats> rows = breakdownGroups(closed, d);
    sortBreakdown(rows, sort);
    return rows;
}

namespace {

// The running figures of a group of trades: the additions of TradeSetStatsPass, in the same order,
// from the facts' numbers instead of the records.
struct RunningFigures {
    int trades = 0;
    int winners = 0;
    int losers = 0;
    double netPnl = 0;
    double totalR = 0;
    double disciplineSum = 0;
    double grossProfit = 0;
    // Kept as a positive amount, whereas largestLoss keeps its sign: losses of 30 and 20 give a
    // grossLoss of 50 and a largestLoss of -30.
    double grossLoss = 0;
    double largestWin = 0;
    double largestLoss = 0;

    void add(const ClosedTradeFacts& f)
    {
        const double pnl = f.pnl;
        ++trades;
        netPnl += pnl;
        totalR += f.r;
        disciplineSum += f.discipline;
        // A trade with a result of exactly 0 counts in the number of trades, R and discipline, but
        // is neither a winner nor a loser.
        if (pnl > 0) {
            ++winners;
            grossProfit += pnl;
            largestWin = winners == 1 ? pnl : std::max(largestWin, pnl);
        } else if (pnl < 0) {
            ++losers;
            grossLoss -= pnl;
            largestLoss = losers == 1 ? pnl : std::min(largestLoss, pnl);
        }
    }

    // As TradeSetStatsPass::finish.
    TradeSetStats finish(ProfitFactorForm form) const
    {
        TradeSetStats s;
        s.trades = trades;
        s.netPnl = netPnl;
        s.totalR = totalR;
        s.grossProfit = grossProfit;
        s.grossLoss = grossLoss;
        s.largestWin = largestWin;
        s.largestLoss = largestLoss;
        s.profitFactorForm = form;
        const auto n = static_cast<double>(trades);
        const auto w = static_cast<double>(winners);
        const auto l = static_cast<double>(losers);
        // Without trades the averages are not computed, which avoids a division by zero; those
        // members keep the values TradeSetStats starts with.
        if (trades > 0) {
            s.winRate = 100 * w / n;
            s.avgR = s.totalR / n;
            s.avgDiscipline = disciplineSum / n;
        }
        s.avgWin = w > 0 ? s.grossProfit / w : 0;
        s.avgLoss = l > 0 ? s.grossLoss / l : 0;
        if (trades > 0) {
            // The win rate is a percentage, so it is brought back to a share first, and avgLoss is
            // positive, hence the subtraction. Results of 100, 50, -30 and -20 give a win rate of
            // 50, an avgWin of 75 and an avgLoss of 25: 0.5 * 75 - 0.5 * 25 = 25.
            s.expectancy = (s.winRate / 100) * s.avgWin - (1 - s.winRate / 100) * s.avgLoss;
        }
        s.profitFactor = profitFactor(s.grossProfit, s.grossLoss, form);
        return s;
    }
};

// Gives the id of a label, adding the label when it is new. Ids are positions in `labels`, handed
// out from 0 without gaps, so the list and the map must grow together; breakdownGroupsOf uses the
// ids as indexes.
std::uint32_t labelId(BreakdownKeys& keys, std::string_view label)
{
    if (const auto found = keys.ids.find(label); found != keys.ids.end()) {
        return found->second;
    }
    // Taken before the label is appended, so it is the position the label is about to get.
    const auto id = static_cast<std::uint32_t>(keys.labels.size());
    keys.labels.emplace_back(label);
    keys.ids.emplace(std::string(label), id);
    return id;
}

// Appends the keys of one closed trade. The setup dimension is read from the facts alone.
void appendKeys(BreakdownKeys& keys, const ClosedTradeFacts* facts, const Trade& t, std::string& scratch,
                LocalDayReader& days)
{
    if (facts && keys.dimension == BreakdownDimension::Setup) {
        keys.keys.push_back(labelId(keys, facts->playbookSetup.empty() ? std::string_view("Unlabeled")
                                                                       : facts->playbookSetup));
    } else {
        // The visitor turns each view into an id at once, and labelId stores its own copy of a new
        // text, so nothing keeps a view into `scratch`.
        forEachGroupKey(t, keys.dimension, scratch, days,
                        [&](std::string_view key) { keys.keys.push_back(labelId(keys, key)); });
    }
    // Only the address is kept, so the trade records must outlive the keys.
    keys.trades.push_back(&t);
    // Written after the trade's keys, this marks where they end and the next trade's begin. With
    // the leading 0, trades having one and two keys give keysAt {0, 1, 3}: trade i owns the keys
    // from keysAt[i] up to, not including, keysAt[i + 1].
    keys.keysAt.push_back(static_cast<std::uint32_t>(keys.keys.size()));
}

// Asks for the record member a dimension reads.
void prefetchKeyField(const Trade& t, BreakdownDimension d)
{
    switch (d) {
    case BreakdownDimension::Setup:
        prefetchMember(t.setup);
        prefetchMember(t.strategy);
        return;
    case BreakdownDimension::Symbol:
        prefetchMember(t.symbol);
        return;
    case BreakdownDimension::Instrument:
        prefetchMember(t.instrumentProfile);
        return;
    case BreakdownDimension::Session:
        prefetchMember(t.session);
        return;
    case BreakdownDimension::MistakeTag:
        prefetchMember(t.mistakeTags);
        return;
    case BreakdownDimension::RuleViolation:
        prefetchMember(t.ruleChecks);
        return;
    case BreakdownDimension::Timeframe:
        prefetchMember(t.timeframe);
        return;
    case BreakdownDimension::Direction:
        prefetchMember(t.direction);
        return;
    case BreakdownDimension::Emotion:
        prefetchMember(t.emotionalState);
        return;
    case BreakdownDimension::DayOfWeek:
    case BreakdownDimension::Month:
        prefetchMember(t.openedAt);
        prefetchMember(t.closedAt);
        return;
    }
}

} // namespace

namespace {

// The keys of the dimensions the facts hold (setup, session, mistake tags, weekday, month) taken
// from them alone, the same keys as forEachGroupKey gives from the records; false, having added
// nothing, for a dimension the records must be read for.
bool keysFromFacts(BreakdownKeys& keys, const std::vector<ClosedTradeFacts>& facts)
{
    const BreakdownDimension d = keys.dimension;
    // This test comes before anything is appended, so that after a false the caller can fill the
    // same keys from the records.
    if (d != BreakdownDimension::Setup && d != BreakdownDimension::Session && d != BreakdownDimension::MistakeTag &&
        d != BreakdownDimension::DayOfWeek && d != BreakdownDimension::Month) {
        return false;
    }
    // A label id's key, looked up once per distinct text; a blank text stands under `blankKey`.
    const std::optional<std::uint32_t> blank = knownFactLabelId("");
    // Maps a fact label id to its id in `keys`, with -1 for not looked up yet. The 64-bit element
    // holds every 32-bit id beside that mark. One table is enough because a call handles a single
    // dimension and so a single blank key.
    std::vector<std::int64_t> local(factLabelCount(), -1);
    const auto keyOfLabel = [&](std::uint32_t label, std::string_view blankKey) {
        std::int64_t& id = local[label];
        if (id < 0) {
            id = labelId(keys, blank && label == *blank ? blankKey : factLabelText(label));
        }
        return static_cast<std::uint32_t>(id);
    };
    // A month's or weekday's key, made once per distinct one.
    std::unordered_map<std::int64_t, std::uint32_t> calendarKeys;
    std::array<std::int64_t, 7> weekdayKeys;
    weekdayKeys.fill(-1);
    std::string scratch;
    const auto keyOfDay = [&](const ClosedTradeFacts& f) {
        // Tested before the day is used: a time that could not be read has no calendar day, and
        // its trade goes to the same group forEachGroupKey would give it.
        if (f.millis == kUnreadableMillis) {
            return labelId(keys, "Unknown date");
        }
        const std::chrono::sys_days date{std::chrono::days{f.day}};
        if (d == BreakdownDimension::DayOfWeek) {
            std::int64_t& id = weekdayKeys[std::chrono::weekday{date}.c_encoding()];
            if (id < 0) {
                id = labelId(keys, kWeekdays[std::chrono::weekday{date}.c_encoding()]);
            }
            return static_cast<std::uint32_t>(id);
        }
        const std::chrono::year_month_day ymd{date};
        // One number per calendar month, different across years: month 12 of year 2000 gives 24012
        // and month 1 of 2001 gives 24013. The text is then made only the first time a month is
        // met.
        const std::int64_t month = static_cast<std::int64_t>(static_cast<int>(ymd.year())) * 12 +
                                   static_cast<unsigned>(ymd.month());
        if (const auto known = calendarKeys.find(month); known != calendarKeys.end()) {
            return known->second;
        }
        scratch = kShortMonths[static_cast<unsigned>(ymd.month()) - 1];
        scratch += ' ';
        scratch += std::to_string(static_cast<int>(ymd.year()));
        const std::uint32_t id = labelId(keys, scratch);
        calendarKeys.emplace(month, id);
        return id;
    };
    LocalDayReader days;
    for (const ClosedTradeFacts& f : facts) {
        switch (d) {
        case BreakdownDimension::Setup:
            keys.keys.push_back(keyOfLabel(f.playbookSetupId, "Unlabeled"));
            break;
        case BreakdownDimension::Session:
            keys.keys.push_back(keyOfLabel(f.sessionId, "No session"));
            break;
        case BreakdownDimension::MistakeTag:
            // A fact holds a limited number of tag ids while tagCount is the full count. When they
            // all fit, the ids are used; otherwise every tag is read from the record, so none is
            // dropped.
            if (f.tagCount == 0) {
                keys.keys.push_back(labelId(keys, "No mistake tags"));
            } else if (f.tagCount <= f.tagIds.size()) {
                for (std::uint32_t k = 0; k < f.tagCount; ++k) {
                    // A blank tag keeps its own empty key, just as the record path visits it, and
                    // is not merged into "No mistake tags".
                    keys.keys.push_back(keyOfLabel(f.tagIds[k], ""));
                }
            } else {
                forEachGroupKey(*f.trade, d, scratch, days,
                                [&](std::string_view key) { keys.keys.push_back(labelId(keys, key)); });
            }
            break;
        // Only weekday and month can arrive here, given the test at the top.
        default:
            keys.keys.push_back(keyOfDay(f));
            break;
        }
        keys.trades.push_back(f.trade);
        keys.keysAt.push_back(static_cast<std::uint32_t>(keys.keys.size()));
    }
    return true;
}

} // namespace

BreakdownKeys breakdownKeys(const std::vector<ClosedTradeFacts>& facts, BreakdownDimension d)
{
    BreakdownKeys keys;
    keys.dimension = d;
    keys.trades.reserve(facts.size());
    keys.keysAt.reserve(facts.size() + 1);
    keys.keys.reserve(facts.size());
    // The start of the first trade's keys. It has to be in place before either way of filling
    // appends an end position.
    keys.keysAt.push_back(0);
    std::string scratch;
    LocalDayReader days;
    const std::size_t n = facts.size();
    if (keysFromFacts(keys, facts)) {
        return keys;
    }
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        // The record needed sixteen trades later is requested now, to lessen the wait for memory
        // when the loop gets there. The bound keeps the index inside the list; the last sixteen
        // rounds request nothing. The keys do not depend on it.
        if (i + kAhead < n) {
            prefetchKeyField(*facts[i + kAhead].trade, d);
        }
        appendKeys(keys, &facts[i], *facts[i].trade, scratch, days);
    }
    return keys;
}

// Builds the keys for `after` from those of `before`. The label table is taken over whole, so
// copied ids keep their meaning and new trades add labels behind the old ones. Labels no trade
// uses any more may remain; breakdownGroupsOf makes no row for them.
BreakdownKeys updateBreakdownKeys(BreakdownKeys previous, TradeList before, TradeList after,
                                  const std::vector<ClosedTradeFacts>& facts)
{
    BreakdownKeys keys;
    keys.dimension = previous.dimension;
    keys.labels = std::move(previous.labels);
    keys.ids = std::move(previous.ids);
    keys.trades.reserve(facts.size());
    keys.keysAt.reserve(facts.size() + 1);
    keys.keys.reserve(previous.keys.size() + 64);
    keys.keysAt.push_back(0);
    std::string scratch;
    LocalDayReader days;
    const bool carried = carryRows(
        previous.trades.size(), [&](std::size_t k) { return previous.trades[k]; }, before, after,
        [&](std::size_t k) {
            keys.trades.push_back(previous.trades[k]);
            // The trade's ids are copied as they are, without reading its record. Its end position
            // is taken anew, since the rows before it may have changed in number or in keys.
            keys.keys.insert(keys.keys.end(), previous.keys.begin() + previous.keysAt[k],
                             previous.keys.begin() + previous.keysAt[k + 1]);
            keys.keysAt.push_back(static_cast<std::uint32_t>(keys.keys.size()));
        },
        [&](const TradePtr& p) {
            // A trade without a P&L gets no row, which keeps the rows in step with the facts of
            // closed trades. No facts are at hand for it here, so its keys are read from the
            // record.
            if (p->pnl) {
                appendKeys(keys, nullptr, *p, scratch, days);
            }
        });
    // If the rows could not be carried over, or their number differs from the facts, positions
    // would no longer match, so everything is built again from the facts.
    if (!carried || keys.trades.size() != facts.size()) {
        return breakdownKeys(facts, keys.dimension);
    }
    return keys;
}

std::vector<GroupStats> breakdownGroupsOf(const std::vector<ClosedTradeFacts>& facts, const BreakdownKeys& keys)
{
    // Each trade is added to the running figures of each of its groups; a group's place is where
    // its key is first met.
    std::vector<std::int32_t> slot(keys.labels.size(), -1);
    std::vector<std::uint32_t> labelOf;
    std::vector<RunningFigures> running;
    const std::size_t n = std::min(facts.size(), keys.trades.size());
    for (std::size_t i = 0; i < n; ++i) {
        for (std::uint32_t j = keys.keysAt[i]; j < keys.keysAt[i + 1]; ++j) {
            const std::uint32_t id = keys.keys[j];
            // The first trade of a group opens its figures. labelOf and running grow together, so
            // a slot is an index into both. If the ids met are 2, 0, 2, slot[2] becomes 0, slot[0]
            // becomes 1, and label 2 gives the first row.
            if (slot[id] < 0) {
                slot[id] = static_cast<std::int32_t>(running.size());
                labelOf.push_back(id);
                running.emplace_back();
            }
            running[static_cast<std::size_t>(slot[id])].add(facts[i]);
        }
    }
    std::vector<GroupStats> rows;
    rows.reserve(running.size());
    for (std::size_t g = 0; g < running.size(); ++g) {
        const TradeSetStats s = running[g].finish(ProfitFactorForm::Group);
        rows.push_back({keys.labels[labelOf[g]], s.trades, s.winRate, s.netPnl, s.avgR, s.expectancy, s.profitFactor,
                        s.largestWin, s.largestLoss, s.avgDiscipline});
    }
    return rows;
}

std::vector<GroupStats> breakdownGroups(TradeList closed, BreakdownDimension d)
{
    const auto facts = closedTradeFacts(closed);
    return breakdownGroupsOf(facts, breakdownKeys(facts, d));
}

std::vector<PlaybookStats> playbookPerformance(TradeList closed, const std::vector<Playbook>& playbooks)
{
    return playbookPerformanceOf(closedTradeFacts(closed), playbooks);
}

// Gives a row per playbook, best P&L first, by matching each trade's setup label to the playbook
// names. `running` has one element per playbook at the same index, which is how figures find their
// way back to the playbook.
std::vector<PlaybookStats> playbookPerformanceOf(const std::vector<ClosedTradeFacts>& facts,
                                                 const std::vector<Playbook>& playbooks)
{
    // Each playbook's name as a label id: a name no fact holds has no id and no trades. Trades are
    // then matched by id, reading no record.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < playbooks.size(); ++i) {
        if (const auto id = knownFactLabelId(trimmed(playbooks[i].name))) {
            // A list, because several playbooks may share a name; each of them then receives all
            // the trades of that name.
            byName[*id].push_back(i);
        }
    }
    // One walk: each trade goes into the running figures of its playbooks (summary, fit flags,
    // latest time, mistake tally in first-met order), as the playbook's own list would give them.
    struct Running {
        RunningFigures figures;
        int fitWarnings = 0;
        const ClosedTradeFacts* last = nullptr; // the greatest result time text so far
        std::unordered_map<std::uint32_t, std::size_t> tagIndex; // by label id
        std::vector<TallyEntry> tags;
        void countTag(std::uint32_t id)
        {
            // The position offered is the one a new entry would get. try_emplace leaves a known
            // tag's position alone, so the entry is either appended at that place or counted up
            // where it already stands.
            auto [slot, inserted] = tagIndex.try_emplace(id, tags.size());
            if (inserted) {
                tags.push_back({std::string(factLabelText(id)), 1});
            } else {
                ++tags[slot->second].count;
            }
        }
    };
    // Whether a's result time text orders after b's: canonical texts order as their times do.
    const auto later = [](const ClosedTradeFacts& a, const ClosedTradeFacts& b) {
        if (a.canonical && b.canonical) {
            // The numeric comparison is used only if both texts are canonical; one that is not
            // makes the pair compare as text.
            return a.millis > b.millis;
        }
        return a.resultText > b.resultText;
    };
    std::vector<Running> running(playbooks.size());
    if (!byName.empty()) {
        // A table indexed by label id, so that matching a trade costs one read instead of a hash
        // lookup. It points at lists inside byName, which must not change while the walk runs.
        std::vector<const std::vector<std::size_t>*> found(factLabelCount(), nullptr);
        for (const auto& [id, list] : byName) {
            found[id] = &list;
        }
        for (const ClosedTradeFacts& f : facts) {
            const std::vector<std::size_t>* mine = found[f.playbookSetupId];
            if (!mine) {
                continue;
            }
            for (const auto i : *mine) {
                Running& r = running[i];
                r.figures.add(f);
                r.fitWarnings += f.fitFlagged ? 1 : 0;
                // Replaced only by a strictly later text, so the first of equal ones stays. The
                // pointer refers into `facts`, and the text is copied out when the row is made.
                if (!r.last || later(f, *r.last)) {
                    r.last = &f;
                }
                if (f.tagCount <= f.tagIds.size()) {
                    for (std::uint32_t k = 0; k < f.tagCount; ++k) {
                        r.countTag(f.tagIds[k]);
                    }
                } else {
                    for (const std::string& tag : *f.mistakeTags) {
                        r.countTag(factLabelId(tag));
                    }
                }
            }
        }
    }
    std::vector<PlaybookStats> rows;
    for (std::size_t i = 0; i < playbooks.size(); ++i) {
        Running& r = running[i];
        const auto s = r.figures.finish(ProfitFactorForm::Capped);
        // A retired playbook is listed only if it has trades; one that is not retired keeps its
        // row even with none.
        if (s.trades == 0 && hasStatus(playbooks[i], PlaybookStatus::Retired)) {
            continue;
        }
        PlaybookStats row;
        row.playbook = playbooks[i];
        row.trades = s.trades;
        row.winRate = s.winRate;
        row.pnl = s.netPnl;
        row.avgR = s.avgR;
        row.expectancy = s.expectancy;
        row.discipline = s.avgDiscipline;
        row.largestLoss = s.largestLoss;
        row.fitWarnings = r.fitWarnings;
        if (r.last) {
            row.lastTraded = std::string(r.last->resultText);
        }
        // The most frequent tag, the first met among equals.
        const TallyEntry* top = nullptr;
        for (const TallyEntry& e : r.tags) {
            if (!top || e.count > top->count) {
                top = &e;
            }
        }
        // Without any tag on its trades, the row's topMistake stays as PlaybookStats starts it.
        if (top) {
            row.topMistake = *top;
        }
        rows.push_back(std::move(row));
    }
    // Playbooks with equal P&L, such as those without trades, keep the order of the given list.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.pnl > b.pnl; });
    return rows;
}

} // namespace qm
