#include "engine/review_index.h"

#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "model/journal_ops.h"

#include <cstring>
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

} // namespace

ReviewIndex buildReviewIndex(const Journal& journal)
{
    const Owners owners(journal);
    const std::string activeId = activeAccountId(journal);
    const std::string_view firstId = !journal.accounts.empty() && journal.accounts.front().id
                                         ? std::string_view(*journal.accounts.front().id)
                                         : std::string_view();
    std::vector<bool> activeOwner(journal.accounts.size());
    for (std::size_t i = 0; i < activeOwner.size(); ++i) {
        activeOwner[i] = owners.key(static_cast<std::int32_t>(i)) == activeId;
    }

    ReviewIndex index;
    index.lastTradeAt.resize(journal.accounts.size());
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

    // The greatest text so far per account with its time when canonical: two canonical texts
    // order as their times, so the text comparison is needed only when either is not.
    std::vector<std::int64_t> lastMs(journal.accounts.size(), kUnreadableMillis);
    auto& keyed = work.keyed;
    keyed.clear();
    index.closed.reserve(n);
    keyed.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!trades[i]) {
            continue;
        }
        const Gathered& g = gathered[i];
        const std::string_view at(g.at, g.atSize);
        if (owner[i] >= 0) {
            auto& last = index.lastTradeAt[static_cast<std::size_t>(owner[i])];
            auto& ms = lastMs[static_cast<std::size_t>(owner[i])];
            const bool later = last.data() == nullptr ||
                               (canonical[i] && ms != kUnreadableMillis ? millis[i] > ms : at > last);
            if (later) {
                last = at;
                ms = canonical[i] ? millis[i] : kUnreadableMillis;
            }
        }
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
        const auto ownerText = [&] {
            const Trade& t = *trades[i];
            return t.accountId ? std::string_view(*t.accountId) : firstId;
        };
        const bool active =
            owner[i] >= 0 ? activeOwner[static_cast<std::size_t>(owner[i])] : ownerText() == activeId;
        row.flags =
            static_cast<std::uint8_t>((active ? kRowActiveScope : 0) | (breaking[i] ? kRowRuleBreaking : 0));
        keyed.push_back({row.resultMs, static_cast<std::uint32_t>(index.closed.size())});
        index.closed.push_back(row);
    }
    sortByTime(keyed);
    index.timeOrder.reserve(keyed.size());
    for (const auto& k : keyed) {
        index.timeOrder.push_back(k.index);
    }
    return index;
}

} // namespace qm
