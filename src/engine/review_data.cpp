/*
 * Turns a journal's trades and reviews into the figures, lists and short texts of a review page.
 * fillReviewScopeData does the main work: it walks the index rows in stored order for the trade
 * list, in time order for equity and timeline, then in stored order again for day and month sums.
 * periodSummary cuts a period out of that timeline, so the scope data must be filled first.
 * riskReview and disciplineTrend work from a trade list and double as the fallback for rows
 * without a day code. Index rows name trades by position, so index and journal must belong
 * together.
 */
#include "engine/review_data.h"
#include "engine/rule_checks.h"

#include "engine/cents.h"
#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/review_index.h"
#include "engine/text.h"
#include "model/journal_ops.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace qm {
namespace {

constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Math.round: halves towards +infinity; every input here is 0 or positive.
int roundWhole(double v)
{
    // 72.5 becomes 73 and 72.4 becomes 72.
    return static_cast<int>(std::floor(v + 0.5));
}

double roundCents(double v)
{
    const double r = roundToCents(v);
    // -0.0 compares equal to 0, so this branch swaps it for a positive zero.
    return r == 0 ? 0.0 : r; // no negative zero in chart data
}

// "Mar 25" for "2025-03"; a key that is not a month is shown as it is.
std::string trendLabel(std::string_view key)
{
    // Adding a day makes the month key a full date, so the date parser also does the validation:
    // "2025-03" is read as 2025-03-15.
    const auto date = parseCalendarDate(std::string(key) + "-15");
    if (!date) {
        return std::string(key);
    }
    const int yy = static_cast<int>(date->year()) % 100;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s %02d", kShortMonths[static_cast<unsigned>(date->month()) - 1], yy);
    return buf;
}

// `setup`, else `strategy`, trimmed; empty when both are blank.
std::string_view setupWithoutFallback(const Trade& t)
{
    // The result is a view into the trade's own text, so it must not outlive the trade.
    const auto setup = trimmed(t.setup);
    return setup.empty() ? trimmed(t.strategy) : setup;
}

bool newerReview(const DisciplineReview& a, const DisciplineReview& b)
{
    // Strictly greater, as a sort needs: reviews with equal times count as equivalent, and the
    // stable sort in reviewsOf leaves them in journal order.
    return a.createdAt > b.createdAt;
}

// Sums keyed by a number, in first-met order. Trades come mostly grouped by day, so the last key
// is checked before the map.
template <class Entry> class KeyedSums
{
public:
    // Finds or creates the entry for a key. The reference holds until the next call that adds a
    // key, since growing the vector can move the entries.
    Entry& at(std::uint32_t key)
    {
        // The emptiness check matters for a first key of 0, which would otherwise match the
        // initial lastKey_ and read an entry that doesn't exist.
        if (!entries_.empty() && key == lastKey_) {
            return entries_[lastIndex_];
        }
        // The size before insertion is the slot the push_back below fills, so the map and the
        // vector stay in step.
        const auto [it, inserted] = index_.try_emplace(key, entries_.size());
        if (inserted) {
            entries_.push_back(Entry{key});
        }
        lastKey_ = key;
        lastIndex_ = it->second;
        return entries_[lastIndex_];
    }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>& entries() { return entries_; }

private:
    std::unordered_map<std::uint32_t, std::size_t> index_;
    std::vector<Entry> entries_;
    std::uint32_t lastKey_ = 0;
    std::size_t lastIndex_ = 0;
};

struct DaySum {
    std::uint32_t key; // yyyymmdd
    double pnl = 0;
};

struct MonthTally {
    std::uint32_t key; // yyyymm
    double disciplineSum = 0;
    int trades = 0;
    int followed = 0;
};

std::string dayKeyText(std::uint32_t yyyymmdd)
{
    char buf[16];
    // 20250307 splits into 2025, 202503 % 100 = 3 and 20250307 % 100 = 7, giving "2025-03-07".
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    return buf;
}

std::string monthKeyText(std::uint32_t yyyymm)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04u-%02u", yyyymm / 100, yyyymm % 100);
    return buf;
}

// The last twelve months with trades, ascending.
std::vector<TrendPoint> trendPoints(std::vector<MonthTally> months)
{
    // The vector was taken by value, so sorting leaves the caller's first-met order alone. Numeric
    // yyyymm order is also calendar order.
    std::sort(months.begin(), months.end(),
              [](const MonthTally& a, const MonthTally& b) { return a.key < b.key; });
    // With 14 months the first index is 2, which drops the two oldest.
    const std::size_t first = months.size() > 12 ? months.size() - 12 : 0;
    std::vector<TrendPoint> points;
    for (std::size_t i = first; i < months.size(); ++i) {
        const MonthTally& m = months[i];
        std::string key = monthKeyText(m.key);
        std::string label = trendLabel(key);
        // Dividing is fine because a tally is created when its first trade is counted, so trades
        // is at least 1. Two plan-following trades out of three give 67.
        points.push_back({std::move(key), std::move(label), roundWhole(m.disciplineSum / m.trades),
                          roundWhole(100.0 * m.followed / m.trades)});
    }
    return points;
}

// The comparison from the index: each account's set figures in stored order, its drawdown along
// the time order.
// What a comparison row says of the account itself, before its trades' figures.
AccountComparisonRow comparisonRowFor(const Account& a, const std::string& activeId)
{
    AccountComparisonRow row;
    row.accountId = a.id.value_or("");
    const auto name = trimmed(a.name);
    row.name = name.empty() ? std::string("Unnamed account") : std::string(name);
    row.type = std::string(displayName(a.accountType));
    row.archived = a.archived.value_or(false);
    // An account without an id is not marked active, even if the active id is an empty text.
    row.isActive = a.id && *a.id == activeId;
    return row;
}

std::vector<AccountComparisonRow> comparisonRows(const Journal& journal, const ReviewIndex& index)
{
    struct Sums {
        int trades = 0;
        int winners = 0;
        double netPnl = 0;
        double totalR = 0;
        double disciplineSum = 0;
        int ruleBreakLosses = 0;
        double cumulative = 0;
        double peak = 0;
        double maxDrawdown = 0;
    };
    const auto& accounts = journal.accounts;
    // Runs parallel to the accounts: a row's owner is the index into both.
    std::vector<Sums> sums(accounts.size());
    for (const auto& row : index.closed) {
        // A negative owner means the row belongs to no listed account; it would not be a valid
        // index, so the row counts for nobody.
        if (row.owner < 0) {
            continue;
        }
        Sums& s = sums[static_cast<std::size_t>(row.owner)];
        ++s.trades;
        s.winners += row.pnl > 0 ? 1 : 0;
        s.netPnl += row.pnl;
        s.totalR += row.r;
        s.disciplineSum += row.discipline;
        s.ruleBreakLosses += row.pnl < 0 && (row.flags & kRowRuleBreaking) != 0 ? 1 : 0;
    }
    // Drawdown depends on the order of trades, so it needs a second pass. Results of +100, -60,
    // +20 and -50 run to 100, 40, 60 and 10; the peak stays 100 and the drawdown is 90.
    for (const auto i : index.timeOrder) {
        const ReviewTradeRow& row = index.closed[i];
        if (row.owner < 0) {
            continue;
        }
        Sums& s = sums[static_cast<std::size_t>(row.owner)];
        s.cumulative += row.pnl;
        s.peak = std::max(s.peak, s.cumulative);
        // On a tie std::max returns its first argument, so the -0.0 that arises at a peak doesn't
        // replace the stored 0.
        s.maxDrawdown = std::max(s.maxDrawdown, -(s.cumulative - s.peak));
    }

    const std::string activeId = activeAccountId(journal);
    std::vector<AccountComparisonRow> rows;
    rows.reserve(accounts.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const Sums& s = sums[i];
        AccountComparisonRow row = comparisonRowFor(accounts[i], activeId);
        row.trades = s.trades;
        row.netPnl = s.netPnl;
        row.totalR = s.totalR;
        // Without closed trades the averages stay at 0 instead of dividing by zero.
        if (s.trades > 0) {
            const auto n = static_cast<double>(s.trades);
            row.winRate = 100 * static_cast<double>(s.winners) / n;
            row.avgR = s.totalR / n;
            row.avgDiscipline = s.disciplineSum / n;
        }
        row.maxDrawdown = s.maxDrawdown;
        row.ruleBreakLosses = s.ruleBreakLosses;
        // Null data means no time was recorded for the account, which is different from a time
        // text that is merely empty.
        if (index.lastTradeAt[i].data() != nullptr) {
            row.lastTradeAt = std::string(index.lastTradeAt[i]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

PeriodSummary summarizePeriod(std::vector<TradePtr> periodTrades)
{
    PeriodSummary s;
    // The list is moved in first because everything below reads s.trades; periodTrades must not be
    // used after this.
    s.trades = std::move(periodTrades);
    s.stats = summarizeTrades(s.trades, ProfitFactorForm::Open);
    s.best = bestTrade(s.trades);
    s.worst = worstTrade(s.trades);
    s.biggestBrokenLoss = biggestRuleBreakingLoss(s.trades);
    s.avgDiscipline = s.stats.avgDiscipline;

    // The keys are views into the trades' label texts, which s.trades keeps alive while the map is
    // in use.
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<SetupTotal> setups;
    for (const auto& t : s.trades) {
        if (!t || !t->pnl) {
            continue;
        }
        const auto label = setupWithoutFallback(*t);
        if (label.empty()) {
            continue;
        }
        auto [it, inserted] = index.try_emplace(label, setups.size());
        if (inserted) {
            setups.push_back({std::string(label), *t->pnl});
        } else {
            setups[it->second].pnl += *t->pnl;
        }
    }
    // Highest total first, with ties left in first-met order. Totals of A 120, B -40 and C -40
    // make A the best setup and C the worst, as C was met last.
    std::stable_sort(setups.begin(), setups.end(),
                     [](const auto& a, const auto& b) { return a.pnl > b.pnl; });
    if (!setups.empty()) {
        s.bestSetup = setups.front();
    }
    // With a single setup, front and back are the same entry, so it is reported as best and not
    // also as worst.
    if (setups.size() >= 2) {
        s.worstSetup = setups.back();
    }

    auto tags = mistakeTagCounts(s.trades);
    if (!tags.empty()) {
        s.topTag = tags.front();
    }
    s.topViolations = violationCountsByRule(s.trades);
    if (s.topViolations.size() > 3) {
        s.topViolations.resize(3);
    }
    return s;
}

// Works from the trade list without an index. fillReviewScopeData uses it for the worst day and
// the largest violation loss when some row has no day code.
RiskReview riskReview(TradeList scopedClosed)
{
    const EquitySummary e = equitySummary(scopedClosed);
    RiskReview r;
    r.maxDD = e.maxDrawdown;
    r.currentDD = e.currentDrawdown;
    r.longestLossStreak = e.longestLossStreak;
    r.worstDay = e.worstDay;
    r.largestViolationLoss = largestRuleBreakLoss(scopedClosed);
    return r;
}

// Groups by the month key as text rather than as a number, so trades whose times have no numeric
// day code can still be tallied.
std::vector<TrendPoint> disciplineTrend(TradeList scopedClosed)
{
    struct Month {
        std::string_view key;
        double disciplineSum = 0;
        int trades = 0;
        int followed = 0;
    };
    // Maps a month key to its place in `months`. The keys are views, so the trades in the list
    // must stay alive during the call.
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<Month> months;
    for (const auto& t : scopedClosed) {
        if (!t || !t->pnl) {
            continue;
        }
        const auto key = utcMonthKey(*t);
        auto [it, inserted] = index.try_emplace(key, months.size());
        if (inserted) {
            months.push_back({key});
        }
        Month& m = months[it->second];
        m.disciplineSum += t->disciplineScore;
        ++m.trades;
        m.followed += isRuleBreaking(*t) ? 0 : 1;
    }
    // Year and month are zero-padded in a yyyy-MM key, so text order is calendar order.
    std::sort(months.begin(), months.end(), [](const Month& a, const Month& b) { return a.key < b.key; });
    const std::size_t first = months.size() > 12 ? months.size() - 12 : 0;
    std::vector<TrendPoint> points;
    for (std::size_t i = first; i < months.size(); ++i) {
        const Month& m = months[i];
        points.push_back({std::string(m.key), trendLabel(m.key), roundWhole(m.disciplineSum / m.trades),
                          roundWhole(100.0 * m.followed / m.trades)});
    }
    return points;
}

// One point for each step of the equity path, numbered from 1. Amounts are rounded here, after the
// path is complete, so rounding errors don't add up along the curve.
std::vector<DrawdownPoint> drawdownCurve(TradeList scopedClosed)
{
    const auto path = equityPath(scopedClosed);
    std::vector<DrawdownPoint> points;
    points.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::string label = "#";
        label += std::to_string(i + 1);
        points.push_back({std::move(label), roundCents(path[i].drawdown)});
    }
    return points;
}

// Builds the rows straight from the journal, without an index: trades are first sorted out to
// their accounts, then each account's closed trades are summarized on their own.
std::vector<AccountComparisonRow> accountComparison(const Journal& journal)
{
    const auto& accounts = journal.accounts;
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        // try_emplace keeps the first entry, so when two accounts share an id the earlier one gets
        // the trades. An account without an id is filed under the empty text.
        index.try_emplace(accounts[i].id ? std::string_view(*accounts[i].id) : std::string_view(), i);
    }
    std::vector<std::vector<TradePtr>> closed(accounts.size());
    std::vector<std::string_view> lastAt(accounts.size());
    std::vector<int> ruleBreakLosses(accounts.size(), 0);
    for (const auto& t : journal.trades) {
        if (!t || accounts.empty()) {
            continue;
        }
        // A trade that names no account goes to the first one; the check above guarantees that
        // there is one.
        std::size_t owner = 0;
        if (t->accountId) {
            const auto it = index.find(*t->accountId);
            // A trade naming an account the journal doesn't list is left out of all rows.
            if (it == index.end()) {
                continue;
            }
            owner = it->second;
        }
        const auto at = resultTimeText(*t);
        // Done before the P&L check so that open trades count as well. A default view has null
        // data, which lets the first trade register even when its time text is empty and so not
        // greater than the view.
        if (at > lastAt[owner] || lastAt[owner].data() == nullptr) {
            lastAt[owner] = at;
        }
        if (t->pnl) {
            closed[owner].push_back(t);
            if (isLoser(*t) && isRuleBreaking(*t)) {
                ++ruleBreakLosses[owner];
            }
        }
    }

    const std::string activeId = activeAccountId(journal);
    std::vector<AccountComparisonRow> rows;
    rows.reserve(accounts.size());
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        AccountComparisonRow row = comparisonRowFor(accounts[i], activeId);
        const auto stats = summarizeTrades(closed[i]);
        row.trades = stats.trades;
        row.netPnl = stats.netPnl;
        row.totalR = stats.totalR;
        row.winRate = stats.winRate;
        row.avgR = stats.avgR;
        row.avgDiscipline = stats.avgDiscipline;
        // The path alone gives the drawdown; the day totals of the full summary are not needed here.
        for (const auto& point : equityPath(closed[i])) {
            // Path drawdowns are 0 or negative, while the row stores the depth as a positive
            // amount.
            row.maxDrawdown = std::max(row.maxDrawdown, -point.drawdown);
        }
        row.ruleBreakLosses = ruleBreakLosses[i];
        if (lastAt[i].data() != nullptr) {
            row.lastTradeAt = std::string(lastAt[i]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<DisciplineReview> reviewsOf(const Journal& journal, std::optional<std::string_view> accountId,
                                        const ReviewPeriod* period)
{
    std::vector<DisciplineReview> reviews;
    if (!journal.disciplineReviews) {
        return reviews;
    }
    for (const auto& r : *journal.disciplineReviews) {
        if ((!accountId || r.accountId == *accountId) && (!period || instantInPeriod(r.createdAt, *period))) {
            reviews.push_back(r);
        }
    }
    std::stable_sort(reviews.begin(), reviews.end(), newerReview);
    return reviews;
}

std::vector<DisciplineReview> scopedReviews(const Journal& journal, ReviewScope scope, std::size_t limit)
{
    const std::string activeId = activeAccountId(journal);
    // The optional holds a view of activeId, so that string has to be a named local that outlives
    // the call.
    auto reviews = reviewsOf(journal, scope == ReviewScope::All ? std::nullopt
                                                                : std::optional<std::string_view>(activeId));
    // The list is sorted newest first, so cutting the end drops the oldest reviews.
    if (reviews.size() > limit) {
        reviews.resize(limit);
    }
    return reviews;
}

std::vector<DisciplineReview> reviewsInPeriod(const Journal& journal, ReviewScope scope,
                                              const ReviewPeriod& period)
{
    const std::string activeId = activeAccountId(journal);
    return reviewsOf(journal,
                     scope == ReviewScope::All ? std::nullopt : std::optional<std::string_view>(activeId),
                     &period);
}

ReviewScopeData reviewScopeData(const Journal& journal, ReviewScope scope)
{
    // The temporary index lives until this call returns, which is enough because the result is
    // handed back by value.
    return reviewScopeData(journal, buildReviewIndex(journal), scope);
}

ReviewScopeData reviewScopeData(const Journal& journal, const ReviewIndex& index, ReviewScope scope)
{
    ReviewScopeData d;
    fillReviewScopeData(d, journal, index, scope);
    return d;
}

// Refills `d`, which may still hold another scope or an earlier journal. The steps depend on each
// other: the stored-order pass sets scopePos, the time-order pass uses it for the timeline, and
// the day and month sums come last because the fallback replaces them.
void fillReviewScopeData(ReviewScopeData& d, const Journal& journal, const ReviewIndex& index, ReviewScope scope)
{
    d.scope = scope;
    d.scopeName = scopeLabel(journal, scope);
    d.showScopeChoice = journal.accounts.size() > 1;
    d.reviews = scopedReviews(journal, scope);
    d.comparison.clear();
    if (journal.accounts.size() >= 2) {
        // Covers all accounts whichever scope is chosen.
        d.comparison = comparisonRows(journal, index);
    }
    d.timeline.clear();
    // Reset before the early return below, so that a scope without trades doesn't keep old
    // figures. The maxima further down also rely on starting from 0.
    d.risk = RiskReview{};
    d.trend.clear();

    const auto& rows = index.closed;
    const bool all = scope == ReviewScope::All;
    const auto inScope = [all](const ReviewTradeRow& row) {
        return all || (row.flags & kRowActiveScope) != 0;
    };

    // The scope's trades in stored order, and where each row landed among them.
    thread_local std::vector<std::uint32_t> scopePos;
    // The buffer is kept between calls on a thread and may hold old values. That does no harm: the
    // time-order pass applies the same scope test, so it reads just the slots written in this
    // call.
    scopePos.resize(rows.size());
    // Turns false as soon as one row in scope has day code 0, which selects the general path
    // below.
    bool canonicalKeys = true;
    // The trades already listed are written over where they differ: after a commit nearly all are
    // the same records, and comparing pointers touches no record's count.
    const std::size_t listed = d.closed.size();
    std::size_t count = 0;
    d.closed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        constexpr std::size_t kAhead = 16;
        // Starts 16 entries before the reused part of the list ends, because from there on trades
        // are appended and their counts written. On a first fill `listed` is 0, so it applies from
        // the start. The second argument asks for the memory in order to write.
        if (count + kAhead >= listed && i + kAhead < rows.size()) {
            // The count lives right before a record made in one allocation with it.
            __builtin_prefetch(journal.trades[rows[i + kAhead].position].get(), 1);
        }
        if (!inScope(rows[i])) {
            continue;
        }
        scopePos[i] = static_cast<std::uint32_t>(count);
        const TradePtr& trade = journal.trades[rows[i].position];
        if (count < listed) {
            if (d.closed[count] != trade) {
                d.closed[count] = trade;
            }
        } else {
            d.closed.push_back(trade);
        }
        ++count;
        canonicalKeys = canonicalKeys && rows[i].dayCode != 0;
    }
    // Drops what is left over when the list was longer before.
    d.closed.resize(count);
    if (d.closed.empty()) {
        // The drawdown points were not cleared with the other lists because they are normally
        // reused, so an empty scope has to clear them here.
        d.drawdown.clear();
        return;
    }

    // Time order: the equity path, the drawdown curve and the timeline. The points already there
    // are written over, which keeps their labels' storage.
    RiskReview& risk = d.risk;
    std::size_t points = 0;
    d.drawdown.reserve(d.closed.size());
    d.timeline.reserve(d.closed.size());
    double cumulative = 0;
    // The peak starts at 0, not at the first result, so a loss on the very first trade already
    // counts as drawdown.
    double peak = 0;
    int run = 0;
    for (const auto i : index.timeOrder) {
        const ReviewTradeRow& row = rows[i];
        if (!inScope(row)) {
            continue;
        }
        cumulative += row.pnl;
        peak = std::max(peak, cumulative);
        risk.maxDD = std::max(risk.maxDD, peak - cumulative);
        // A result of exactly 0 neither extends nor ends a losing streak: -10, 0, -5 is a streak
        // of 2.
        if (row.pnl < 0) {
            risk.longestLossStreak = std::max(risk.longestLossStreak, ++run);
        } else if (row.pnl > 0) {
            run = 0;
        }
        if (points < d.drawdown.size()) {
            // A point's label is its number, written when the point was made.
            d.drawdown[points].drawdown = roundCents(cumulative - peak);
        } else {
            // Room for "#" and the 20 digits of the largest 64-bit number. to_chars writes no
            // terminator, so the string is built from the end pointer.
            char label[24] = "#";
            const auto end = std::to_chars(label + 1, label + sizeof label, points + 1).ptr;
            d.drawdown.push_back({std::string(label, end), roundCents(cumulative - peak)});
        }
        ++points;
        // A row with a day code brings its time in milliseconds; otherwise the text is parsed. A
        // trade whose time can't be read gets no timeline entry, so it counts in the risk figures
        // but falls into no period.
        if (row.dayCode != 0) {
            d.timeline.push_back({row.resultMs, scopePos[i]});
        } else if (const auto t = readInstant(resultTimeText(*journal.trades[row.position]))) {
            d.timeline.push_back({t->time_since_epoch().count(), scopePos[i]});
        }
    }
    // Removes points left from a longer curve.
    d.drawdown.resize(points);
    risk.currentDD = peak - cumulative;
    sortByTime(d.timeline); // already in order unless some times are written unusually

    if (!canonicalKeys) {
        // Day and month keys are the texts' own prefixes; unusual texts take the general path.
        const RiskReview general = riskReview(d.closed);
        risk.worstDay = general.worstDay;
        risk.largestViolationLoss = general.largestViolationLoss;
        d.trend = disciplineTrend(d.closed);
        return;
    }

    // Stored order: day sums, month tallies and the largest rule-break loss.
    KeyedSums<DaySum> days;
    KeyedSums<MonthTally> months;
    for (const auto& row : rows) {
        if (!inScope(row)) {
            continue;
        }
        days.at(row.dayCode).pnl += row.pnl;
        // Dropping the last two digits turns the day into its month: 20250307 / 100 = 202503. The
        // reference stays good for this iteration, as no other month is looked up before it ends.
        MonthTally& m = months.at(row.dayCode / 100);
        m.disciplineSum += row.discipline;
        ++m.trades;
        const bool breaking = (row.flags & kRowRuleBreaking) != 0;
        m.followed += breaking ? 0 : 1;
        // The figure starts at 0, so gains can't pass and the most negative loss wins: -20, -75,
        // -30 leaves -75.
        if (breaking && row.pnl < risk.largestViolationLoss) {
            risk.largestViolationLoss = row.pnl;
        }
    }
    const DaySum* worst = nullptr;
    for (const auto& day : days.entries()) {
        // Entries are in first-met order, so a tie is settled by the key: with -80 on both
        // 20250305 and 20250303 the earlier day, 2025-03-03, is reported. If no day lost money,
        // this is the day with the smallest gain.
        if (worst == nullptr || day.pnl < worst->pnl || (day.pnl == worst->pnl && day.key < worst->key)) {
            worst = &day;
        }
    }
    if (worst != nullptr) {
        risk.worstDay = DayTotal{dayKeyText(worst->key), worst->pnl};
    }
    // entries() is copied into the parameter, which trendPoints then sorts.
    d.trend = trendPoints(months.entries());
}

// Two binary searches pick the period, which requires the timeline to be in ascending order. Both
// ends are included: for a period from 1000 to 2000, the times 900, 1000, 2000 and 2001 give the
// middle two.
PeriodSummary periodSummary(const ReviewScopeData& data, const ReviewPeriod& period)
{
    const auto& line = data.timeline;
    const auto from = std::lower_bound(line.begin(), line.end(), period.start.time_since_epoch().count(),
                                       [](const TimedIndex& e, std::int64_t ms) { return e.millis < ms; });
    // Searching on from `from` means a period whose end lies before its start gives an empty
    // range, not a negative length.
    const auto to = std::upper_bound(from, line.end(), period.end.time_since_epoch().count(),
                                     [](std::int64_t ms, const TimedIndex& e) { return ms < e.millis; });
    // Back to stored order: it decides the ties of the summary.
    std::vector<std::uint32_t> positions;
    positions.reserve(static_cast<std::size_t>(to - from));
    for (auto it = from; it != to; ++it) {
        positions.push_back(it->index);
    }
    std::sort(positions.begin(), positions.end());
    std::vector<TradePtr> trades;
    trades.reserve(positions.size());
    for (const auto i : positions) {
        // The positions refer to this very `closed` list, so timeline and list must come from the
        // same fill.
        trades.push_back(data.closed[i]);
    }
    return summarizePeriod(std::move(trades));
}

ReviewPageData reviewPageData(const Journal& journal, PeriodKind kind, int offset, ReviewScope scope,
                              Instant now)
{
    ReviewPageData d;
    d.period = reviewPeriod(kind, offset, now);
    d.scopeData = reviewScopeData(journal, scope);
    // Needs the timeline and trade list set on the line before, as well as the period.
    d.summary = periodSummary(d.scopeData, d.period);
    return d;
}

ReviewPageData reviewPageData(const Journal& journal, const ReviewIndex& index, PeriodKind kind, int offset,
                              ReviewScope scope, Instant now)
{
    ReviewPageData d;
    d.period = reviewPeriod(kind, offset, now);
    d.scopeData = reviewScopeData(journal, index, scope);
    d.summary = periodSummary(d.scopeData, d.period);
    return d;
}

std::string drawdownText(double drawdown, std::string_view currency)
{
    // Half a cent or less is shown as zero, so the remains of floating-point sums don't appear as
    // a loss: 0.004 gives the money of 0, and 12.5 that of -12.5.
    return money(drawdown > 0.005 ? -drawdown : 0.0, currency);
}

std::string tradeCountText(int n)
{
    return std::to_string(n) + (n == 1 ? " trade" : " trades");
}

std::string riskReviewNote(const ReviewScopeData& data)
{
    return data.scope == ReviewScope::All ? std::string("Based on logged trades across all accounts.")
                                          : "Based on logged trades in " + data.scopeName + ".";
}

std::string reviewCardHeading(const DisciplineReview& review)
{
    std::string when = localDateTimeOf(review.createdAt);
    // When the creation time yields no local date text, the stored text is shown unchanged.
    std::string heading = (when.empty() ? review.createdAt : when) + " · " + review.trigger;
    // A missing flag counts as not having stopped.
    if (review.stopForDay.value_or(false)) {
        heading += " · Chose to stop for the day";
    }
    return heading;
}

} // namespace qm
