#include "engine/review_index.h"

#include "engine/rule_checks.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "model/journal_ops.h"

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

    std::int32_t of(const Trade& t) const
    {
        if (keys_.empty()) {
            return -1;
        }
        if (!t.accountId) {
            return 0;
        }
        const std::string_view id = *t.accountId;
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

// Asks for the cache lines of the record fields the walk reads.
void prefetchRecord(const Trade& t)
{
    prefetchMember(t.accountId);
    prefetchMember(t.openedAt);
    prefetchMember(t.closedAt);
    prefetchMember(t.pnl);
    prefetchMember(t.rMultiple);
    prefetchMember(t.disciplineScore);
    prefetchMember(t.followedPlan);
    prefetchMember(t.ruleChecks);
}

// Asks for what the record points to: the owner and time texts and the checks' verdicts.
void prefetchTexts(const Trade& t)
{
    if (t.accountId) {
        __builtin_prefetch(t.accountId->data());
    }
    if (t.closedAt && !t.closedAt->empty()) {
        __builtin_prefetch(t.closedAt->data());
    } else {
        __builtin_prefetch(t.openedAt.data());
    }
    if (t.pnl && t.followedPlan) {
        for (const auto& c : t.ruleChecks) {
            __builtin_prefetch(&c.passed);
        }
    }
}

} // namespace

ReviewIndex buildReviewIndex(const Journal& journal)
{
    const Owners owners(journal);
    const std::string activeId = activeAccountId(journal);
    const std::string_view firstId =
        !journal.accounts.empty() && journal.accounts.front().id ? std::string_view(*journal.accounts.front().id)
                                                                 : std::string_view();
    std::vector<bool> activeOwner(journal.accounts.size());
    for (std::size_t i = 0; i < activeOwner.size(); ++i) {
        activeOwner[i] = owners.key(static_cast<std::int32_t>(i)) == activeId;
    }

    ReviewIndex index;
    index.lastTradeAt.resize(journal.accounts.size());
    // The greatest text so far per account with its time when canonical: two canonical texts
    // order as their times, so the text comparison is needed only when either is not.
    std::vector<std::int64_t> lastMs(journal.accounts.size(), kUnreadableMillis);
    std::vector<TimedIndex> keyed;
    const auto& trades = journal.trades;
    const std::size_t n = trades.size();
    index.closed.reserve(n);
    keyed.reserve(n);

    constexpr std::size_t kRecordsAhead = 16;
    constexpr std::size_t kTextsAhead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kRecordsAhead < n && trades[i + kRecordsAhead]) {
            prefetchRecord(*trades[i + kRecordsAhead]);
        }
        if (i + kTextsAhead < n && trades[i + kTextsAhead]) {
            prefetchTexts(*trades[i + kTextsAhead]);
        }
        if (!trades[i]) {
            continue;
        }
        const Trade& t = *trades[i];
        const std::int32_t owner = owners.of(t);
        const std::string_view at = resultTimeText(t);
        const auto canonical = canonicalMillis(at);
        if (owner >= 0) {
            auto& last = index.lastTradeAt[static_cast<std::size_t>(owner)];
            auto& ms = lastMs[static_cast<std::size_t>(owner)];
            const bool later = last.data() == nullptr ||
                               (canonical && ms != kUnreadableMillis ? *canonical > ms : at > last);
            if (later) {
                last = at;
                ms = canonical ? *canonical : kUnreadableMillis;
            }
        }
        if (!t.pnl) {
            continue;
        }
        ReviewTradeRow row{};
        row.resultMs = canonical ? *canonical : isoMillis(at).value_or(kUnreadableMillis);
        row.pnl = *t.pnl;
        row.r = t.rMultiple.value_or(0);
        row.discipline = t.disciplineScore;
        row.position = static_cast<std::uint32_t>(i);
        row.dayCode = canonical ? daysKey(at) : 0;
        row.owner = owner;
        const bool active = owner >= 0 ? activeOwner[static_cast<std::size_t>(owner)]
                                       : (t.accountId ? std::string_view(*t.accountId) : firstId) == activeId;
        row.flags = static_cast<std::uint8_t>((active ? kRowActiveScope : 0) |
                                              (isRuleBreaking(t) ? kRowRuleBreaking : 0));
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
