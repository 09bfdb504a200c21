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
            index.violations.push_back(names.id(c.ruleName) << 1 | (c.severity == Severity::Critical ? 1u : 0u));
            ++violations;
        }
    }
    row.violationCount = static_cast<std::uint16_t>(violations);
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

TradeIndex buildTradeIndex(const Journal& journal)
{
    TradeIndex index;
    index.firstAccountId = std::string(firstAccountId(journal));
    index.rows.reserve(journal.trades.size());
    for (std::size_t i = 0; i < journal.trades.size(); ++i) {
        if (const TradePtr& t = journal.trades[i]) {
            TradeRow row = tradeRowOf(*t, index);
            row.at = static_cast<std::uint32_t>(i);
            index.rows.push_back(row);
        }
    }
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

// Drops the ranges no row uses once they are most of a side list.
void compactRanges(std::vector<TradeRow>& rows, std::vector<std::uint32_t>& list, std::uint32_t TradeRow::*at,
                   std::uint16_t TradeRow::*count)
{
    std::size_t used = 0;
    for (const TradeRow& row : rows) {
        used += row.*count;
    }
    if (list.size() <= 2 * used + 1024) {
        return;
    }
    std::vector<std::uint32_t> compact;
    compact.reserve(used);
    for (TradeRow& row : rows) {
        const auto start = static_cast<std::uint32_t>(compact.size());
        compact.insert(compact.end(), list.begin() + row.*at, list.begin() + row.*at + row.*count);
        row.*at = start;
    }
    list = std::move(compact);
}

} // namespace

TradeIndex updateTradeIndex(const TradeIndex& previous, const Journal& before, const Journal& after)
{
    if (firstAccountId(after) != previous.firstAccountId) {
        return buildTradeIndex(after);
    }
    const std::vector<TradePtr>& old = before.trades;
    const std::vector<TradePtr>& now = after.trades;
    const auto [head, tail] = commonEnds(old, now);
    const std::size_t changed = now.size() - head - tail;
    if (changed > now.size() / 4 + 64) {
        return buildTradeIndex(after);
    }
    // Row positions in `previous` of the old records (missing records have no row).
    std::vector<std::uint32_t> oldRows;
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
    const auto previousRow = [&](std::size_t oldPosition) -> const TradeRow& {
        return previous.rows[oldHasGaps ? oldRows[oldPosition] : oldPosition];
    };

    TradeIndex index;
    index.firstAccountId = previous.firstAccountId;
    index.names = previous.names;
    index.rows.reserve(now.size());
    // Kept rows keep their ranges, so the side lists are carried whole (and compacted below when
    // most of them are ranges no row uses).
    index.tagIds = previous.tagIds;
    index.violations = previous.violations;

    const auto keep = [&](const TradeRow& row, std::size_t position) {
        index.rows.push_back(row);
        index.rows.back().at = static_cast<std::uint32_t>(position);
    };
    std::unordered_map<const Trade*, std::size_t> middle; // old record -> old position
    for (std::size_t i = head; i < old.size() - tail; ++i) {
        if (old[i]) {
            middle.emplace(old[i].get(), i);
        }
    }
    for (std::size_t i = 0; i < head; ++i) {
        keep(previousRow(i), i);
    }
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (!now[i]) {
            continue;
        }
        const auto found = middle.find(now[i].get());
        if (found != middle.end()) {
            keep(previousRow(found->second), i);
        } else {
            keep(tradeRowOf(*now[i], index), i);
        }
    }
    for (std::size_t i = old.size() - tail; i < old.size(); ++i) {
        keep(previousRow(i), i - old.size() + now.size());
    }
    compactRanges(index.rows, index.tagIds, &TradeRow::tagsAt, &TradeRow::tagCount);
    compactRanges(index.rows, index.violations, &TradeRow::violationsAt, &TradeRow::violationCount);
    return index;
}

void carryTradeIndex(TradeIndex& index, const Journal& before, const Journal& after)
{
    const std::vector<TradePtr>& old = before.trades;
    const std::vector<TradePtr>& now = after.trades;
    const auto [head, tail] = commonEnds(old, now);
    const std::size_t changed = now.size() - head - tail;
    const bool inPlace = old.size() == now.size() && index.rows.size() == now.size() &&
                         firstAccountId(after) == index.firstAccountId && changed <= 64;
    if (!inPlace) {
        index = updateTradeIndex(index, before, after);
        return;
    }
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (!now[i]) {
            // A missing record leaves no row: the rows would no longer line up with the records.
            index = updateTradeIndex(index, before, after);
            return;
        }
    }
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (now[i] != old[i]) {
            index.rows[i] = tradeRowOf(*now[i], index);
            index.rows[i].at = static_cast<std::uint32_t>(i);
        }
    }
    compactRanges(index.rows, index.tagIds, &TradeRow::tagsAt, &TradeRow::tagCount);
    compactRanges(index.rows, index.violations, &TradeRow::violationsAt, &TradeRow::violationCount);
}

} // namespace qm
