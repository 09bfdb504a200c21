/*
 * Checks how setup and mistake-tag labels are counted in a journal, and the edits that rename,
 * merge or retire them. The helpers build a small journal whose trades and playbooks are stamped
 * with kStart, and the edits run at kLater, so updatedAt tells a changed record from an old one.
 * Both edits return a new journal, in which trades they do not change are still the same shared
 * records.
 */
#include "engine/setup_labels.h"

#include "model/journal_ops.h"

#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

using Names = std::vector<std::string>;

const Instant kStart = *parseIso("2025-03-04T15:00:00.000Z");
const Instant kLater = *parseIso("2025-03-05T09:30:00.000Z");

// A setup label can sit in setup or in strategy, so both can be given. The pnl is not zero, so the
// rename test can show that it survives the edit.
TradePtr trade(std::string id, std::string setup, std::string strategy = {}, Names tags = {})
{
    auto t = std::make_shared<Trade>();
    t->id = std::move(id);
    t->setup = std::move(setup);
    t->strategy = std::move(strategy);
    t->mistakeTags = std::move(tags);
    t->pnl = 120;
    t->createdAt = t->updatedAt = toIso(kStart);
    return t;
}

Playbook playbook(std::string id, std::string name, std::string status = "active")
{
    Playbook p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.status = std::move(status);
    p.createdAt = p.updatedAt = toIso(kStart);
    return p;
}

// Replaces the setups of the first plan, so it relies on freshJournal supplying at least one plan.
Journal journal(std::vector<TradePtr> trades, Names setups, std::vector<Playbook> playbooks = {})
{
    Journal j = freshJournal(kStart);
    j.trades = std::move(trades);
    j.plans.front().allowedSetups = std::move(setups);
    j.playbooks = std::move(playbooks);
    return j;
}

TEST(LabelCounts, SetupsAndTagsInTheirOrder)
{
    // Trade 3 has a blank setup and counts under its strategy A, trade 4 has no label and is
    // skipped, and trade 5 counts under its setup C and not under strategy B. Used labels come
    // first by count, with ties in the order met; then come unused plan entries with 0, trimmed
    // and without blanks or repeats.
    const Journal j = journal({trade("1", "B"), trade("2", " A "), trade("3", "", "A"), trade("4", "", ""),
                               trade("5", "C", "B", {"FOMO", " Late "}), trade("6", "B", "", {"Late", ""}),
                               trade("7", "c")},
                              {" Plan Only", "", "A", "Other"});
    EXPECT_EQ(labelCounts(j, LabelKind::Setup),
              (std::vector<LabelCount>{{"B", 2}, {"A", 2}, {"C", 1}, {"c", 1}, {"Plan Only", 0}, {"Other", 0}}));
    // Late is met after FOMO but leads with 2, because " Late " is trimmed to the same tag. The
    // empty tag is dropped.
    EXPECT_EQ(labelCounts(j, LabelKind::MistakeTag), (std::vector<LabelCount>{{"Late", 2}, {"FOMO", 1}}));
    EXPECT_TRUE(labelCounts(journal({}, {}), LabelKind::Setup).empty());

    // The action line counts setup or strategy, whichever matches.
    EXPECT_EQ(labelTradeCount(j, LabelKind::Setup, "B"), 3U);
    // B gives 3 where labelCounts gave 2, since trade 5 holds it as strategy. A stays at 2: the
    // setup of trade 2 and the strategy of trade 3.
    EXPECT_EQ(labelTradeCount(j, LabelKind::Setup, "A"), 2U);
    EXPECT_EQ(labelTradeCount(j, LabelKind::MistakeTag, "Late"), 2U);
    EXPECT_EQ(labelTradeCount(j, LabelKind::Setup, "Plan Only"), 0U);
}

TEST(Relabel, Checks)
{
    // The new name is trimmed before it is compared, so blanks alone are no name and " A " is no
    // change.
    EXPECT_EQ(checkRelabel("A", "  "), RelabelCheck::NameRequired);
    EXPECT_EQ(checkRelabel("A", " A "), RelabelCheck::Unchanged);
    EXPECT_EQ(checkRelabel("A", "a"), RelabelCheck::Ok);
}

TEST(Relabel, RenameSetupChangesLabelsOnlyAndSharesUntouchedTrades)
{
    // Trade 1 holds the label in both fields but counts as one changed trade; trade 2 holds it
    // only in strategy.
    const Journal j = journal({trade("1", " A ", "A"), trade("2", "B", "A"), trade("3", "B"), trade("4", "a")},
                              {"A", "B", " A", ""}, {playbook("pb_a", "A")});
    const RelabelResult r = relabel(j, LabelKind::Setup, "A", " C ", kLater);
    EXPECT_EQ(r.tradesChanged, 2U);
    const auto& t = r.journal.trades;
    EXPECT_EQ(t[0]->setup, "C");
    EXPECT_EQ(t[0]->strategy, "C");
    EXPECT_EQ(t[1]->setup, "B");
    EXPECT_EQ(t[1]->strategy, "C");
    EXPECT_EQ(t[0]->updatedAt, toIso(kLater));
    EXPECT_EQ(t[0]->id, "1");
    EXPECT_EQ(t[0]->pnl, 120);
    EXPECT_EQ(t[2], j.trades[2]); // the same shared record
    EXPECT_EQ(t[3], j.trades[3]); // letter case matters
    EXPECT_EQ(j.trades[0]->setup, " A ");  // the old journal is untouched
    // "A" and " A" both become C, which is kept once at the first position, and the empty entry is
    // dropped.
    EXPECT_EQ(r.journal.plans.front().allowedSetups, (Names{"C", "B"}));
    EXPECT_EQ(r.journal.playbooks->front().name, "C");
    EXPECT_EQ(r.journal.playbooks->front().status, "active");
    EXPECT_EQ(r.journal.playbooks->front().updatedAt, toIso(kLater));
}

TEST(Relabel, MergeIntoASetupWithAPlaybookRetiresTheFirst)
{
    const Journal j = journal({trade("1", "A"), trade("2", "B")}, {"A", "B"},
                              {playbook("pb_a", "A"), playbook("pb_b", "B")});
    const RelabelResult r = relabel(j, LabelKind::Setup, "A", "B", kLater);
    EXPECT_EQ(r.tradesChanged, 1U);
    EXPECT_EQ(r.journal.trades[0]->setup, "B");
    EXPECT_EQ(r.journal.plans.front().allowedSetups, Names{"B"});
    const auto& books = *r.journal.playbooks;
    // The playbook of the merged setup keeps its old name and is retired, so no second playbook
    // called B appears. The target's playbook stays equal to its old self.
    EXPECT_EQ(books[0].name, "A");
    EXPECT_EQ(books[0].status, "retired");
    EXPECT_EQ(books[1], j.playbooks->at(1));
}

TEST(Relabel, MistakeTags)
{
    // In trade 1 both spellings of Late turn into Chasing, which is already there, so three tags
    // shrink to one. In trade 3 the empty tag goes as well.
    const Journal j = journal({trade("1", "S", "", {" Late", "Chasing", "Late "}), trade("2", "S", "", {"FOMO"}),
                               trade("3", "S", "", {"Chasing", "", "Late"})},
                              {});
    const RelabelResult r = relabel(j, LabelKind::MistakeTag, "Late", "Chasing", kLater);
    EXPECT_EQ(r.tradesChanged, 2U);
    EXPECT_EQ(r.journal.trades[0]->mistakeTags, Names{"Chasing"});
    EXPECT_EQ(r.journal.trades[1], j.trades[1]);
    EXPECT_EQ(r.journal.trades[2]->mistakeTags, Names{"Chasing"});
    EXPECT_EQ(r.journal.plans, j.plans);
    EXPECT_EQ(r.journal.trades[0]->setup, "S");
}

TEST(RetireSetup, RemovesFromEveryPlanAndRetiresItsPlaybooks)
{
    Journal j = journal({trade("1", "A")}, {" A ", "B"}, {playbook("pb_a", "A"), playbook("pb_b", "B")});
    Plan second = j.plans.front();
    second.id = "plan_2";
    // The edit must reach inactive plans too, even when that leaves a plan with no setups.
    second.isActive = false;
    second.allowedSetups = {"A"};
    j.plans.push_back(second);

    const auto retired = retireSetup(j, "A", kLater);
    ASSERT_TRUE(retired.has_value());
    EXPECT_EQ(retired->plans[0].allowedSetups, Names{"B"});
    EXPECT_TRUE(retired->plans[1].allowedSetups.empty());
    EXPECT_EQ(retired->playbooks->at(0).status, "retired");
    EXPECT_EQ(retired->playbooks->at(1).status, "active");
    EXPECT_EQ(retired->trades[0], j.trades[0]); // trades keep their records

    // Only on trades: nothing to retire.
    EXPECT_FALSE(planListsSetup(j, "Only Traded"));
    // An empty result tells the caller that nothing changed; a setup that no plan or playbook
    // names is such a case.
    EXPECT_FALSE(retireSetup(j, "Only Traded", kLater).has_value());
    // The name asked for is trimmed before the lookup.
    EXPECT_TRUE(planListsSetup(j, "B "));
}

} // namespace
} // namespace qm
