/*
 * Reads each trade once into a compact row and keeps the rows with a P&L sorted by result time. A
 * full build reads every record; an update compares two journal versions by record pointer, copies
 * the rows of shared records and reads only the rest; a small replacement is done in place. Rows
 * point into two shared side lists for tags and violations, which only grow until they are
 * compacted. The totals of entries in use decide when that happens, so they must be right before
 * compaction runs.
 */
#include "engine/trade_index.h"

#include "engine/account_passes.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"

#include "engine/text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace qm {

// Ids are handed out densely from 0 and equal the text's position in names_, so the lookup back is
// a plain index. Nothing is removed, so a carried index may hold texts that no row uses any more.
std::uint32_t NameIds::id(std::string_view name)
{
    const auto found = ids_.find(name);
    if (found != ids_.end()) {
        return found->second;
    }
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back(name);
    ids_.emplace(names_.back(), id);
    return id;
}

// Appends the trade's tags and violations to the index's side lists, but neither adds the row nor
// counts it. The `at` field stays 0, so each caller sets the position itself.
TradeRow tradeRowOf(const Trade& t, TradeIndex& index)
{
    NameIds& names = index.names;
    TradeRow row{};
    row.trade = &t;
    row.openedMs = isoMillis(t.openedAt).value_or(kUnreadableMillis);
    row.resultMs = resultMillis(t);
    row.pnl = t.pnl.value_or(0);
    row.r = t.rMultiple.value_or(0);
    row.risk = t.plannedRisk;
    row.discipline = t.disciplineScore;
    row.plannedRR = t.plannedRR;
    row.fees = t.fees.value_or(0);
    row.account = names.id(tradeOwner(t, index.firstAccountId));
    row.setup = names.id(t.setup);
    row.tagsAt = static_cast<std::uint32_t>(index.tagIds.size());
    // The counts are kept in 16 bits, so both lists stop at 65535 entries a trade; a larger count
    // would wrap and no longer match its range.
    constexpr std::size_t kMost = std::numeric_limits<std::uint16_t>::max();
    const std::size_t tags = std::min(t.mistakeTags.size(), kMost);
    for (std::size_t i = 0; i < tags; ++i) {
        index.tagIds.push_back(names.id(t.mistakeTags[i]));
    }
    row.tagCount = static_cast<std::uint16_t>(tags);
    row.violationsAt = static_cast<std::uint32_t>(index.violations.size());
    std::size_t violations = 0;
    for (const RuleCheck& c : t.ruleChecks) {
        if (!c.passed && !isExcludedFromViolations(c.ruleName) && violations < kMost) {
            // Name id 5 on a critical check gives 5 << 1 | 1 = 11, and 10 when it is not critical;
            // violationName turns both back into 5.
            index.violations.push_back(names.id(c.ruleName) << 1 | (c.severity == Severity::Critical ? 1u : 0u));
            ++violations;
        }
    }
    row.violationCount = static_cast<std::uint16_t>(violations);
    // row.r takes a NaN or infinite multiple as it is, and 0 for a missing one, so only this flag
    // tells whether the number can be used.
    const bool finiteR = t.rMultiple && std::isfinite(*t.rMultiple);
    const bool closeTime = t.closedAt && !t.closedAt->empty();
    const bool inlineImage = !t.screenshotFile && t.screenshotUrl.starts_with("data:image/");
    row.flags = static_cast<std::uint16_t>((t.isOpen() ? kTradeOpen : 0) | (t.pnl ? kTradeHasPnl : 0) |
                                           (isRuleBreaking(t) ? kTradeRuleBreaking : 0) |
                                           (t.followedPlan ? kTradeFollowedPlan : 0) |
                                           (t.isNewsTrade ? kTradeNews : 0) | (closeTime ? kTradeHasCloseTime : 0) |
                                           (finiteR ? kTradeFiniteR : 0) |
                                           (trimmed(t.notes).empty() ? kTradeNotesBlank : 0) |
                                           (inlineImage ? kTradeInlineImage : 0));
    return row;
}

namespace {

bool hasPnl(const TradeRow& row)
{
    return (row.flags & kTradeHasPnl) != 0;
}

// Adds the row to the index's totals, or takes it out of them.
void countRow(TradeIndex& index, const TradeRow& row, bool add)
{
    // The totals are unsigned, so a row may be taken out only after it was counted, and with the
    // same values; otherwise the total wraps round.
    const auto apply = [add](std::size_t& total, std::size_t n) { total = add ? total + n : total - n; };
    apply(index.tagsInUse, row.tagCount);
    apply(index.violationsInUse, row.violationCount);
    apply(index.inlineImages, (row.flags & kTradeInlineImage) != 0 ? 1 : 0);
}

void countRows(TradeIndex& index)
{
    index.tagsInUse = index.violationsInUse = index.inlineImages = 0;
    for (const TradeRow& row : index.rows) {
        countRow(index, row, true);
    }
}

// Here `at` is the position in index.rows, not in journal.trades; the two differ once the journal
// holds a missing record.
ClosedRow closedRowOf(const TradeRow& row, std::size_t at)
{
    return ClosedRow{row.resultMs, static_cast<std::uint32_t>(at), row.account, row.trade, row.pnl, row.r,
                     row.discipline};
}

// Rows arrive newest added first, which is mostly newest result first: reversed, they are nearly
// in order already.
void sortClosed(std::vector<ClosedRow>& closed)
{
    if (std::is_sorted(closed.begin(), closed.end(), closedBefore)) {
        return;
    }
    std::size_t descents = 0;
    for (std::size_t i = 1; i < closed.size(); ++i) {
        // Only strict falls in time are counted. Times 40, 30, 20, 10 give 3 descents, more than
        // half of 4, so the list is reversed. Reversing also turns round rows of equal time, which
        // is why the sort still follows.
        descents += closed[i].resultMs < closed[i - 1].resultMs ? 1 : 0;
    }
    if (descents > closed.size() / 2) {
        std::reverse(closed.begin(), closed.end());
    }
    std::sort(closed.begin(), closed.end(), closedBefore);
}

// `kept` (in order) with `fresh` (in any order) merged in.
void mergeClosed(std::vector<ClosedRow>& kept, std::vector<ClosedRow> fresh)
{
    // `kept` must already be in closedBefore order, since the merge relies on it; only `fresh` is
    // sorted here. No two entries share a row, so the order has no ties.
    if (fresh.empty()) {
        return;
    }
    std::sort(fresh.begin(), fresh.end(), closedBefore);
    std::vector<ClosedRow> merged;
    merged.reserve(kept.size() + fresh.size());
    std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(merged), closedBefore);
    kept = std::move(merged);
}

void buildClosedByTime(TradeIndex& index)
{
    index.closedByTime.clear();
    for (std::size_t i = 0; i < index.rows.size(); ++i) {
        if (hasPnl(index.rows[i])) {
            index.closedByTime.push_back(closedRowOf(index.rows[i], i));
        }
    }
    sortClosed(index.closedByTime);
}

// What a replaced row was in the time order.
struct ReplacedRow {
    std::uint32_t row;
    bool closed;
    // The result time before the replacement, needed to find the old entry because the row itself
    // has been overwritten by then.
    std::int64_t resultMs;
};

// The time order after the rows in `replaced` took new records in place.
void replaceClosed(TradeIndex& index, const std::vector<ReplacedRow>& replaced)
{
    std::vector<ClosedRow>& order = index.closedByTime;
    // Each single replacement may shift much of the array, so beyond 8 one pass drops all the old
    // entries and one merge puts the new ones in.
    if (replaced.size() > 8) {
        std::vector<bool> gone(index.rows.size(), false);
        std::vector<ClosedRow> fresh;
        for (const ReplacedRow& r : replaced) {
            gone[r.row] = true;
            if (hasPnl(index.rows[r.row])) {
                fresh.push_back(closedRowOf(index.rows[r.row], r.row));
            }
        }
        // This also removes rows that lost their P&L; they were not added to `fresh`, so they stay
        // out.
        std::erase_if(order, [&](const ClosedRow& c) { return gone[c.row]; });
        mergeClosed(order, std::move(fresh));
        return;
    }
    for (const ReplacedRow& r : replaced) {
        const TradeRow& row = index.rows[r.row];
        // closedBefore looks only at the time and the row, so the other members of the probe are
        // fillers. The result is the entry itself when it is present, else the place to insert it.
        // Entries of rows still waiting their turn hold their old times, so the array remains
        // sorted throughout.
        const auto at = [&](std::int64_t millis) {
            return std::lower_bound(order.begin(), order.end(), ClosedRow{millis, r.row, 0, nullptr, 0, 0, 0},
                                    closedBefore);
        };
        if (!r.closed) {
            if (hasPnl(row)) {
                order.insert(at(row.resultMs), closedRowOf(row, r.row));
            }
            continue;
        }
        const auto old = at(r.resultMs);
        if (old == order.end() || old->row != r.row) {
            buildClosedByTime(index); // not where the row said it was: read the order afresh
            return;
        }
        if (!hasPnl(row)) {
            order.erase(old);
            continue;
        }
        // Moved to its new place: only the entries between the two places shift.
        const ClosedRow now = closedRowOf(row, r.row);
        // With times 10, 20, 30, 40 and the first becoming 35, `to` lands on 40, the rotation
        // gives 20, 30, 10, 40, and the write over 10 gives 20, 30, 35, 40. The search leaves out
        // the old entry, whose key is out of date.
        if (closedBefore(*old, now)) {
            const auto to = std::lower_bound(old + 1, order.end(), now, closedBefore);
            std::rotate(old, old + 1, to);
            *(to - 1) = now;
        } else {
            // An unchanged time also comes here: `to` is then `old`, the rotation moves nothing,
            // and the write still brings in the new record pointer and figures.
            const auto to = std::lower_bound(order.begin(), old, now, closedBefore);
            std::rotate(to, old, old + 1);
            *to = now;
        }
    }
}

} // namespace

TradeIndex buildTradeIndex(const Journal& journal)
{
    TradeIndex index;
    // Must be set before the first row is read, as tradeRowOf takes the owner of a trade without
    // an account from it.
    index.firstAccountId = std::string(firstAccountId(journal));
    index.rows.reserve(journal.trades.size());
    for (std::size_t i = 0; i < journal.trades.size(); ++i) {
        // Missing records get no row: for A, missing, B the rows are 0 and 1, with `at` 0 and 2.
        if (const TradePtr& t = journal.trades[i]) {
            TradeRow row = tradeRowOf(*t, index);
            row.at = static_cast<std::uint32_t>(i);
            index.rows.push_back(row);
        }
    }
    buildClosedByTime(index);
    countRows(index);
    return index;
}

namespace {

// Where `before` and `after` agree: the records both hold at the same place at the front and at
// the back (most commits replace one record or add one at the front).
struct CommonEnds {
    std::size_t head = 0;
    std::size_t tail = 0;
};

CommonEnds commonEnds(const std::vector<TradePtr>& old, const std::vector<TradePtr>& now)
{
    CommonEnds ends;
    std::size_t& head = ends.head;
    // Missing records end the run, so each position in the head or tail has a row to carry. The
    // tail loop is bounded by what the head left, so no record is counted in both: A, B, C
    // becoming X, A, B, C gives head 0 and tail 3.
    while (head < old.size() && head < now.size() && old[head] == now[head] && old[head]) {
        ++head;
    }
    std::size_t& tail = ends.tail;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail] && now[now.size() - 1 - tail]) {
        ++tail;
    }
    return ends;
}

// Drops the ranges no row uses once they are most of a side list (`used` entries are in use).
void compactRanges(std::vector<TradeRow>& rows, std::vector<std::uint32_t>& list, std::uint32_t TradeRow::*at,
                   std::uint16_t TradeRow::*count, std::size_t used)
{
    // With 500 entries in use the list is rewritten only once it is longer than 2024, so small
    // lists are left alone and the cost of copying is spread over many commits.
    if (list.size() <= 2 * used + 1024) {
        return;
    }
    std::vector<std::uint32_t> compact;
    compact.reserve(used);
    for (TradeRow& row : rows) {
        const auto start = static_cast<std::uint32_t>(compact.size());
        // The old start is read here, before the next line replaces it with the start in the new
        // list.
        compact.insert(compact.end(), list.begin() + row.*at, list.begin() + row.*at + row.*count);
        row.*at = start;
    }
    list = std::move(compact);
}

void compactRanges(TradeIndex& index)
{
    compactRanges(index.rows, index.tagIds, &TradeRow::tagsAt, &TradeRow::tagCount, index.tagsInUse);
    compactRanges(index.rows, index.violations, &TradeRow::violationsAt, &TradeRow::violationCount,
                  index.violationsInUse);
}

} // namespace

TradeIndex updateTradeIndex(const TradeIndex& previous, const Journal& before, const Journal& after)
{
    // Trades without an account belong to the first one, so a different first account can change
    // the owner in rows whose records did not change.
    if (firstAccountId(after) != previous.firstAccountId) {
        return buildTradeIndex(after);
    }
    const std::vector<TradePtr>& old = before.trades;
    const std::vector<TradePtr>& now = after.trades;
    const auto [head, tail] = commonEnds(old, now);
    // Counts positions on the new side only, so a pure deletion gives 0. For 1000 trades a rebuild
    // starts above 1000 / 4 + 64 = 314.
    const std::size_t changed = now.size() - head - tail;
    if (changed > now.size() / 4 + 64) {
        return buildTradeIndex(after);
    }
    // Row positions in `previous` of the old records (missing records have no row).
    std::vector<std::uint32_t> oldRows;
    // Fewer rows than records means some records were missing, and positions then need the table
    // below. This relies on `previous` having been made from `before`.
    const bool oldHasGaps = previous.rows.size() != old.size();
    if (oldHasGaps) {
        oldRows.assign(old.size(), std::numeric_limits<std::uint32_t>::max());
        std::uint32_t r = 0;
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (old[i]) {
                oldRows[i] = r++;
            }
        }
    }
    const auto previousRow = [&](std::size_t oldPosition) -> std::uint32_t {
        return oldHasGaps ? oldRows[oldPosition] : static_cast<std::uint32_t>(oldPosition);
    };

    TradeIndex index;
    index.firstAccountId = previous.firstAccountId;
    // Copied whole because carried rows hold ids into it; new rows add their texts behind.
    index.names = previous.names;
    index.rows.reserve(now.size());
    // Kept rows keep their ranges, so the side lists are carried whole (and compacted below when
    // most of them are ranges no row uses).
    index.tagIds = previous.tagIds;
    index.violations = previous.violations;

    constexpr std::uint32_t kGone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> movedTo(previous.rows.size(), kGone); // previous row -> row
    std::vector<ClosedRow> fresh;                                     // new rows with a P&L
    // Copies a row to its new place and notes where it went, so that its closed entry can be
    // renumbered later. A row has one closed entry in the old order, so a second copy needs an
    // entry of its own.
    const auto carry = [&](std::size_t oldPosition, std::size_t position) {
        const std::uint32_t from = previousRow(oldPosition);
        const TradeRow& row = previous.rows[from];
        if (movedTo[from] == kGone) {
            movedTo[from] = static_cast<std::uint32_t>(index.rows.size());
        } else if (hasPnl(row)) {
            fresh.push_back(closedRowOf(row, index.rows.size())); // the same record held twice
        }
        index.rows.push_back(row);
        index.rows.back().at = static_cast<std::uint32_t>(position);
    };
    // Looking up by pointer lets a record that only moved within the changed stretch keep its row.
    // If a record stands there twice, emplace keeps the first position.
    std::unordered_map<const Trade*, std::size_t> middle; // old record -> old position
    for (std::size_t i = head; i < old.size() - tail; ++i) {
        if (old[i]) {
            middle.emplace(old[i].get(), i);
        }
    }
    for (std::size_t i = 0; i < head; ++i) {
        carry(i, i);
    }
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (!now[i]) {
            continue;
        }
        const auto found = middle.find(now[i].get());
        if (found != middle.end()) {
            carry(found->second, i);
        } else {
            TradeRow row = tradeRowOf(*now[i], index);
            row.at = static_cast<std::uint32_t>(i);
            if (hasPnl(row)) {
                fresh.push_back(closedRowOf(row, index.rows.size()));
            }
            index.rows.push_back(row);
        }
    }
    for (std::size_t i = old.size() - tail; i < old.size(); ++i) {
        // The subtraction may wrap below zero, but adding now.size() brings it back: with 3 old
        // and 4 new records, 2 becomes 3.
        carry(i, i - old.size() + now.size());
    }
    // The kept rows keep their time order unless the commit reordered records of equal time.
    index.closedByTime.reserve(previous.closedByTime.size() + fresh.size());
    bool ordered = true;
    for (const ClosedRow& c : previous.closedByTime) {
        if (movedTo[c.row] == kGone) {
            continue;
        }
        ClosedRow moved = c;
        moved.row = movedTo[c.row];
        // Times are unchanged but row numbers are not, so two records of equal time that swapped
        // places are now the wrong way round and call for the sort below, which the merge depends
        // on.
        ordered = ordered && (index.closedByTime.empty() || closedBefore(index.closedByTime.back(), moved));
        index.closedByTime.push_back(moved);
    }
    if (!ordered) {
        std::sort(index.closedByTime.begin(), index.closedByTime.end(), closedBefore);
    }
    mergeClosed(index.closedByTime, std::move(fresh));
    // The totals come first because compactRanges uses them to judge how much of each list is
    // unused.
    countRows(index);
    compactRanges(index);
    return index;
}

void carryTradeIndex(TradeIndex& index, const Journal& before, const Journal& after)
{
    const std::vector<TradePtr>& old = before.trades;
    const std::vector<TradePtr>& now = after.trades;
    const auto [head, tail] = commonEnds(old, now);
    const std::size_t changed = now.size() - head - tail;
    // Equal sizes of records and rows also mean that no old record was missing, so one position
    // serves for the record and its row.
    const bool inPlace = old.size() == now.size() && index.rows.size() == now.size() &&
                         firstAccountId(after) == index.firstAccountId && changed <= 64;
    if (!inPlace) {
        index = updateTradeIndex(index, before, after);
        return;
    }
    // Checked in a loop of its own, before anything is altered, because updateTradeIndex needs the
    // index still matching `before`.
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (!now[i]) {
            // A missing record leaves no row: the rows would no longer line up with the records.
            index = updateTradeIndex(index, before, after);
            return;
        }
    }
    std::vector<ReplacedRow> replaced;
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (now[i] != old[i]) {
            const TradeRow& was = index.rows[i];
            // `was` refers to the slot that is overwritten below, so its old time and its share of
            // the totals must be taken first.
            replaced.push_back({static_cast<std::uint32_t>(i), hasPnl(was), was.resultMs});
            countRow(index, was, false);
            index.rows[i] = tradeRowOf(*now[i], index);
            index.rows[i].at = static_cast<std::uint32_t>(i);
            countRow(index, index.rows[i], true);
        }
    }
    // Runs once all new rows are in place, since it reads them, and may rebuild the whole order
    // from them.
    replaceClosed(index, replaced);
    compactRanges(index);
}

} // namespace qm
