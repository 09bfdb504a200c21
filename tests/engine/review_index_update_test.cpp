// An index updated from the previous journal version must be the index built afresh, field for
// field, after every kind of change the application commits: adds, edits, deletes, several at
// once, and the changes that touch what every row reads.
#include "engine/review_index.h"
#include "engine/time_order.h"
#include "model/journal_ops.h"

#include "review_journals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

// Compares every list of two indexes in order. The size checks are fatal because the loops index
// both sides, but they leave only this helper: the calling test runs on and must look for failures
// itself if it wants to stop.
void expectSameIndex(const ReviewIndex& got, const ReviewIndex& want)
{
    ASSERT_EQ(got.closed.size(), want.closed.size());
    for (std::size_t i = 0; i < want.closed.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const ReviewTradeRow& a = got.closed[i];
        const ReviewTradeRow& b = want.closed[i];
        EXPECT_EQ(a.resultMs, b.resultMs);
        EXPECT_EQ(a.pnl, b.pnl);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.discipline, b.discipline);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.dayCode, b.dayCode);
        EXPECT_EQ(a.owner, b.owner);
        EXPECT_EQ(a.flags, b.flags);
    }
    EXPECT_EQ(got.timeOrder, want.timeOrder);
    ASSERT_EQ(got.times.size(), want.times.size());
    for (std::size_t i = 0; i < want.times.size(); ++i) {
        SCOPED_TRACE("time " + std::to_string(i));
        // The same record's text, not merely an equal one.
        EXPECT_EQ(got.times[i].text, want.times[i].text);
        EXPECT_EQ(got.times[i].size, want.times[i].size);
        EXPECT_EQ(got.times[i].owner, want.times[i].owner);
        EXPECT_EQ(got.times[i].canonicalMs, want.times[i].canonicalMs);
    }
    ASSERT_EQ(got.lastTradeAt.size(), want.lastTradeAt.size());
    for (std::size_t i = 0; i < want.lastTradeAt.size(); ++i) {
        // Compares addresses before contents. Each entry refers to text inside a trade record, so
        // equal text taken from another record, or from one since replaced, counts as a failure.
        EXPECT_EQ(got.lastTradeAt[i].data(), want.lastTradeAt[i].data()) << "account " << i;
        EXPECT_EQ(got.lastTradeAt[i], want.lastTradeAt[i]) << "account " << i;
    }
}

// Returns an editable copy, because journal versions share their trade records. A change swaps in
// the copy and leaves the earlier version intact. A position past the end throws.
std::shared_ptr<Trade> copyOf(const Journal& j, std::size_t position)
{
    return std::make_shared<Trade>(*j.trades.at(position));
}

// Searches from the given position onwards. If nothing matches, the test is marked as failed but
// carries on with the starting position, so that position must itself be valid.
std::size_t firstWhere(const Journal& j, std::size_t from, const std::function<bool(const Trade&)>& pick)
{
    for (std::size_t i = from; i < j.trades.size(); ++i) {
        if (pick(*j.trades[i])) {
            return i;
        }
    }
    ADD_FAILURE() << "no such trade in the seeded journal";
    return from;
}

TradePtr newTrade(std::optional<double> pnl, const std::string& at, std::optional<std::string> accountId)
{
    Trade t = test::tradeRecord(pnl, at, at);
    // A trade without a result is an open one, so it must not keep a closing time either.
    if (!pnl) {
        t.closedAt.reset();
    }
    t.accountId = std::move(accountId);
    t.rMultiple = 1.5;
    t.disciplineScore = 60;
    t.followedPlan = true;
    t.ruleChecks.push_back(test::failedCheck("Max Risk Per Trade"));
    return std::make_shared<const Trade>(std::move(t));
}

// The position of the most recent trade per account, to take away its last trade time.
std::size_t newestOf(const Journal& j, const std::string& accountId)
{
    const ReviewIndex index = buildReviewIndex(j);
    std::size_t account = 0;
    // The search has no end check, so the id must belong to a listed account.
    while (*j.accounts[account].id != accountId) {
        ++account;
    }
    for (std::size_t i = 0; i < index.times.size(); ++i) {
        // Matches by address, not by text, so another trade written with the same time is not
        // mistaken for the one the index refers to.
        if (index.times[i].text == index.lastTradeAt[account].data()) {
            return i;
        }
    }
    ADD_FAILURE() << "no last trade for " << accountId;
    return 0;
}

// One named edit to a journal, together with the path the update is expected to take for it. The
// name becomes part of a test name, so it must be unique and made of letters, digits or
// underscores.
struct Change {
    const char* name;
    std::function<void(Journal&)> apply;
    bool reusesRows; // the update keeps the rows of the untouched trades instead of building afresh
};

// Built once on first use and handed out by reference. Test cases refer to entries by their place
// in this table, and the chain test applies them from top to bottom, so each change must also work
// on a journal the earlier ones have altered.
const std::vector<Change>& changes()
{
    static const std::vector<Change> table = {
        {"AddNewestAtFront",
         [](Journal& j) {
             // Inserting at the front moves every other trade one place along, so positions
             // carried over from the previous index have to move too.
             j.trades.insert(j.trades.begin(), newTrade(125.5, "2026-03-01T09:00:00.000Z", "acct_b"));
         },
         true},
        {"AddOlderAtFront",
         [](Journal& j) {
             j.trades.insert(j.trades.begin(), newTrade(-40, "2024-06-01T09:00:00.000Z", "acct_a"));
         },
         true},
        {"AddWithATimeOthersHave",
         [](Journal& j) {
             // An equal time puts the new trade among ties, whose order must come out exactly as
             // in a fresh build.
             j.trades.insert(j.trades.begin(), newTrade(-40, "2025-05-02T11:00:00.000Z", "acct_b"));
         },
         true},
        {"AddOpenTrade",
         [](Journal& j) {
             // An open trade has no closed row to add, but its time can still make it the
             // account's latest trade.
             j.trades.insert(j.trades.begin(), newTrade(std::nullopt, "2027-01-01T09:00:00.000Z", "acct_c"));
         },
         true},
        {"AddUnreadableTime",
         [](Journal& j) { j.trades.insert(j.trades.begin(), newTrade(10, "not a time", "acct_b")); },
         true},
        {"AddUnusuallyWrittenTime",
         [](Journal& j) {
             // With its offset this is 20:30 UTC on March 1, so the written date and the UTC date
             // differ.
             j.trades.insert(j.trades.begin(), newTrade(10, "2025-03-02T01:30:00+05:00", "acct_a"));
         },
         true},
        {"AddDuplicateId",
         [](Journal& j) {
             // The copy keeps the id of the trade it came from, so two different records now share
             // one id and the id alone cannot tell them apart.
             auto t = copyOf(j, 7);
             t->pnl = -999;
             j.trades.insert(j.trades.begin(), t);
         },
         true},
        {"AddSameRecordTwice", [](Journal& j) { j.trades.insert(j.trades.begin(), j.trades[3]); }, true},
        {"AddInTheMiddle",
         [](Journal& j) {
             j.trades.insert(j.trades.begin() + 150, newTrade(3, "2025-02-01T10:00:00.000Z", std::nullopt));
         },
         true},
        {"EditResultTime",
         [](Journal& j) {
             const auto i = firstWhere(j, 10, [](const Trade& t) { return t.pnl.has_value(); });
             auto t = copyOf(j, i);
             t->closedAt = "2024-01-01T00:00:00.000Z";
             j.trades[i] = t;
         },
         true},
        {"EditTimeToUnreadable",
         [](Journal& j) {
             const auto i = firstWhere(j, 30, [](const Trade& t) { return t.pnl.has_value(); });
             auto t = copyOf(j, i);
             // Both times are replaced, so neither field still holds a readable one.
             t->closedAt = "31/12/2025";
             t->openedAt = "31/12/2025";
             j.trades[i] = t;
         },
         true},
        {"EditPnl",
         [](Journal& j) {
             const auto i = firstWhere(j, 50, [](const Trade& t) { return t.pnl.has_value(); });
             auto t = copyOf(j, i);
             // The time stays the same, so the trade keeps its place in time order while its
             // figures change.
             t->pnl = *t->pnl - 1000;
             t->followedPlan = !t->followedPlan;
             j.trades[i] = t;
         },
         true},
        {"EditAccount",
         [](Journal& j) {
             const auto i = firstWhere(j, 70, [](const Trade& t) { return t.pnl && t.accountId == "acct_a"; });
             auto t = copyOf(j, i);
             t->accountId = "acct_b";
             j.trades[i] = t;
         },
         true},
        {"EditAccountToUnknown",
         [](Journal& j) {
             const auto i = firstWhere(j, 80, [](const Trade& t) { return t.pnl && t.accountId == "acct_b"; });
             auto t = copyOf(j, i);
             // No listed account has this id, so the trade loses its owner without leaving the
             // journal.
             t->accountId = "ghost";
             j.trades[i] = t;
         },
         true},
        {"CloseOpenTrade",
         [](Journal& j) {
             // A trade that had no closed row gains one at its existing position, between rows
             // that are already there.
             const auto i = firstWhere(j, 0, [](const Trade& t) { return !t.pnl; });
             auto t = copyOf(j, i);
             t->pnl = 77;
             t->closedAt = "2026-02-03T10:00:00.000Z";
             j.trades[i] = t;
         },
         true},
        {"ReopenClosedTrade",
         [](Journal& j) {
             const auto i = firstWhere(j, 20, [](const Trade& t) { return t.pnl.has_value(); });
             auto t = copyOf(j, i);
             t->pnl.reset();
             t->closedAt.reset();
             j.trades[i] = t;
         },
         true},
        {"EditAccountsNewestTradeToOlder",
         [](Journal& j) {
             // Moving the latest trade back to 2020 means the account's last trade time has to be
             // found again among its other trades.
             const auto i = newestOf(j, "acct_b");
             auto t = copyOf(j, i);
             t->closedAt = "2020-01-01T00:00:00.000Z";
             t->openedAt = "2020-01-01T00:00:00.000Z";
             j.trades[i] = t;
         },
         true},
        {"DeleteFirst", [](Journal& j) { j.trades.erase(j.trades.begin()); }, true},
        {"DeleteInTheMiddle", [](Journal& j) { j.trades.erase(j.trades.begin() + 200); }, true},
        {"DeleteAccountsNewestTrade",
         [](Journal& j) { j.trades.erase(j.trades.begin() + static_cast<std::ptrdiff_t>(newestOf(j, "acct_a"))); },
         true},
        {"SeveralAtOnce",
         [](Journal& j) {
             auto edited = copyOf(j, 5);
             edited->pnl = 12;
             edited->closedAt = "2025-07-01T10:00:00.000Z";
             j.trades[5] = edited;
             // Removes positions 100 to 102, so position 300 below is the trade that stood at 303.
             // The journal therefore needs at least 304 trades for this change.
             j.trades.erase(j.trades.begin() + 100, j.trades.begin() + 103);
             auto moved = copyOf(j, 300);
             moved->accountId.reset();
             j.trades[300] = moved;
             j.trades.insert(j.trades.begin(), newTrade(-5, "2025-01-01T10:00:00.000Z", "acct_a"));
             j.trades.insert(j.trades.begin() + 250, newTrade(6, "2025-01-01T10:00:00.000Z", "acct_b"));
         },
         true},
        {"ImportManyAtFront",
         [](Journal& j) {
             // Results run from -20 to 19 with one breakeven trade at k = 20. The month repeats
             // after nine steps, so k = 0 and k = 9 share a time and the import brings ties of its
             // own.
             for (int k = 0; k < 40; ++k) {
                 j.trades.insert(j.trades.begin(),
                                 newTrade(k - 20, "2025-0" + std::to_string(1 + k % 9) + "-02T10:00:00.000Z",
                                          k % 2 == 0 ? "acct_a" : "acct_b"));
             }
         },
         true},
        {"AccountRenamed", [](Journal& j) { j.accounts[0].name = "Renamed"; }, true},
        {"AccountAdded",
         [](Journal& j) {
             // Trades that already named this id had no owner until now. Adding the account can
             // therefore affect trades that were not edited, and the index is built afresh.
             j.accounts.push_back(test::account("ghost", "Found"));
             j.trades.insert(j.trades.begin(), newTrade(1, "2026-01-01T09:00:00.000Z", "ghost"));
         },
         false},
        {"AccountsReordered", [](Journal& j) { std::swap(j.accounts[0], j.accounts[2]); }, false},
        {"ActiveAccountChanged",
         [](Journal& j) {
             // No trade record changes here, yet the expected path is still a full build.
             j.activeAccountId = "acct_a";
             j.account = j.accounts[0];
         },
         false},
        {"ManyEdits",
         [](Journal& j) {
             // Edits every second trade, 150 in all. That is enough for the update to give up on
             // keeping rows, whereas the import of 40 still keeps them.
             for (std::size_t i = 0; i < 300; i += 2) {
                 auto t = copyOf(j, i);
                 t->disciplineScore = 5;
                 j.trades[i] = t;
             }
         },
         false},
    };
    return table;
}

struct UpdateCase {
    test::JournalCase journal;
    std::size_t change;
};

// GoogleTest finds this through the parameter's namespace and uses it in failure messages;
// otherwise it would print the struct as raw bytes.
void PrintTo(const UpdateCase& c, std::ostream* out)
{
    *out << c.journal.name << ", " << changes()[c.change].name;
}

class ReviewIndexUpdate : public ::testing::TestWithParam<UpdateCase>
{
};

TEST_P(ReviewIndexUpdate, GivesTheIndexBuiltAfresh)
{
    const Change& change = changes()[GetParam().change];
    const Journal before = test::seededJournal(GetParam().journal);
    // Both versions start out sharing all their records, so after the change only the touched
    // trades differ between them.
    Journal after = before;
    change.apply(after);
    const ReviewIndex previous = buildReviewIndex(before);

    expectSameIndex(updateReviewIndex(previous, before, after), buildReviewIndex(after));

    // Which path it took: a mark on the row of the oldest closed trade, which no change touches,
    // survives only when the rows were kept.
    ReviewIndex marked = previous;
    // Calling back() on an empty list is undefined, so the test must stop here and not merely note
    // the failure.
    ASSERT_FALSE(marked.closed.empty());
    marked.closed.back().discipline = -1;
    const ReviewIndex updated = updateReviewIndex(marked, before, after);
    ASSERT_FALSE(updated.closed.empty());
    EXPECT_EQ(updated.closed.back().discipline == -1, change.reusesRows);
}

std::vector<UpdateCase> updateCases()
{
    const std::vector<test::JournalCase> journals = {{"UsualTimes", 11, 0}, {"UnusualTimes", 12, 0.3}};
    std::vector<UpdateCase> cases;
    for (const auto& journal : journals) {
        // Pairs each journal with each entry of the table, so a new change is tested on usual and
        // unusual times without further registration.
        for (std::size_t c = 0; c < changes().size(); ++c) {
            cases.push_back({journal, c});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Review, ReviewIndexUpdate, ::testing::ValuesIn(updateCases()), [](const auto& info) {
    return std::string(info.param.journal.name) + "_" + changes()[info.param.change].name;
});

// The screen keeps updating the index it updated last; what each update carries over must hold
// through a run of changes.
TEST(ReviewIndexUpdateChain, EveryChangeInTurn)
{
    Journal journal = test::seededJournal({"Chain", 13, 0.2});
    ReviewIndex index = buildReviewIndex(journal);
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        Journal next = journal;
        change.apply(next);
        // The update reads both versions, so the old journal may only be replaced afterwards. The
        // result is the starting point of the next round, which lets a mistake in carried data
        // surface later in the run.
        index = updateReviewIndex(index, journal, next);
        journal = std::move(next);
        expectSameIndex(index, buildReviewIndex(journal));
    }
}

// Seeded runs of one to four adds, edits and deletes anywhere in a short journal, down to an
// empty one and back, each update made from the last; with `recycle`, each made in the lists of
// the index before the last, as the Review page alternates two.
void randomChanges(bool recycle)
{
    // A fixed seed repeats the same run with the same standard library, so a step number in a
    // failure message can be reproduced.
    std::mt19937_64 g(21);
    Journal journal = test::seededJournal({"Random", 22, 0.2});
    journal.trades.resize(24);
    ReviewIndex index = buildReviewIndex(journal);
    ReviewIndex spare;
    // Picks from 0 to n - 1. Zero is not allowed, as n - 1 would wrap around to the largest value,
    // so callers check for an empty list first.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    // One time is listed twice, which makes ties frequent; the last two are a bare date and a text
    // that is no date.
    const std::vector<std::string> times = {"2025-01-02T10:00:00.000Z", "2025-03-02T11:00:00.000Z",
                                            "2025-03-02T11:00:00.000Z", "2024-12-31T23:59:59.999Z",
                                            "2025-03-02", "garbled"};
    const std::vector<std::optional<std::string>> owners = {"acct_a", "acct_b", "acct_c", "ghost",
                                                            std::nullopt};
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Journal next = journal;
        for (std::size_t k = 0, changes = 1 + pick(4); k < changes; ++k) {
            auto& trades = next.trades;
            // Adds weigh more in the first half, deletes in the second, so the journal grows and
            // then empties now and then.
            const std::size_t roll = trades.empty() ? 0 : pick(100);
            // Kind 0 adds, 1 edits and 2 deletes. A roll of 42 adds at step 10, where the limits
            // are 45 and 75, but deletes at step 200, where they are 20 and 40. An empty list
            // rolls 0 and so always adds.
            const std::size_t kind = roll < (step < 150 ? 45u : 20u) ? 0 : roll < (step < 150 ? 75u : 40u) ? 1 : 2;
            // About one trade in five is open; the others get a whole result from -200 to 199.
            const std::optional<double> pnl =
                pick(5) == 0 ? std::nullopt : std::optional<double>(static_cast<double>(pick(400)) - 200);
            if (kind == 0) {
                // The extra one allows a position just past the last trade, so adds also happen at
                // the end.
                const auto at = trades.empty() ? 0 : pick(trades.size() + 1);
                trades.insert(trades.begin() + static_cast<std::ptrdiff_t>(at),
                              newTrade(pnl, times[pick(times.size())], owners[pick(owners.size())]));
            } else if (kind == 1) {
                const auto at = pick(trades.size());
                auto t = std::make_shared<Trade>(*trades[at]);
                t->pnl = pnl;
                // The result and the closing time are set or cleared together, so an edit can
                // close an open trade or reopen a closed one.
                t->closedAt = pnl ? std::optional<std::string>(times[pick(times.size())]) : std::nullopt;
                t->accountId = owners[pick(owners.size())];
                trades[at] = t;
            } else {
                trades.erase(trades.begin() + static_cast<std::ptrdiff_t>(pick(trades.size())));
            }
        }
        if (recycle) {
            // The current index is still being read while the new one is made, so the new one goes
            // into the spare lists. Only then does the current index become the spare for the next
            // step.
            ReviewIndex made = updateReviewIndex(index, journal, next, std::move(spare));
            spare = std::move(index);
            index = std::move(made);
        } else {
            index = updateReviewIndex(index, journal, next);
        }
        journal = std::move(next);
        expectSameIndex(index, buildReviewIndex(journal));
        // Later steps build on this index, so going on would only repeat the first mistake under
        // other step numbers.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(ReviewIndexUpdateChain, RandomChanges)
{
    randomChanges(false);
}

TEST(ReviewIndexUpdateChain, RandomChangesInRecycledLists)
{
    // Leftover rows from an older and perhaps longer journal must not show through in the reused
    // lists.
    randomChanges(true);
}

} // namespace
} // namespace qm
