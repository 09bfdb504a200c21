#include "engine/trade_index.h"

#include "engine/account_passes.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace qm {

std::uint32_t NameIds::id(std::string_view name)
{
    const auto found = ids_.find(std::string(name));
    if (found != ids_.end()) {
        return found->second;
    }
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back(name);
    ids_.emplace(names_.back(), id);
    return id;
}

TradeRow tradeRowOf(const Trade& t, NameIds& names, std::vector<std::uint32_t>& tagIds,
                    std::string_view firstAccountId)
{
    TradeRow row{};
    row.trade = &t;
    row.openedMs = isoMillis(t.openedAt).value_or(kUnreadableMillis);
    row.resultMs = resultMillis(t);
    row.pnl = t.pnl.value_or(0);
    row.r = t.rMultiple.value_or(0);
    row.risk = t.plannedRisk;
    row.discipline = t.disciplineScore;
    row.account = names.id(tradeOwner(t, firstAccountId));
    row.setup = names.id(t.setup);
    row.tagsAt = static_cast<std::uint32_t>(tagIds.size());
    const std::size_t tags = std::min<std::size_t>(t.mistakeTags.size(), std::numeric_limits<std::uint16_t>::max());
    for (std::size_t i = 0; i < tags; ++i) {
        tagIds.push_back(names.id(t.mistakeTags[i]));
    }
    row.tagCount = static_cast<std::uint16_t>(tags);
    row.flags = static_cast<std::uint8_t>((t.isOpen() ? kTradeOpen : 0) | (t.pnl ? kTradeHasPnl : 0) |
                                          (isRuleBreaking(t) ? kTradeRuleBreaking : 0) |
                                          (t.followedPlan ? kTradeFollowedPlan : 0) |
                                          (t.isNewsTrade ? kTradeNews : 0));
    return row;
}

TradeIndex buildTradeIndex(const Journal& journal)
{
    TradeIndex index;
    index.firstAccountId = std::string(firstAccountId(journal));
    index.rows.reserve(journal.trades.size());
    for (const TradePtr& t : journal.trades) {
        if (t) {
            index.rows.push_back(tradeRowOf(*t, index.names, index.tagIds, index.firstAccountId));
        }
    }
    return index;
}

TradeIndex updateTradeIndex(const TradeIndex& previous, const Journal& before, const Journal& after)
{
    if (firstAccountId(after) != previous.firstAccountId) {
        return buildTradeIndex(after);
    }
    // The rows of `before` by record (the previous index skipped missing records).
    const std::vector<TradePtr>& old = before.trades;
    const std::vector<TradePtr>& now = after.trades;
    // Most commits keep a long common head and tail (one record replaced, one added at the front):
    // those are matched position by position; only the middle needs a look-up.
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head] && old[head]) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail] &&
           now[now.size() - 1 - tail]) {
        ++tail;
    }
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
    // Kept rows keep their tag ranges, so the tag list is carried whole (and compacted below when
    // most of it is ranges no row uses).
    index.tagIds = previous.tagIds;

    std::unordered_map<const Trade*, std::size_t> middle; // old record -> old position
    for (std::size_t i = head; i < old.size() - tail; ++i) {
        if (old[i]) {
            middle.emplace(old[i].get(), i);
        }
    }
    for (std::size_t i = 0; i < head; ++i) {
        index.rows.push_back(previousRow(i));
    }
    for (std::size_t i = head; i < now.size() - tail; ++i) {
        if (!now[i]) {
            continue;
        }
        const auto found = middle.find(now[i].get());
        if (found != middle.end()) {
            index.rows.push_back(previousRow(found->second));
        } else {
            index.rows.push_back(tradeRowOf(*now[i], index.names, index.tagIds, index.firstAccountId));
        }
    }
    for (std::size_t i = old.size() - tail; i < old.size(); ++i) {
        index.rows.push_back(previousRow(i));
    }
    std::size_t used = 0;
    for (const TradeRow& row : index.rows) {
        used += row.tagCount;
    }
    if (index.tagIds.size() > 2 * used + 1024) {
        std::vector<std::uint32_t> compact;
        compact.reserve(used);
        for (TradeRow& row : index.rows) {
            const std::uint32_t at = static_cast<std::uint32_t>(compact.size());
            compact.insert(compact.end(), index.tagIds.begin() + row.tagsAt,
                           index.tagIds.begin() + row.tagsAt + row.tagCount);
            row.tagsAt = at;
        }
        index.tagIds = std::move(compact);
    }
    return index;
}

} // namespace qm
