/*
 * Compares the rows already stored with a new trade list and turns the difference into deletes,
 * writes and keys. planMirrorRows trims the equal runs at both ends, matches the middle by record
 * or content, thins those matches to an increasing run and finds a key for each trade left over.
 * When nothing matches or no key fits, the plan rewrites every row. applyMirrorRowPlan then moves
 * the remembered rows to the planned state, so it needs the same rows and trades the plan was made
 * from. Nothing here touches the database or keeps state between calls.
 */
#include "store/mirror_rows.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

namespace qm {
namespace {

constexpr std::ptrdiff_t kNone = -1;

// Keeps the longest run of matches whose stored indices increase along the journal, so that
// kept rows need no new keys; the other matches are dropped (their trades get rows of their own).
void keepIncreasing(std::vector<std::ptrdiff_t>& match, std::size_t begin, std::size_t end)
{
    // For stored indices 5, 2, 3, 7, 4 the tails end up at the positions of 2, 3 and 4; walking
    // back from the 4 keeps those three and drops 5 and 7.
    std::vector<std::size_t> tails; // positions (into match) ending the best run of each length
    std::vector<std::ptrdiff_t> previous(end - begin, kNone);
    for (std::size_t j = begin; j < end; ++j) {
        if (match[j] == kNone) {
            continue;
        }
        const auto at = std::lower_bound(tails.begin(), tails.end(), match[j],
                                         [&](std::size_t t, std::ptrdiff_t v) { return match[t] < v; });
        // The link must be read before tails changes, since push_back may invalidate the iterator.
        if (at != tails.begin()) {
            previous[j - begin] = static_cast<std::ptrdiff_t>(*(at - 1));
        }
        if (at == tails.end()) {
            tails.push_back(j);
        } else {
            *at = j;
        }
    }
    std::vector<bool> keep(end - begin, false);
    for (std::ptrdiff_t j = tails.empty() ? kNone : static_cast<std::ptrdiff_t>(tails.back()); j != kNone;
         j = previous[static_cast<std::size_t>(j) - begin]) {
        keep[static_cast<std::size_t>(j) - begin] = true;
    }
    for (std::size_t j = begin; j < end; ++j) {
        if (!keep[j - begin]) {
            match[j] = kNone;
        }
    }
}

// `count` increasing keys strictly between `low` and `high` (either may be open: null), or nothing when
// there is no room.
std::optional<std::vector<std::int64_t>> keysBetween(const std::int64_t* low, const std::int64_t* high,
                                                     std::size_t count)
{
    // 128 bits hold the distance between a large negative and a large positive key, and the
    // products below, which could overflow 64 bits.
    __extension__ typedef __int128 Wide;
    constexpr Wide kLimit = std::numeric_limits<std::int64_t>::max() / 2;
    std::vector<std::int64_t> keys(count);
    const Wide n = static_cast<Wide>(count);
    if (!low && !high) {
        for (std::size_t t = 0; t < count; ++t) {
            keys[t] = static_cast<std::int64_t>(t) * kMirrorKeyStep;
        }
        return keys;
    }
    if (!low) {
        if (Wide{*high} - n * kMirrorKeyStep < -kLimit) {
            return std::nullopt;
        }
        for (std::size_t t = 0; t < count; ++t) {
            keys[t] = *high - static_cast<std::int64_t>(count - t) * kMirrorKeyStep;
        }
        return keys;
    }
    if (!high) {
        if (Wide{*low} + n * kMirrorKeyStep > kLimit) {
            return std::nullopt;
        }
        for (std::size_t t = 0; t < count; ++t) {
            keys[t] = *low + static_cast<std::int64_t>(t + 1) * kMirrorKeyStep;
        }
        return keys;
    }
    const Wide gap = Wide{*high} - Wide{*low};
    // Strictly between low and high lie gap - 1 integers, so count fits only when gap exceeds it.
    // Low 10, high 14 and count 3 give 11, 12, 13. With gap at least n + 1 each step is 1 or more,
    // so the rounded-down keys stay distinct and below high.
    if (gap <= n) {
        return std::nullopt;
    }
    for (std::size_t t = 0; t < count; ++t) {
        keys[t] = static_cast<std::int64_t>(Wide{*low} + gap * static_cast<Wide>(t + 1) / (n + 1));
    }
    return keys;
}

// Prefix and suffix stay 0, so keys and kept cover every trade. The dereference is sound because
// keysBetween has no failing path when both ends are open.
MirrorRowPlan rewriteEverything(std::size_t count)
{
    MirrorRowPlan plan;
    plan.rewriteAll = true;
    plan.keys = *keysBetween(nullptr, nullptr, count);
    plan.kept.assign(count, kNone);
    plan.writes.resize(count);
    for (std::size_t j = 0; j < count; ++j) {
        plan.writes[j] = j;
    }
    return plan;
}

} // namespace

// std::hash promises equal results only within one run of the program, so this value must not be
// saved and compared after a restart.
std::uint64_t mirrorTextHash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

MirrorRowPlan planMirrorRows(const std::vector<MirrorRowState>& stored, const std::vector<TradePtr>& trades,
                             const std::function<std::string_view(std::size_t)>& textOf)
{
    const std::size_t m = stored.size();
    const std::size_t n = trades.size();

    // For a row with a record the pointer alone decides, so an edited trade must arrive as a new
    // object; one changed in place would count as unchanged. Without a record, equal length and
    // hash count as the same text, and the cheap length test comes first.
    const auto same = [&](std::size_t i, std::size_t j) {
        const auto& row = stored[i];
        if (row.trade) {
            return row.trade == trades[j];
        }
        const auto text = textOf(j);
        return text.size() == row.bytes && mirrorTextHash(text) == row.hash;
    };

    std::size_t prefix = 0;
    while (prefix < std::min(m, n) && same(prefix, prefix)) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // The bound keeps the suffix from reusing prefix rows: stored A A against trades A A A gives
    // prefix 2 and suffix 0, leaving the third A to get a row of its own.
    while (suffix < std::min(m, n) - prefix && same(m - 1 - suffix, n - 1 - suffix)) {
        ++suffix;
    }
    // The changed middle: stored rows [prefix, m - suffix), trades [prefix, n - suffix).
    const std::size_t storedEnd = m - suffix;
    const std::size_t tradesEnd = n - suffix;
    std::vector<std::ptrdiff_t> match(tradesEnd - prefix, kNone); // stored index per middle trade
    if (prefix < storedEnd && prefix < tradesEnd) {
        // Stored rows by record (or by content hash for rows read back at start), each key's rows
        // chained in stored order so that repeated ones are taken in turn.
        const std::size_t span = storedEnd - prefix;
        std::vector<std::ptrdiff_t> nextSame(span, kNone);
        std::unordered_map<const Trade*, std::ptrdiff_t> byRecord;
        std::unordered_map<std::uint64_t, std::ptrdiff_t> byContent;
        byRecord.reserve(span);
        // Going from the last row to the first leaves each map entry at the lowest stored index,
        // with nextSame leading to the next higher one.
        for (std::size_t i = storedEnd; i-- > prefix;) {
            const auto index = static_cast<std::ptrdiff_t>(i);
            const auto chain = [&](auto& map, const auto& key) {
                const auto [at, added] = map.try_emplace(key, index);
                if (!added) {
                    nextSame[i - prefix] = at->second;
                    at->second = index;
                }
            };
            if (stored[i].trade) {
                chain(byRecord, stored[i].trade.get());
            } else {
                chain(byContent, stored[i].hash);
            }
        }
        for (std::size_t j = prefix; j < tradesEnd; ++j) {
            std::ptrdiff_t* candidate = nullptr;
            // The record lookup needs no text; a trade is encoded and hashed only if the middle
            // still has rows without a record.
            if (auto it = byRecord.find(trades[j].get()); it != byRecord.end()) {
                candidate = &it->second;
            } else if (!byContent.empty()) {
                if (auto found = byContent.find(mirrorTextHash(textOf(j))); found != byContent.end()) {
                    candidate = &found->second;
                }
            }
            if (candidate && *candidate != kNone && same(static_cast<std::size_t>(*candidate), j)) {
                // Taking a row moves its chain on, so no row is matched twice: three equal trades
                // against two such rows leave the third unmatched.
                match[j - prefix] = *candidate;
                *candidate = nextSame[static_cast<std::size_t>(*candidate) - prefix];
            }
        }
        keepIncreasing(match, 0, match.size());
    }

    // Also reached when either list is empty; with no trades the plan is just to clear the table.
    if (prefix + suffix == 0 &&
        std::none_of(match.begin(), match.end(), [](std::ptrdiff_t i) { return i != kNone; })) {
        return rewriteEverything(n);
    }

    MirrorRowPlan plan;
    plan.prefix = prefix;
    plan.suffix = suffix;
    plan.keys.resize(match.size());
    // Marks middle rows whose key lives on, whether kept or overwritten by another trade. The
    // unmarked ones are deleted at the end.
    std::vector<bool> used(storedEnd > prefix ? storedEnd - prefix : 0, false);
    for (std::size_t t = 0; t < match.size(); ++t) {
        if (match[t] != kNone) {
            used[static_cast<std::size_t>(match[t]) - prefix] = true;
            plan.keys[t] = stored[static_cast<std::size_t>(match[t])].key;
        }
    }
    // The stored index and key just before and after the middle.
    const std::ptrdiff_t before = static_cast<std::ptrdiff_t>(prefix) - 1;
    // With no prefix the index before is -1, and with no suffix this one equals m; both stand for
    // an open end when new keys are chosen.
    const std::ptrdiff_t after = static_cast<std::ptrdiff_t>(storedEnd);
    for (std::size_t t = 0; t < match.size();) {
        if (match[t] != kNone) {
            ++t;
            continue;
        }
        const std::size_t runBegin = t;
        while (t < match.size() && match[t] == kNone) {
            ++t;
        }
        const std::size_t run = t - runBegin;
        // Stored rows between the kept neighbours are free; their keys are in order already.
        const std::ptrdiff_t lowRow = runBegin > 0 ? match[runBegin - 1] : before;
        const std::ptrdiff_t highRow = t < match.size() ? match[t] : after;
        const auto freeBegin = static_cast<std::size_t>(lowRow + 1);
        const auto freeEnd = static_cast<std::size_t>(highRow);
        // Replacing B in A B C finds one free row for one trade, so the new trade overwrites B's
        // key and nothing is deleted. Inserting X between A and B finds none, and X gets the key
        // halfway between theirs.
        if (run <= freeEnd - freeBegin) {
            for (std::size_t r = 0; r < run; ++r) {
                plan.keys[runBegin + r] = stored[freeBegin + r].key;
                used[freeBegin + r - prefix] = true;
            }
        } else {
            const std::int64_t* low = lowRow >= 0 ? &stored[static_cast<std::size_t>(lowRow)].key : nullptr;
            const std::int64_t* high = static_cast<std::size_t>(highRow) < m
                                           ? &stored[static_cast<std::size_t>(highRow)].key
                                           : nullptr;
            // These keys may equal that of a free row about to be deleted: between 0 and 2 steps,
            // three trades get half, one and one and a half steps. This is why deletes must run
            // before writes.
            auto keys = keysBetween(low, high, run);
            // Each new row put directly after the same one halves the gap: from 2^32, 32 such
            // inserts fit and the next one lands here. Fresh keys for all trades restore the full
            // spacing.
            if (!keys) {
                return rewriteEverything(n);
            }
            std::copy(keys->begin(), keys->end(), plan.keys.begin() + static_cast<std::ptrdiff_t>(runBegin));
        }
        for (std::size_t r = runBegin; r < t; ++r) {
            plan.writes.push_back(prefix + r);
        }
    }
    for (std::size_t i = prefix; i < storedEnd; ++i) {
        if (!used[i - prefix]) {
            plan.deletes.push_back(stored[i].key);
        }
    }
    plan.kept = std::move(match);
    return plan;
}

void applyMirrorRowPlan(std::vector<MirrorRowState>& stored, const MirrorRowPlan& plan,
                        const std::vector<TradePtr>& trades,
                        const std::function<std::uint64_t(std::size_t)>& bytesOf)
{
    // Built before stored changes, because the kept indices refer to the old positions. Kept rows
    // carry their known length over; bytesOf is asked for the written ones.
    std::vector<MirrorRowState> middle(plan.keys.size());
    for (std::size_t t = 0; t < middle.size(); ++t) {
        const std::size_t j = plan.prefix + t;
        middle[t].trade = trades[j];
        middle[t].key = plan.keys[t];
        middle[t].bytes =
            plan.kept[t] >= 0 ? stored[static_cast<std::size_t>(plan.kept[t])].bytes : bytesOf(j);
    }
    if (plan.rewriteAll) {
        stored = std::move(middle);
        return;
    }
    // Rows read back at start were recognised by their content; from now on they are known by
    // their record, so later commits compare pointers instead of hashing every unchanged text.
    for (std::size_t i = 0; i < plan.prefix; ++i) {
        if (!stored[i].trade) {
            stored[i].trade = trades[i];
        }
    }
    // Counted from the end of both lists, whose lengths may differ until the middle is replaced.
    for (std::size_t k = 0; k < plan.suffix; ++k) {
        MirrorRowState& row = stored[stored.size() - 1 - k];
        if (!row.trade) {
            row.trade = trades[trades.size() - 1 - k];
        }
    }
    // Only the middle is replaced; the rows around it move without being copied.
    const auto first = stored.begin() + static_cast<std::ptrdiff_t>(plan.prefix);
    const auto last = stored.end() - static_cast<std::ptrdiff_t>(plan.suffix);
    // Overwrites as many old middle rows as possible, then inserts the surplus or erases the rest:
    // 2 old and 3 new rows mean two moves and one insert.
    const auto common = std::min<std::ptrdiff_t>(last - first, static_cast<std::ptrdiff_t>(middle.size()));
    std::move(middle.begin(), middle.begin() + common, first);
    if (static_cast<std::ptrdiff_t>(middle.size()) > common) {
        stored.insert(first + common, std::make_move_iterator(middle.begin() + common),
                      std::make_move_iterator(middle.end()));
    } else {
        stored.erase(first + common, last);
    }
}

} // namespace qm
