#include "engine/review_index.h"

#include "engine/rule_checks.h"
#include "engine/shared_ends.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "model/journal_ops.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace qm {
namespace {

// The canonical text's yyyy, MM and dd as one number yyyymmdd.
std::uint32_t daysKey(std::string_view s)
{
    std::uint32_t v = 0;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        v = v * 10 + static_cast<std::uint32_t>(s[i] - '0');
    }
    return v;
}

// Which comparison row owns a trade, as accountComparison decides it: the first account carrying
// the trade's id, the first account for a trade without one. Journals hold a handful of accounts,
// so comparing the ids beats hashing them.
class Owners
{
public:
    explicit Owners(const Journal& journal)
    {
        keys_.reserve(journal.accounts.size());
        for (const auto& a : journal.accounts) {
            keys_.push_back(a.id ? std::string_view(*a.id) : std::string_view());
        }
        if (keys_.size() > kLinearLimit) {
            for (std::size_t i = 0; i < keys_.size(); ++i) {
                map_.try_emplace(keys_[i], static_cast<std::int32_t>(i));
            }
        }
    }

    // `id` is the trade's accountId, none when it has none.
    std::int32_t of(const char* idData, std::size_t idSize) const
    {
        if (keys_.empty()) {
            return -1;
        }
        if (idData == nullptr) {
            return 0;
        }
        const std::string_view id(idData, idSize);
        if (keys_.size() > kLinearLimit) {
            const auto it = map_.find(id);
            return it == map_.end() ? -1 : it->second;
        }
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == id) {
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }

    std::string_view key(std::int32_t owner) const { return keys_[static_cast<std::size_t>(owner)]; }

private:
    static constexpr std::size_t kLinearLimit = 16;
    std::vector<std::string_view> keys_;
    std::unordered_map<std::string_view, std::int32_t> map_;
};

// What the first pass copies out of a trade record. Each pass has a short body with no
// dependence between trades, so the processor keeps many trades' cache misses in flight at
// once; one long body per trade would wait for them one trade at a time.
struct Gathered {
    const char* at; // result time text
    std::size_t atSize;
    const char* id; // accountId text, null without one
    std::size_t idSize;
    const RuleCheck* checks;
    const RuleCheck* checksEnd;
    double pnl;
    double r;
    double discipline;
    bool closed;
    bool followedPlan;
};

// Asks for the cache lines of the record fields the first pass copies.
void prefetchRecord(const Trade& t)
{
    prefetchMember(t.accountId);
    prefetchMember(t.openedAt);
    prefetchMember(t.closedAt);
    prefetchMember(t.pnl);
    prefetchMember(t.rMultiple);
    prefetchMember(t.ruleChecks);
    prefetchMember(t.followedPlan);
}

void prefetchEnds(const char* text, std::size_t size)
{
    if (text != nullptr) {
        __builtin_prefetch(text);
        __builtin_prefetch(text + size);
    }
}

struct CanonicalText {
    char text[24];
};

// The passes' working arrays, kept per thread: a long journal's arrays take megabytes, and fresh
// ones on every recomputation would be faulted in and zeroed page by page each time.
struct Scratch {
    std::vector<Gathered> gathered;
    std::vector<std::int32_t> owner;
    std::vector<CanonicalText> texts;
    std::vector<std::int64_t> millis;
    std::vector<std::uint8_t> canonical;
    std::vector<std::uint8_t> breaking;
    std::vector<TimedIndex> keyed;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

// What a row takes from the journal besides its trade.
struct RowContext {
    explicit RowContext(const Journal& journal)
        : owners(journal), activeId(activeAccountId(journal)),
          firstId(!journal.accounts.empty() && journal.accounts.front().id
                      ? std::string_view(*journal.accounts.front().id)
                      : std::string_view()),
          activeOwner(journal.accounts.size())
    {
        for (std::size_t i = 0; i < activeOwner.size(); ++i) {
            activeOwner[i] = owners.key(static_cast<std::int32_t>(i)) == activeId;
        }
    }

    bool active(std::int32_t owner, const Trade& t) const
    {
        if (owner >= 0) {
            return activeOwner[static_cast<std::size_t>(owner)];
        }
        return (t.accountId ? std::string_view(*t.accountId) : firstId) == activeId;
    }

    Owners owners;
    std::string activeId;
    std::string_view firstId;
    std::vector<bool> activeOwner;
};

constexpr ReviewTradeTime kNoTime{nullptr, 0, -1, kUnreadableMillis};

// Per account the greatest result time text over its trades, the first of equal ones. Two
// canonical texts order as their times, so the texts are compared only when either is not.
std::vector<std::string_view> lastTradeTimes(const std::vector<ReviewTradeTime>& times, std::size_t accounts)
{
    std::vector<std::string_view> last(accounts);
    std::vector<std::int64_t> lastMs(accounts, kUnreadableMillis);
    for (const ReviewTradeTime& t : times) {
        if (t.owner < 0) {
            continue;
        }
        const auto owner = static_cast<std::size_t>(t.owner);
        const std::string_view at(t.text, t.size);
        const bool later = last[owner].data() == nullptr ||
                           (t.canonicalMs != kUnreadableMillis && lastMs[owner] != kUnreadableMillis
                                ? t.canonicalMs > lastMs[owner]
                                : at > last[owner]);
        if (later) {
            last[owner] = at;
            lastMs[owner] = t.canonicalMs;
        }
    }
    return last;
}

} // namespace

ReviewIndex buildReviewIndex(const Journal& journal)
{
    const RowContext context(journal);
    const Owners& owners = context.owners;

    ReviewIndex index;
    const auto& trades = journal.trades;
    const std::size_t n = trades.size();

    // 1. The record fields.
    constexpr std::size_t kAhead = 8;
    Scratch& work = scratch();
    auto& gathered = work.gathered;
    gathered.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && trades[i + kAhead]) {
            prefetchRecord(*trades[i + kAhead]);
        }
        if (!trades[i]) {
            gathered[i] = Gathered{};
            continue;
        }
        const Trade& t = *trades[i];
        const std::string_view at = resultTimeText(t);
        gathered[i] = {at.data(),
                       at.size(),
                       t.accountId ? t.accountId->data() : nullptr,
                       t.accountId ? t.accountId->size() : 0,
                       t.ruleChecks.data(),
                       t.ruleChecks.data() + t.ruleChecks.size(),
                       t.pnl.value_or(0),
                       t.rMultiple.value_or(0),
                       t.disciplineScore,
                       t.pnl.has_value(),
                       t.followedPlan};
    }
    // 2. The owners, from the account id texts.
    auto& owner = work.owner;
    owner.assign(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && gathered[i + kAhead].id != nullptr) {
            prefetchEnds(gathered[i + kAhead].id, gathered[i + kAhead].idSize);
        }
        if (trades[i]) {
            owner[i] = owners.of(gathered[i].id, gathered[i].idSize);
        }
    }
    // 3. The time texts copied next to each other, then read.
    auto& texts = work.texts;
    texts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            prefetchEnds(gathered[i + kAhead].at, gathered[i + kAhead].atSize);
        }
        if (gathered[i].atSize == sizeof(CanonicalText::text)) {
            std::memcpy(texts[i].text, gathered[i].at, sizeof(CanonicalText::text));
        }
    }
    auto& millis = work.millis;
    millis.assign(n, kUnreadableMillis);
    auto& canonical = work.canonical;
    canonical.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (gathered[i].atSize == sizeof(CanonicalText::text)) {
            if (const auto ms =
                    canonicalMillis(std::string_view(texts[i].text, sizeof(CanonicalText::text)))) {
                millis[i] = *ms;
                canonical[i] = 1;
            }
        }
    }
    // 4. The checks of the closed trades that followed their plan (the others break it anyway).
    auto& breaking = work.breaking;
    breaking.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && gathered[i + kAhead].closed && gathered[i + kAhead].followedPlan) {
            for (const RuleCheck* c = gathered[i + kAhead].checks; c != gathered[i + kAhead].checksEnd; ++c) {
                __builtin_prefetch(&c->passed);
            }
        }
        const Gathered& g = gathered[i];
        if (!g.closed) {
            continue;
        }
        if (!g.followedPlan) {
            breaking[i] = 1;
            continue;
        }
        // Every verdict is read before any name: no load waits on another.
        bool anyFailed = false;
        for (const RuleCheck* c = g.checks; c != g.checksEnd; ++c) {
            anyFailed |= !c->passed;
        }
        bool broke = false;
        for (const RuleCheck* c = g.checks; anyFailed && !broke && c != g.checksEnd; ++c) {
            broke = !c->passed && !isExcludedFromViolations(c->ruleName);
        }
        breaking[i] = broke ? 1 : 0;
    }

    auto& keyed = work.keyed;
    keyed.clear();
    index.closed.reserve(n);
    keyed.reserve(n);
    index.times.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!trades[i]) {
            index.times[i] = kNoTime;
            continue;
        }
        const Gathered& g = gathered[i];
        const std::string_view at(g.at, g.atSize);
        index.times[i] = {g.at, static_cast<std::uint32_t>(g.atSize), owner[i],
                          canonical[i] ? millis[i] : kUnreadableMillis};
        if (!g.closed) {
            continue;
        }
        ReviewTradeRow row{};
        row.resultMs = canonical[i] ? millis[i] : isoMillis(at).value_or(kUnreadableMillis);
        row.pnl = g.pnl;
        row.r = g.r;
        row.discipline = g.discipline;
        row.position = static_cast<std::uint32_t>(i);
        row.dayCode =
            canonical[i] ? daysKey(std::string_view(texts[i].text, sizeof(CanonicalText::text))) : 0;
        row.owner = owner[i];
        const bool active = context.active(owner[i], *trades[i]);
        row.flags =
            static_cast<std::uint8_t>((active ? kRowActiveScope : 0) | (breaking[i] ? kRowRuleBreaking : 0));
        keyed.push_back({row.resultMs, static_cast<std::uint32_t>(index.closed.size())});
        index.closed.push_back(row);
    }
    index.timeOrder = indicesByTime(std::move(keyed));
    index.lastTradeAt = lastTradeTimes(index.times, journal.accounts.size());
    return index;
}

} // namespace qm

namespace qm {
namespace {

// The time entry and, for a closed trade, the row of one record, as the passes of the build
// compute them.
ReviewTradeTime timeOf(const Trade& t, const RowContext& context)
{
    const std::string_view at = resultTimeText(t);
    const std::int32_t owner =
        context.owners.of(t.accountId ? t.accountId->data() : nullptr, t.accountId ? t.accountId->size() : 0);
    return {at.data(), static_cast<std::uint32_t>(at.size()), owner,
            canonicalMillis(at).value_or(kUnreadableMillis)};
}

ReviewTradeRow rowOf(const Trade& t, const ReviewTradeTime& time, std::uint32_t position,
                     const RowContext& context)
{
    const std::string_view at(time.text, time.size);
    const bool canonical = time.canonicalMs != kUnreadableMillis;
    ReviewTradeRow row{};
    row.resultMs = canonical ? time.canonicalMs : isoMillis(at).value_or(kUnreadableMillis);
    row.pnl = *t.pnl;
    row.r = t.rMultiple.value_or(0);
    row.discipline = t.disciplineScore;
    row.position = position;
    row.dayCode = canonical ? daysKey(at) : 0;
    row.owner = time.owner;
    row.flags = static_cast<std::uint8_t>((context.active(time.owner, t) ? kRowActiveScope : 0) |
                                          (isRuleBreaking(t) ? kRowRuleBreaking : 0));
    return row;
}

// Every row reads the account ids, in order, and the active account besides its own trade.
bool sameRowInputs(const Journal& a, const Journal& b)
{
    if (a.accounts.size() != b.accounts.size() || activeAccountId(a) != activeAccountId(b)) {
        return false;
    }
    for (std::size_t i = 0; i < a.accounts.size(); ++i) {
        if (a.accounts[i].id != b.accounts[i].id) {
            return false;
        }
    }
    return true;
}

// Records both versions hold at the same place in their order: `before[from, from + length)`
// is `after[to, to + length)`.
struct SharedRun {
    std::size_t from;
    std::size_t to;
    std::size_t length;
};

// The records the two versions share, by pointer and in order, when at most `limit` records are
// removed or added. An add puts one record in front, an edit replaces one, a delete removes one:
// after the common front and back, the rest is walked with a short look-ahead that tells a removed
// or added record from a replaced one. The matching need not be the longest: every record outside
// it is simply read again.
std::optional<std::vector<SharedRun>> sharedRuns(const std::vector<TradePtr>& before,
                                                 const std::vector<TradePtr>& after, std::size_t limit)
{
    const std::size_t nb = before.size();
    const std::size_t na = after.size();
    const SharedEnds ends = sharedEnds(before, after);
    const std::size_t front = ends.head;
    const std::size_t back = ends.tail;
    std::vector<SharedRun> runs;
    if (front > 0) {
        runs.push_back({0, 0, front});
    }
    constexpr std::size_t kLookAhead = 8;
    std::size_t i = front;
    std::size_t j = front;
    const std::size_t iEnd = nb - back;
    const std::size_t jEnd = na - back;
    std::size_t changes = 0;
    while (i < iEnd && j < jEnd) {
        if (before[i] == after[j]) {
            std::size_t length = 1;
            while (i + length < iEnd && j + length < jEnd && before[i + length] == after[j + length]) {
                ++length;
            }
            runs.push_back({i, j, length});
            i += length;
            j += length;
            continue;
        }
        std::size_t skipBefore = 1; // a replaced record: one removed, one added
        std::size_t skipAfter = 1;
        for (std::size_t d = 1; d <= kLookAhead; ++d) {
            if (i + d < iEnd && before[i + d] == after[j]) {
                skipBefore = d;
                skipAfter = 0;
                break;
            }
            if (j + d < jEnd && after[j + d] == before[i]) {
                skipBefore = 0;
                skipAfter = d;
                break;
            }
        }
        i += skipBefore;
        j += skipAfter;
        changes += skipBefore + skipAfter;
        if (changes > limit) {
            return std::nullopt;
        }
    }
    changes += (iEnd - i) + (jEnd - j);
    if (changes > limit) {
        return std::nullopt;
    }
    if (back > 0) {
        runs.push_back({nb - back, na - back, back});
    }
    return runs;
}

} // namespace

ReviewIndex updateReviewIndex(const ReviewIndex& previous, const Journal& before, const Journal& after)
{
    return updateReviewIndex(previous, before, after, ReviewIndex{});
}

ReviewIndex updateReviewIndex(const ReviewIndex& previous, const Journal& before, const Journal& after,
                              ReviewIndex storage)
{
    // A fresh row costs a few cache misses where a kept one costs a copy; past this many the
    // build's passes, which overlap the misses of many records, are as quick.
    const std::size_t limit = std::max<std::size_t>(64, after.trades.size() / 16);
    if (previous.times.size() != before.trades.size() || !sameRowInputs(before, after)) {
        return buildReviewIndex(after);
    }
    const auto runs = sharedRuns(before.trades, after.trades, limit);
    if (!runs) {
        return buildReviewIndex(after);
    }

    const RowContext context(after);
    const auto& trades = after.trades;
    ReviewIndex index = std::move(storage);
    index.closed.clear();
    index.timeOrder.clear();
    index.lastTradeAt.clear();
    index.times.resize(trades.size()); // every entry is written below
    index.closed.reserve(previous.closed.size() + limit);
    // Where each previous row went; -1 for the rows of removed records.
    thread_local std::vector<std::int32_t> moved;
    moved.assign(previous.closed.size(), -1);
    thread_local std::vector<std::uint32_t> added; // rows read afresh
    added.clear();
    std::size_t next = 0;             // the next position of `after` to fill
    const auto readUpTo = [&](std::size_t end) {
        for (; next < end; ++next) {
            if (!trades[next]) {
                index.times[next] = kNoTime;
                continue;
            }
            const Trade& t = *trades[next];
            index.times[next] = timeOf(t, context);
            if (t.pnl) {
                added.push_back(static_cast<std::uint32_t>(index.closed.size()));
                index.closed.push_back(rowOf(t, index.times[next], static_cast<std::uint32_t>(next), context));
            }
        }
    };
    std::size_t row = 0; // the next previous row
    const auto& rows = previous.closed;
    for (const SharedRun& run : *runs) {
        readUpTo(run.to);
        while (row < rows.size() && rows[row].position < run.from) {
            ++row;
        }
        std::copy_n(previous.times.begin() + static_cast<std::ptrdiff_t>(run.from), run.length,
                    index.times.begin() + static_cast<std::ptrdiff_t>(run.to));
        const std::size_t end = run.from + run.length;
        for (; row < rows.size() && rows[row].position < end; ++row) {
            moved[row] = static_cast<std::int32_t>(index.closed.size());
            ReviewTradeRow kept = rows[row];
            kept.position = static_cast<std::uint32_t>(kept.position - run.from + run.to);
            index.closed.push_back(kept);
        }
        next = run.to + run.length;
    }
    readUpTo(trades.size());

    // The kept rows stay in time order, as their order among themselves is unchanged; the fresh
    // ones go in where their time and place put them.
    const auto earlier = [&](std::uint32_t a, std::uint32_t b) {
        const std::int64_t ma = index.closed[a].resultMs;
        const std::int64_t mb = index.closed[b].resultMs;
        return ma < mb || (ma == mb && a < b);
    };
    auto& order = index.timeOrder;
    order.reserve(index.closed.size());
    for (const std::uint32_t i : previous.timeOrder) {
        if (moved[i] >= 0) {
            order.push_back(static_cast<std::uint32_t>(moved[i]));
        }
    }
    std::sort(added.begin(), added.end(), earlier);
    std::vector<std::size_t> at(added.size()); // how many kept rows come before each fresh one
    for (std::size_t k = 0; k < added.size(); ++k) {
        const auto from = order.begin() + static_cast<std::ptrdiff_t>(k == 0 ? 0 : at[k - 1]);
        at[k] = static_cast<std::size_t>(std::lower_bound(from, order.end(), added[k], earlier) - order.begin());
    }
    std::size_t kept = order.size();
    order.resize(kept + added.size());
    for (std::size_t k = added.size(); k-- > 0;) {
        // Shift the kept rows after this fresh one up by the fresh ones still to place.
        std::copy_backward(order.begin() + static_cast<std::ptrdiff_t>(at[k]),
                           order.begin() + static_cast<std::ptrdiff_t>(kept),
                           order.begin() + static_cast<std::ptrdiff_t>(kept + k + 1));
        order[at[k] + k] = added[k];
        kept = at[k];
    }
    index.lastTradeAt = lastTradeTimes(index.times, after.accounts.size());
    return index;
}

} // namespace qm
