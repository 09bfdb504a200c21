// The per-trade index carried from one journal version to the next must be the index built afresh:
// the same rows in the same order, ids naming the same texts, after runs of adds, edits, deletes,
// missing records and a change of the first account.
#include "engine/rule_checks.h"
#include "engine/time_order.h"
#include "engine/trade_index.h"

#include "review_journals.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

// A row keeps only where its tags start (tagsAt) and how many there are (tagCount); the ids lie in
// index.tagIds and are looked up in the same index's names. Comparing texts lets two indexes
// number the same tag differently. at() throws on a run past the end, so a bad offset fails the
// test.
std::vector<std::string> tagsOf(const TradeIndex& index, const TradeRow& row)
{
    std::vector<std::string> tags;
    for (std::uint32_t i = 0; i < row.tagCount; ++i) {
        tags.push_back(index.names.name(index.tagIds.at(row.tagsAt + i)));
    }
    return tags;
}

// The violations as (rule name, critical) texts.
std::vector<std::string> violationsOf(const TradeIndex& index, const TradeRow& row)
{
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < row.violationCount; ++i) {
        // One code carries both the rule's name id and its critical flag. The " !" suffix keeps
        // the flag in the text, so a critical and a plain violation of the same rule compare as
        // different.
        const std::uint32_t code = index.violations.at(row.violationsAt + i);
        out.push_back(index.names.name(violationName(code)) + (violationCritical(code) ? " !" : ""));
    }
    return out;
}

// Account, setup, tag and violation ids are compared as texts, each through its own index's names,
// since the numbering may differ; figures, times and positions must match exactly. A failed ASSERT
// leaves only this helper, so a caller that must stop has to check for failure itself.
void expectSameIndex(const TradeIndex& got, const TradeIndex& want)
{
    EXPECT_EQ(got.firstAccountId, want.firstAccountId);
    // Sizes must agree before the loop, which reads got.rows at positions taken from want.
    ASSERT_EQ(got.rows.size(), want.rows.size());
    for (std::size_t i = 0; i < want.rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const TradeRow& a = got.rows[i];
        const TradeRow& b = want.rows[i];
        EXPECT_EQ(a.trade, b.trade); // the same record, not an equal one
        EXPECT_EQ(a.openedMs, b.openedMs);
        EXPECT_EQ(a.resultMs, b.resultMs);
        EXPECT_EQ(a.pnl, b.pnl);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.risk, b.risk);
        EXPECT_EQ(a.discipline, b.discipline);
        EXPECT_EQ(a.plannedRR, b.plannedRR);
        EXPECT_EQ(a.fees, b.fees);
        EXPECT_EQ(a.at, b.at);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(got.names.name(a.account), want.names.name(b.account));
        EXPECT_EQ(got.names.name(a.setup), want.names.name(b.setup));
        EXPECT_EQ(tagsOf(got, a), tagsOf(want, b));
        EXPECT_EQ(violationsOf(got, a), violationsOf(want, b));
    }
    EXPECT_EQ(got.tagsInUse, want.tagsInUse);
    EXPECT_EQ(got.violationsInUse, want.violationsInUse);
    EXPECT_EQ(got.inlineImages, want.inlineImages);
    ASSERT_EQ(got.closedByTime.size(), want.closedByTime.size());
    for (std::size_t i = 0; i < want.closedByTime.size(); ++i) {
        SCOPED_TRACE("closed " + std::to_string(i));
        const ClosedRow& a = got.closedByTime[i];
        const ClosedRow& b = want.closedByTime[i];
        EXPECT_EQ(a.resultMs, b.resultMs);
        // Unlike the account id, row is compared as it stands, so a carried entry must hold the
        // fresh index's value even after records were inserted or erased.
        EXPECT_EQ(a.row, b.row);
        EXPECT_EQ(a.trade, b.trade);
        EXPECT_EQ(a.pnl, b.pnl);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.discipline, b.discipline);
        EXPECT_EQ(got.names.name(a.account), want.names.name(b.account));
    }
}

// Checks a fresh build against the records themselves. The random test only compares indexes with
// one another, so it relies on this one for the meaning of a row. Each record is dereferenced, so
// the seeded journal must contain no missing ones.
TEST(TradeIndex, RowsReadWhatTheFiguresUse)
{
    Journal j = test::seededJournal({"Rows", 5, 0.2});
    const TradeIndex index = buildTradeIndex(j);
    ASSERT_EQ(index.rows.size(), j.trades.size());
    for (std::size_t i = 0; i < j.trades.size(); ++i) {
        const Trade& t = *j.trades[i];
        const TradeRow& row = index.rows[i];
        EXPECT_EQ(row.trade, &t);
        EXPECT_EQ(row.resultMs, resultMillis(t));
        // A missing pnl is stored as 0, so this figure alone cannot tell a zero result from no
        // result.
        EXPECT_EQ(row.pnl, t.pnl.value_or(0));
        EXPECT_EQ((row.flags & kTradeOpen) != 0, t.isOpen());
        EXPECT_EQ((row.flags & kTradeRuleBreaking) != 0, isRuleBreaking(t));
        EXPECT_EQ((row.flags & kTradeInlineImage) != 0, t.screenshotUrl.starts_with("data:image/"));
        // A trade without an account belongs to the journal's first account.
        EXPECT_EQ(index.names.name(row.account), t.accountId.value_or("acct_a"));
    }
}

// Seeded runs of one to four adds, edits and deletes anywhere in the journal (now and then a missing
// record, a new first account or a change of most records), each update made from the last.
TEST(TradeIndex, UpdateEqualsRebuildOnRandomChanges)
{
    // The fixed seed makes a failing step repeatable with the same standard library; the
    // distribution's results may differ in another one.
    std::mt19937_64 g(24);
    Journal journal = test::seededJournal({"Random", 25, 0.2});
    journal.trades.resize(60);
    TradeIndex index = buildTradeIndex(journal);
    // Gives 0 to n - 1. n must not be 0, because n - 1 would wrap to the largest size, hence the
    // checks for an empty list below.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    // So few times make ties common, which tests the order of closed rows with equal times as well
    // as unreadable ones.
    const std::vector<std::string> times = {"2025-01-02T10:00:00.000Z", "2025-03-02T11:00:00.000Z",
                                            "2024-12-31T23:59:59.999Z", "2025-03-02", "garbled"};
    const std::vector<std::optional<std::string>> owners = {"acct_a", "acct_b", "ghost", std::nullopt};
    const std::vector<std::string> setups = {"", "Breakout", "Pullback", "Reversal"};
    const std::vector<std::string> tags = {"FOMO", "Late entry", "Moved stop"};
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Copies the record pointers, not the records, so an untouched trade has the same address
        // in both versions. The old journal must stay intact because both update calls read it.
        Journal next = journal;
        auto& trades = next.trades;
        if (pick(40) == 0) {
            std::swap(next.accounts[0], next.accounts[1]); // another first account: every owner may move
        }
        if (pick(60) == 0) {
            for (auto& t : trades) { // most records replaced at once
                // About two thirds of the records get an equal copy at a new address, so rows must
                // follow the new pointer although no figure changed.
                if (t && pick(3) != 0) {
                    t = std::make_shared<const Trade>(*t);
                }
            }
        }
        for (std::size_t k = 0, changes = 1 + pick(4); k < changes; ++k) {
            const std::size_t roll = trades.empty() ? 0 : pick(100);
            // An empty journal always gets an add. The first 200 steps add 40%, edit 35% and
            // delete 25%; later ones use 20%, 25% and 55%. At 2.5 changes a step, 60 records grow
            // to about 135 and then shrink towards none, so the empty journal is likely to be
            // reached too.
            const std::size_t kind = roll < (step < 200 ? 40u : 20u) ? 0 : roll < (step < 200 ? 75u : 45u) ? 1 : 2;
            const std::optional<double> pnl =
                pick(5) == 0 ? std::nullopt : std::optional<double>(static_cast<double>(pick(400)) - 200);
            if (kind == 0) {
                const auto at = trades.empty() ? 0 : pick(trades.size() + 1);
                TradePtr added;
                // One add in thirty skips the new trade: half of those insert an existing pointer
                // again, the rest a null one.
                if (pick(30) != 0) {
                    Trade t = test::tradeRecord(pnl, times[pick(times.size())], times[pick(times.size())]);
                    t.accountId = owners[pick(owners.size())];
                    t.setup = setups[pick(setups.size())];
                    if (pick(3) == 0) {
                        t.mistakeTags = {tags[pick(tags.size())], tags[pick(tags.size())]};
                    }
                    added = std::make_shared<const Trade>(std::move(t));
                } else if (!trades.empty() && pick(2) == 0) {
                    added = trades[pick(trades.size())]; // the same record twice
                }
                trades.insert(trades.begin() + static_cast<std::ptrdiff_t>(at), added);
            } else if (kind == 1) {
                const auto at = pick(trades.size());
                if (!trades[at]) {
                    continue;
                }
                // Edits a copy, because the record is shared with the previous journal version.
                auto t = std::make_shared<Trade>(*trades[at]);
                t->pnl = pnl;
                t->closedAt = pnl ? std::optional<std::string>(times[pick(times.size())]) : std::nullopt;
                t->exitPrice = pnl ? std::optional<double>(1) : std::nullopt;
                t->accountId = owners[pick(owners.size())];
                t->setup = setups[pick(setups.size())];
                t->mistakeTags.clear();
                if (pick(2) == 0) {
                    t->mistakeTags.push_back(tags[pick(tags.size())]);
                }
                t->followedPlan = pick(2) == 0;
                if (pick(3) == 0) {
                    RuleCheck check;
                    check.ruleName = pick(2) == 0 ? "Max Risk" : "Stop Loss";
                    check.passed = false;
                    check.severity = pick(2) == 0 ? Severity::Critical : Severity::High;
                    // Checks are appended and not cleared, so repeated edits can give one trade
                    // several violations of the same rule.
                    t->ruleChecks.push_back(check);
                }
                t->plannedRisk = static_cast<double>(pick(500));
                t->screenshotUrl = pick(4) == 0 ? "data:image/png;base64,AAAA" : "";
                trades[at] = t;
            } else {
                trades.erase(trades.begin() + static_cast<std::ptrdiff_t>(pick(trades.size())));
            }
        }
        // Copied before index is replaced, so the in-place and the returning update start from the
        // same state. Only index goes on to the next step, where any drift would build up.
        TradeIndex carried = index;
        carryTradeIndex(carried, journal, next);
        index = updateTradeIndex(index, journal, next);
        journal = std::move(next);
        const TradeIndex rebuilt = buildTradeIndex(journal);
        expectSameIndex(index, rebuilt);
        expectSameIndex(carried, rebuilt);
        // Later steps would start from a wrong index and only repeat the failure.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
