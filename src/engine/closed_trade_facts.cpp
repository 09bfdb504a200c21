/*
 * Reads closed trades into flat facts and derives the time order and setup totals from them.
 * Setup, session and tag texts become ids from one process-wide pool, so grouping works on
 * numbers. When a list changes, updateClosedTradeFacts first tries to replace the changed middle
 * in place, then to carry over the facts of kept records, and finally reads the whole list again.
 * Facts hold pointers and views into their trades, so the trades must outlive them.
 */
#include "engine/closed_trade_facts.h"

#include "engine/local_day_reader.h"
#include "engine/rule_checks.h"
#include "engine/carried_rows.h"
#include "engine/shared_ends.h"
#include "engine/text.h"
#include "engine/time_order.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace qm {

namespace {

// Every text given an id, in id order; a deque does not move its texts, so views of them last.
struct LabelPool {
    // Held by each function that reads or adds to the pool, since the two containers must change
    // together.
    std::mutex lock;
    std::deque<std::string> texts;
    // The keys are views into `texts`, so an entry must be made from the stored copy and not from
    // the caller's text.
    std::unordered_map<std::string_view, std::uint32_t> ids;
};

LabelPool& labelPool()
{
    // Created on first use; the language makes this initialization happen once even when threads
    // race to it.
    static LabelPool pool;
    return pool;
}

// Ids of the texts met in one walk, asking the shared pool once per distinct text.
class LocalLabels
{
public:
    std::uint32_t id(std::string_view text)
    {
        if (const auto it = seen_.find(text); it != seen_.end()) {
            return it->second;
        }
        const std::uint32_t id = factLabelId(text);
        // Keyed by the pool's lasting text: the caller's view may end before this cache does.
        seen_.emplace(factLabelText(id), id);
        return id;
    }

private:
    std::unordered_map<std::string_view, std::uint32_t> seen_;
};

// The facts of one closed record: a function of the record alone.
ClosedTradeFacts factsOf(const Trade& t, std::size_t position, LocalDayReader& days, LocalLabels& labels)
{
    // The trade must have a P&L, as it is read below without a check; the callers test for it
    // first. Fields not set below stay zero.
    ClosedTradeFacts f{};
    f.trade = &t;
    f.position = static_cast<std::uint32_t>(position);
    const std::string_view text = resultTimeText(t);
    const auto canonical = canonicalMillis(text);
    f.canonical = canonical.has_value();
    // The usual stored form is tried first, and the general reading only when that fails.
    // `canonical` records which one applied, and the equity curve picks its date text by it.
    f.millis = canonical ? *canonical : isoMillis(text).value_or(kUnreadableMillis);
    // With an unreadable time `day` stays 0, which is also a real day. Readers must test `millis`
    // before relying on `day`.
    if (f.millis != kUnreadableMillis) {
        f.day = days.dayNumber(f.millis);
    }
    f.pnl = *t.pnl;
    f.r = t.rMultiple.value_or(0);
    // A planned risk that is missing, infinite or not a number counts as unsized and is stored as
    // 0, so `sized` is what tells it from a real 0.
    f.sized = t.plannedRiskPct && std::isfinite(*t.plannedRiskPct);
    f.riskPct = f.sized ? *t.plannedRiskPct : 0;
    f.violations = violationCount(t);
    f.ruleBreaking = !t.followedPlan || f.violations > 0;
    const std::string_view setup = trimmed(t.setup);
    f.setup = setup.empty() ? std::string_view("Unlabeled") : setup;
    f.session = t.session;
    f.discipline = t.disciplineScore;
    // The two setups differ only when the chart setup is blank: with strategy "Breakout", `setup`
    // becomes "Unlabeled" while `playbookSetup` is "Breakout". Otherwise they share one text and
    // one id.
    f.playbookSetup = setup.empty() ? trimmed(t.strategy) : setup;
    f.setupId = labels.id(f.setup);
    f.playbookSetupId = setup.empty() ? labels.id(f.playbookSetup) : f.setupId;
    f.sessionId = labels.id(f.session);
    // The full number of tags is kept although only the first four ids fit: six tags give a count
    // of 6 and four ids, which tells a reader to go to the record.
    f.tagCount = static_cast<std::uint32_t>(t.mistakeTags.size());
    for (std::size_t k = 0; k < t.mistakeTags.size() && k < f.tagIds.size(); ++k) {
        f.tagIds[k] = labels.id(t.mistakeTags[k]);
    }
    f.resultText = text;
    f.mistakeTags = &t.mistakeTags;
    f.fitFlagged = setupFitOf(t) == SetupFitStatus::NeedsReview || (t.setupFitWarnings && !t.setupFitWarnings->empty());
    return f;
}

} // namespace

std::uint32_t factLabelId(std::string_view text)
{
    LabelPool& pool = labelPool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    if (const auto it = pool.ids.find(text); it != pool.ids.end()) {
        return it->second;
    }
    // The id is the index the text is about to take, so it must be read before the text is added.
    const auto id = static_cast<std::uint32_t>(pool.texts.size());
    pool.texts.emplace_back(text);
    pool.ids.emplace(pool.texts.back(), id);
    return id;
}

std::string_view factLabelText(std::uint32_t id)
{
    LabelPool& pool = labelPool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    // An id that was never given throws std::out_of_range. The view stays good after the lock is
    // released because stored texts are neither moved nor removed.
    return pool.texts.at(id);
}

// Unlike factLabelId, this adds nothing, so looking for an unknown text does not grow the pool.
std::optional<std::uint32_t> knownFactLabelId(std::string_view text)
{
    LabelPool& pool = labelPool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    if (const auto it = pool.ids.find(text); it != pool.ids.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::uint32_t factLabelCount()
{
    LabelPool& pool = labelPool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    return static_cast<std::uint32_t>(pool.texts.size());
}

std::vector<ClosedTradeFacts> closedTradeFacts(TradeList trades)
{
    std::vector<ClosedTradeFacts> facts;
    facts.reserve(trades.size());
    LocalDayReader days;
    LocalLabels labels;
    const TradePtr* first = trades.data();
    forEachTrade<kTimeFields | kFigureFields | kSessionField>(trades, [&](const TradePtr& p) {
        if (p && p->pnl) {
            // The position comes from the entry's address within the list, so the callback must
            // take the entry by reference; a copy would have an unrelated address.
            facts.push_back(factsOf(*p, static_cast<std::size_t>(&p - first), days, labels));
        }
    });
    return facts;
}

namespace {

// Above this many records between the shared ends, the change is made by address (records moved
// within the list keep their facts) rather than by reading the middle afresh.
constexpr std::size_t kInPlaceLimit = 256;

// The facts of the records of `after` between its shared ends replace those of `before`'s, in
// `facts` itself; false, having changed nothing, when the middle is too long.
bool replaceMiddle(std::vector<ClosedTradeFacts>& facts, TradeList before, TradeList after)
{
    // For before [A, B, C, D] and after [A, X, C, D] the head is 1 and the tail 2, leaving one
    // record in the middle of each.
    const SharedEnds ends = sharedEnds(before, after);
    const std::size_t nb = before.size();
    const std::size_t na = after.size();
    const std::size_t beforeEnd = nb - ends.tail;
    const std::size_t afterEnd = na - ends.tail;
    if (beforeEnd - ends.head > kInPlaceLimit || afterEnd - ends.head > kInPlaceLimit) {
        return false;
    }
    const auto at = [&](std::size_t position) {
        // Facts are sorted by position but skip trades without a P&L, so a list position must be
        // searched for and cannot serve as an index into the facts.
        return std::partition_point(facts.begin(), facts.end(),
                                    [&](const ClosedTradeFacts& f) { return f.position < position; });
    };
    const auto from = at(ends.head);
    const auto to = at(beforeEnd);
    std::vector<ClosedTradeFacts> middle;
    LocalDayReader days;
    LocalLabels labels;
    for (std::size_t i = ends.head; i < afterEnd; ++i) {
        const TradePtr& p = after[i];
        if (p && p->pnl) {
            middle.push_back(factsOf(*p, i, days, labels));
        }
    }
    // Kept as a number because erasing and inserting may invalidate the iterators.
    const auto k = static_cast<std::size_t>(from - facts.begin());
    const auto removed = static_cast<std::size_t>(to - from);
    // Equal counts are overwritten in place, so the facts behind them do not move.
    if (removed == middle.size()) {
        std::copy(middle.begin(), middle.end(), from);
    } else {
        facts.erase(from, to);
        facts.insert(facts.begin() + static_cast<std::ptrdiff_t>(k), middle.begin(), middle.end());
    }
    if (na != nb) {
        // Facts behind the middle keep their figures, but their records have shifted. With 10
        // records before and 9 after, position 7 becomes 7 + 9 - 10 = 6.
        for (std::size_t j = k + middle.size(); j < facts.size(); ++j) {
            facts[j].position = static_cast<std::uint32_t>(facts[j].position + na - nb);
        }
    }
    return true;
}

} // namespace

std::vector<ClosedTradeFacts> updateClosedTradeFacts(std::vector<ClosedTradeFacts> previous, TradeList before,
                                                     TradeList after)
{
    if (replaceMiddle(previous, before, after)) {
        return previous;
    }
    std::vector<ClosedTradeFacts> facts;
    facts.reserve(previous.size() + 64);
    LocalDayReader days;
    LocalLabels labels;
    std::size_t position = 0;
    const bool carried = carryRows(
        previous.size(), [&](std::size_t k) { return previous[k].trade; }, before, after,
        [&](std::size_t k) { facts.push_back(previous[k]); },
        [&](const TradePtr& p) {
            if (p->pnl) {
                // Position 0 is a placeholder; the walk at the end sets the real one.
                facts.push_back(factsOf(*p, 0, days, labels));
            }
        });
    if (!carried) {
        // Whatever was gathered so far is dropped and the list is read from the start.
        return closedTradeFacts(after);
    }
    // Every closed record of `after` has its facts in list order: their positions follow by address.
    for (ClosedTradeFacts& f : facts) {
        // One forward walk serves all the facts, so they must be in the order of `after` and each
        // trade must be found there: the loop has no end check of its own. For [A, open, B], A
        // gets 0 and B gets 2.
        while (after[position].get() != f.trade) {
            ++position;
        }
        f.position = static_cast<std::uint32_t>(position++);
    }
    return facts;
}

std::vector<std::uint32_t> factsTimeOrder(const std::vector<ClosedTradeFacts>& facts)
{
    std::vector<TimedIndex> keyed;
    keyed.reserve(facts.size());
    for (std::uint32_t i = 0; i < facts.size(); ++i) {
        // The index is the place in `facts`, not the record's `position` in the trade list, which
        // can be larger.
        keyed.push_back({facts[i].millis, i});
    }
    return indicesByTime(std::move(keyed));
}

std::vector<SetupPnlTotal> setupTotals(const std::vector<ClosedTradeFacts>& facts)
{
    // A setup's place is where it is first met; its sums are taken in list order.
    std::vector<std::int32_t> slot(factLabelCount(), -1);
    std::vector<SetupPnlTotal> totals;
    for (const ClosedTradeFacts& f : facts) {
        // Each id in the facts was given before the table was sized, so it lies within it. The
        // value -1 marks a setup not met yet; others are places in `totals`.
        std::int32_t& at = slot[f.setupId];
        if (at < 0) {
            at = static_cast<std::int32_t>(totals.size());
            // The label is the pool's text and not the record's, so the totals stay readable
            // without the trades.
            totals.push_back({factLabelText(f.setupId)});
        }
        SetupPnlTotal& total = totals[static_cast<std::size_t>(at)];
        total.pnl += f.pnl;
        ++total.count;
    }
    return totals;
}

} // namespace qm
