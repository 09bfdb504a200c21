#include "store/mirror_rows.h"

#include <algorithm>
#include <deque>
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
    std::vector<std::size_t> tails; // positions (into match) ending the best run of each length
    std::vector<std::ptrdiff_t> previous(end - begin, kNone);
    for (std::size_t j = begin; j < end; ++j) {
        if (match[j] == kNone) {
            continue;
        }
        const auto at = std::lower_bound(tails.begin(), tails.end(), match[j],
                                         [&](std::size_t t, std::ptrdiff_t v) { return match[t] < v; });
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
    if (gap <= n) {
        return std::nullopt;
    }
    for (std::size_t t = 0; t < count; ++t) {
        keys[t] = static_cast<std::int64_t>(Wide{*low} + gap * static_cast<Wide>(t + 1) / (n + 1));
    }
    return keys;
}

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

std::uint64_t mirrorTextHash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

MirrorRowPlan planMirrorRows(const std::vector<MirrorRowState>& stored, const std::vector<TradePtr>& trades,
                             const std::function<std::string_view(std::size_t)>& textOf)
{
    const std::size_t m = stored.size();
    const std::size_t n = trades.size();
    std::vector<std::ptrdiff_t> match(n, kNone);

    const auto same = [&](std::size_t i, std::size_t j) {
        const auto& row = stored[i];
        if (row.trade) {
            return row.trade == trades[j];
        }
        const auto text = textOf(j);
        return text.size() == row.bytes && mirrorTextHash(text) == row.hash;
    };

    // Adding, editing or deleting a trade leaves long equal runs at both ends.
    std::size_t prefix = 0;
    while (prefix < std::min(m, n) && same(prefix, prefix)) {
        match[prefix] = static_cast<std::ptrdiff_t>(prefix);
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < std::min(m, n) - prefix && same(m - 1 - suffix, n - 1 - suffix)) {
        match[n - 1 - suffix] = static_cast<std::ptrdiff_t>(m - 1 - suffix);
        ++suffix;
    }

    if (prefix < m - suffix && prefix < n - suffix) {
        std::unordered_map<const Trade*, std::deque<std::size_t>> byRecord;
        std::unordered_map<std::uint64_t, std::deque<std::size_t>> byContent;
        for (std::size_t i = prefix; i < m - suffix; ++i) {
            if (stored[i].trade) {
                byRecord[stored[i].trade.get()].push_back(i);
            } else {
                byContent[stored[i].hash].push_back(i);
            }
        }
        for (std::size_t j = prefix; j < n - suffix; ++j) {
            std::deque<std::size_t>* candidates = nullptr;
            if (auto it = byRecord.find(trades[j].get()); it != byRecord.end()) {
                candidates = &it->second;
            } else if (!byContent.empty()) {
                const auto text = textOf(j);
                if (auto found = byContent.find(mirrorTextHash(text)); found != byContent.end()) {
                    candidates = &found->second;
                }
            }
            if (candidates && !candidates->empty() && same(candidates->front(), j)) {
                match[j] = static_cast<std::ptrdiff_t>(candidates->front());
                candidates->pop_front();
            }
        }
        keepIncreasing(match, prefix, n - suffix);
    }

    if (std::none_of(match.begin(), match.end(), [](std::ptrdiff_t i) { return i != kNone; })) {
        return rewriteEverything(n);
    }

    MirrorRowPlan plan;
    plan.keys.resize(n);
    std::vector<bool> used(m, false);
    for (std::size_t j = 0; j < n; ++j) {
        if (match[j] != kNone) {
            used[static_cast<std::size_t>(match[j])] = true;
            plan.keys[j] = stored[static_cast<std::size_t>(match[j])].key;
        }
    }
    for (std::size_t j = 0; j < n;) {
        if (match[j] != kNone) {
            ++j;
            continue;
        }
        const std::size_t runBegin = j;
        while (j < n && match[j] == kNone) {
            ++j;
        }
        const std::size_t run = j - runBegin;
        // Stored rows between the kept neighbours are free; their keys are in order already.
        const std::size_t freeBegin = runBegin > 0 ? static_cast<std::size_t>(match[runBegin - 1]) + 1 : 0;
        const std::size_t freeEnd = j < n ? static_cast<std::size_t>(match[j]) : m;
        if (run <= freeEnd - freeBegin) {
            for (std::size_t t = 0; t < run; ++t) {
                plan.keys[runBegin + t] = stored[freeBegin + t].key;
                used[freeBegin + t] = true;
            }
        } else {
            const std::int64_t* low = runBegin > 0 ? &plan.keys[runBegin - 1] : nullptr;
            const std::int64_t* high = j < n ? &plan.keys[j] : nullptr;
            auto keys = keysBetween(low, high, run);
            if (!keys) {
                return rewriteEverything(n);
            }
            std::copy(keys->begin(), keys->end(), plan.keys.begin() + static_cast<std::ptrdiff_t>(runBegin));
        }
        for (std::size_t t = runBegin; t < j; ++t) {
            plan.writes.push_back(t);
        }
    }
    plan.kept = std::move(match);
    for (std::size_t i = 0; i < m; ++i) {
        if (!used[i]) {
            plan.deletes.push_back(stored[i].key);
        }
    }
    return plan;
}

} // namespace qm
