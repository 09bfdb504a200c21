/*
 * Checks that stored mirror rows can follow a changed list of trades while unchanged rows stay as
 * they are. planMirrorRows compares the remembered rows with the new list and returns keys to
 * delete and list positions to write, or asks for a full rewrite. Rows carries a plan out on a map
 * and has applyMirrorRowPlan update the remembered state, which must then match the map. A plan
 * fits only the state it was made from, so it is applied before the next one is made. The last two
 * tests start from rows that hold no record, only a key, a text size and a hash.
 */
#include "store/mirror_rows.h"

#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

// Makes a new record at every call, so two trades with the same id still differ by pointer, which
// is what the tests compare.
TradePtr trade(const std::string& id)
{
    Trade t;
    t.id = id;
    return std::make_shared<const Trade>(std::move(t));
}

std::string named(const char* prefix, int number)
{
    std::string name(prefix);
    name += std::to_string(number);
    return name;
}

// The rows a database would hold, applied the way the store applies a plan.
struct Rows {
    // The map iterates in key order, so reading it from start to end gives the trades in the order
    // the keys encode.
    std::map<std::int64_t, const Trade*> byKey;
    std::vector<MirrorRowState> state;

    // Clears or deletes first, then writes, and updates the state last. A write to a key already
    // in use replaces that row, so an edit needs no delete. A failed ASSERT here leaves only this
    // method, and the calling test goes on.
    void apply(const MirrorRowPlan& plan, const std::vector<TradePtr>& trades)
    {
        if (plan.rewriteAll) {
            byKey.clear();
        }
        for (const auto key : plan.deletes) {
            ASSERT_EQ(byKey.erase(key), 1u) << "deleted a key that was not stored";
        }
        for (const auto j : plan.writes) {
            byKey[plan.keyOf(j)] = trades[j].get();
        }
        applyMirrorRowPlan(state, plan, trades, [](std::size_t) { return std::uint64_t{0}; });
        // What is remembered matches what is stored, key for key.
        ASSERT_EQ(state.size(), byKey.size());
        // Walking both side by side works only if the state is sorted by ascending key with no key
        // twice, so this checks its order too.
        auto row = state.begin();
        for (const auto& [key, t] : byKey) {
            EXPECT_EQ(row->key, key);
            EXPECT_EQ(row->trade.get(), t);
            ++row;
        }
    }
    std::vector<const Trade*> inOrder() const
    {
        std::vector<const Trade*> out;
        for (const auto& [key, t] : byKey) {
            out.push_back(t);
        }
        return out;
    }
};

std::vector<const Trade*> raw(const std::vector<TradePtr>& trades)
{
    std::vector<const Trade*> out;
    for (const auto& t : trades) {
        out.push_back(t.get());
    }
    return out;
}

struct PlanCase {
    std::string name;
    std::function<std::vector<TradePtr>(const std::vector<TradePtr>&)> change;
    // The two counts are compared only when the plan is not a full rewrite.
    std::size_t writes;
    std::size_t deletes;
};

TEST(MirrorRows, WritesOnlyTheTradesThatChangedAndKeepsTheOrder)
{
    const auto fresh = [](const char* id) { return trade(id); };
    const std::vector<PlanCase> cases{
        {"add at head",
         [&](auto v) {
             v.insert(v.begin(), fresh("new"));
             return v;
         },
         1, 0},
        {"add at end",
         [&](auto v) {
             v.push_back(fresh("new"));
             return v;
         },
         1, 0},
        {"add in middle",
         [&](auto v) {
             v.insert(v.begin() + 3, fresh("new"));
             return v;
         },
         1, 0},
        {"edit one",
         [&](auto v) {
             v[4] = fresh("edited");
             return v;
         },
         1, 0},
        {"delete one",
         [&](auto v) {
             v.erase(v.begin() + 2);
             return v;
         },
         0, 1},
        {"delete all", [&](auto) { return std::vector<TradePtr>{}; }, 0, 0},
        {"restore",
         [&](auto v) {
             for (auto& t : v)
                 t = fresh("restored");
             return v;
         },
         8, 0},
        {"swap two",
         [&](auto v) {
             // The six other trades keep their rows, and the rows at 1 and 5 are overwritten with
             // each other's trade: two writes, no delete.
             std::swap(v[1], v[5]);
             return v;
         },
         2, 0},
        {"move last to head",
         [&](auto v) {
             // Seven rows stay. The moved trade needs a key below the first one, so it is written
             // there and its old row at the end is deleted.
             v.insert(v.begin(), v.back());
             v.pop_back();
             return v;
         },
         1, 1},
        {"same record twice",
         [&](auto v) {
             // One record now stands at two positions and needs two rows, so a record pointer does
             // not identify a single row.
             v.insert(v.begin(), v[3]);
             return v;
         },
         1, 0},
        {"edit two, delete one",
         [&](auto v) {
             v[0] = fresh("a");
             v[7] = fresh("b");
             v.erase(v.begin() + 4);
             return v;
         },
         2, 1},
    };
    for (const auto& c : cases) {
        std::vector<TradePtr> before;
        for (int i = 0; i < 8; ++i) {
            before.push_back(trade(named("t", i)));
        }
        Rows rows;
        const auto none = [](std::size_t) { return std::string_view(); };
        rows.apply(planMirrorRows({}, before, none), before);
        const auto after = c.change(before);
        const auto plan = planMirrorRows(rows.state, after, none);
        rows.apply(plan, after);
        EXPECT_EQ(rows.inOrder(), raw(after)) << c.name;
        if (!plan.rewriteAll) {
            EXPECT_EQ(plan.writes.size(), c.writes) << c.name;
            EXPECT_EQ(plan.deletes.size(), c.deletes) << c.name;
        } else {
            // A small change that falls back to a full rewrite fails here, since its counts were
            // not compared.
            EXPECT_TRUE(c.name == "restore" || c.name == "delete all") << c.name;
        }
    }
}

TEST(MirrorRows, RenumbersWhenNoKeyIsLeftBetweenNeighbours)
{
    std::vector<TradePtr> trades{trade("a"), trade("z")};
    Rows rows;
    const auto none = [](std::size_t) { return std::string_view(); };
    rows.apply(planMirrorRows({}, trades, none), trades);
    // Keep inserting right after the first trade: the gap halves every time until it is gone.
    bool renumbered = false;
    // If halving starts from a gap of 8, three inserts leave gaps of 4, 2 and 1, and the fourth
    // finds no whole number between. The limit of 40 ends the loop if renumbering never comes.
    for (int i = 0; i < 40 && !renumbered; ++i) {
        trades.insert(trades.begin() + 1, trade(named("m", i)));
        const auto plan = planMirrorRows(rows.state, trades, none);
        renumbered = plan.rewriteAll;
        rows.apply(plan, trades);
        ASSERT_EQ(rows.inOrder(), raw(trades)) << i;
    }
    EXPECT_TRUE(renumbered);
}

TEST(MirrorRows, RecognisesRowsReadBackByTheirContent)
{
    const std::vector<std::string> texts{"{\"id\":\"a\"}", "{\"id\":\"b\"}", "{\"id\":\"c\"}"};
    std::vector<MirrorRowState> stored;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        stored.push_back({nullptr, static_cast<std::int64_t>(i) * kMirrorKeyStep, texts[i].size(),
                          mirrorTextHash(texts[i])});
    }
    // The loaded journal: a, b (changed), c, plus a new trade at the head.
    const std::vector<std::string> now{"{\"id\":\"n\"}", texts[0], "{\"id\":\"b\",\"x\":1}", texts[2]};
    std::vector<TradePtr> trades;
    for (const auto& t : now) {
        trades.push_back(trade(t));
    }
    const auto plan = planMirrorRows(stored, trades, [&](std::size_t j) { return std::string_view(now[j]); });
    ASSERT_FALSE(plan.rewriteAll);
    EXPECT_EQ(plan.writes, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(plan.prefix, 0u);
    EXPECT_EQ(plan.suffix, 1u);
    // Only c matches at the end, so this covers the first three trades: n has no row to keep, a
    // keeps stored row 0, and the changed b matches nothing.
    EXPECT_EQ(plan.kept, (std::vector<std::ptrdiff_t>{-1, 0, -1}));
    EXPECT_TRUE(plan.deletes.empty()); // b's row is reused for its new text
    // The kept row of a has key 0, so the new head trade must get a negative key.
    EXPECT_LT(plan.keyOf(0), plan.keyOf(1));
    EXPECT_LT(plan.keyOf(2), stored[2].key);
}

TEST(MirrorRows, RowsRecognisedByContentAreKnownByRecordAfterwards)
{
    // The first save after a start matches every row by its text. The next commit must not read
    // the unchanged texts again: on a long journal that would hash every trade at every commit.
    const std::vector<std::string> texts{"{\"id\":\"a\"}", "{\"id\":\"b\"}", "{\"id\":\"c\"}",
                                         "{\"id\":\"d\"}"};
    std::vector<MirrorRowState> stored;
    std::vector<TradePtr> trades;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        stored.push_back({nullptr, static_cast<std::int64_t>(i) * kMirrorKeyStep, texts[i].size(),
                          mirrorTextHash(texts[i])});
        trades.push_back(trade(texts[i]));
    }
    const auto textOf = [&](std::size_t j) { return std::string_view(trades[j]->id); };
    const auto unchanged = planMirrorRows(stored, trades, textOf);
    EXPECT_TRUE(unchanged.writes.empty());
    // There is nothing to write, yet the plan must still be applied: this step puts the records
    // into the rows, which held null until now.
    applyMirrorRowPlan(stored, unchanged, trades, [](std::size_t) { return std::uint64_t{0}; });

    // Edit the second trade: only its text may be asked for.
    std::vector<TradePtr> edited = trades;
    edited[1] = trade("{\"id\":\"b\",\"x\":1}");
    std::vector<std::size_t> asked;
    const auto plan = planMirrorRows(stored, edited, [&](std::size_t j) {
        asked.push_back(j);
        return std::string_view(edited[j]->id);
    });
    EXPECT_EQ(plan.writes, (std::vector<std::size_t>{1}));
    // Not even the edited trade's text is requested: every row now holds its record, so a
    // different pointer is enough to see the change.
    EXPECT_EQ(asked, (std::vector<std::size_t>{}));
}

} // namespace
} // namespace qm
