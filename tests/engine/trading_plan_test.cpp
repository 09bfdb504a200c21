/*
 * Checks the editing of a trading plan and its playbooks: reading typed text into lists and
 * numbers, refusing bad drafts, saving, retiring and listing. The editing functions take a journal
 * and return a changed one, so the tests compare the result with the journal they passed in.
 * Playbooks and plans are tied by name: saving, renaming or retiring a playbook also rewrites the
 * allowed setups of the plan. Fixtures are stamped with kStart and edits with kLater, which shows
 * whether a change was dated.
 */
#include "engine/trading_plan.h"

#include "model/journal_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace qm {
namespace {

using Names = std::vector<std::string>;

// Dereferenced without a check while the program starts, so both texts must be valid ISO times.
// They have to differ, or a missing update stamp would go unnoticed.
const Instant kStart = *parseIso("2025-03-04T15:00:00.000Z");
const Instant kLater = *parseIso("2025-03-05T09:30:00.000Z");

Playbook playbook(std::string id, std::string name, std::string status = "active")
{
    Playbook p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.status = std::move(status);
    p.createdAt = toIso(kStart);
    p.updatedAt = toIso(kStart);
    return p;
}

// The fresh journal's plan with the given setups and playbooks.
Journal journalWith(Names setups, std::vector<Playbook> playbooks = {})
{
    // front() relies on the fresh journal having at least one plan. The playbook list is optional
    // in the journal and is always set here, even when empty.
    Journal j = freshJournal(kStart);
    j.plans.front().allowedSetups = std::move(setups);
    j.playbooks = std::move(playbooks);
    return j;
}

TradePtr trade(std::string setup, std::string strategy = {})
{
    auto t = std::make_shared<Trade>();
    t->setup = std::move(setup);
    t->strategy = std::move(strategy);
    return t;
}

// Both forms trim entries and drop blank ones. The comma list also drops exact repeats, so the
// second 5m goes while es and ES both stay, and it does not split at line breaks. The line list
// keeps repeats and commas, and accepts \n, \r\n and a lone \r as line ends.
TEST(PlaybookTextForms, CommaAndLineLists)
{
    struct Case {
        const char* text;
        Names comma;
        Names lines;
    };
    const std::vector<Case> cases{
        {"", {}, {}},
        {" , ,\n", {}, {", ,"}},
        {" \n\t\n", {}, {}},
        {"es, nq ,ES", {"es", "nq", "ES"}, {"es, nq ,ES"}},
        {"5m, 15m, 5m,, 1h ", {"5m", "15m", "1h"}, {"5m, 15m, 5m,, 1h"}},
        {"Wait for sweep\n\n  Enter on retest  \nWait for sweep", {"Wait for sweep\n\n  Enter on retest  \nWait for sweep"},
         {"Wait for sweep", "Enter on retest", "Wait for sweep"}},
        {"one\r\ntwo\rthree", {"one\r\ntwo\rthree"}, {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(commaList(c.text), c.comma);
        EXPECT_EQ(lineList(c.text), c.lines);
    }
    EXPECT_EQ(joinList(Names{"ES", "NQ"}, ", "), "ES, NQ");
    EXPECT_EQ(joinList(Names{}, "\n"), "");
}

TEST(AllowedSetups, AddIsTrimmedAndIgnoresDuplicatesInAnyCase)
{
    struct Case {
        const char* typed;
        Names expected;
        bool added;
        // True also for a setup already listed, where nothing is added; it stays false for blank
        // text.
        bool clearBox;
    };
    const Names listed{"Liquidity Sweep", "Breakout Retest"};
    const std::vector<Case> cases{
        {"", listed, false, false},
        {"   ", listed, false, false},
        {"breakout retest", listed, false, true},
        {"  BREAKOUT RETEST ", listed, false, true},
        {"  Trend  ", {"Liquidity Sweep", "Breakout Retest", "Trend"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const SetupAddResult r = addAllowedSetup(listed, c.typed);
        EXPECT_EQ(r.setups, c.expected);
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(r.clearBox, c.clearBox);
    }
    EXPECT_EQ(removeAllowedSetup(listed, "Liquidity Sweep"), Names{"Breakout Retest"});
    // Removal needs the exact spelling, although adding ignores letter case.
    EXPECT_EQ(removeAllowedSetup(listed, "liquidity sweep"), listed);
}

TEST(ActivePlan, FieldsAreStoredOnTheActivePlanOnly)
{
    Journal j = freshJournal(kStart);
    // A copy that differs only in its id and mark goes in front, so code that simply took the
    // first plan would fail here.
    Plan other = j.plans.front();
    other.id = "plan_other";
    other.isActive = false;
    j.plans.insert(j.plans.begin(), other); // the marked plan is second

    struct Case {
        PlanField field;
        const char* text;
        double expected; // NaN: unchanged
    };
    // Blank text stores 0, while unfinished numbers such as "-" or "1e" leave the plan as it was,
    // so typing does not wipe the stored value.
    const std::vector<Case> cases{
        {PlanField::MaxRiskPerTradePct, "0.75", 0.75}, {PlanField::MaxRiskPerTradePct, "", 0},
        {PlanField::MaxRiskPerTradePct, "  ", 0},      {PlanField::MinRiskRewardRatio, "2.125", 2.125},
        {PlanField::MaxDailyLossPct, "4", 4},          {PlanField::MaxDailyLossPct, "-", std::nan("")},
        {PlanField::MaxDailyLossPct, "1e", std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Journal next = setPlanField(j, c.field, c.text, kLater);
        const Plan& p = next.plans[1];
        const double stored = c.field == PlanField::MaxRiskPerTradePct   ? p.maxRiskPerTradePct
                              : c.field == PlanField::MinRiskRewardRatio ? p.minRiskRewardRatio
                                                                         : p.maxDailyLossPct;
        if (std::isnan(c.expected)) {
            // Compares the whole plan, so a rejected text must not move updatedAt either.
            EXPECT_EQ(next.plans[1], j.plans[1]);
        } else {
            EXPECT_EQ(stored, c.expected);
            EXPECT_EQ(p.updatedAt, toIso(kLater));
        }
        EXPECT_EQ(next.plans[0], j.plans[0]);
    }
    const Journal named = setPlanField(j, PlanField::Name, " My Plan ", kLater);
    EXPECT_EQ(named.plans[1].name, " My Plan "); // as typed
    EXPECT_EQ(setAllowedSetups(j, {"A"}, kLater).plans[1].allowedSetups, Names{"A"});
}

// The first row has both a blank name and a bad ratio, and the name is reported. A minimum may be
// blank, but otherwise must be a finite number above 0 with nothing after it. Names are compared
// trimmed and without regard to case, so "TREND" meets the stored " Trend ".
TEST(PlaybookCheck, RefusalsInTheirOrder)
{
    const std::vector<Playbook> existing{playbook("pb_1", "Breakout Retest"), playbook("pb_2", " Trend ", "retired")};
    struct Case {
        const char* name;
        const char* minimumRR;
        // Empty for a new playbook. Otherwise the playbook with this id is left out of the name
        // comparison, so it can keep its own name.
        const char* editingId;
        PlaybookProblem expected;
    };
    const std::vector<Case> cases{
        {"  ", "abc", "", PlaybookProblem::NameRequired},
        {"New", "0", "", PlaybookProblem::InvalidMinimumRR},
        {"New", "-1", "", PlaybookProblem::InvalidMinimumRR},
        {"New", "2x", "", PlaybookProblem::InvalidMinimumRR},
        {"New", "inf", "", PlaybookProblem::InvalidMinimumRR},
        {"breakout retest", "1.5", "", PlaybookProblem::NameAlreadyUsed},
        {"TREND", "", "", PlaybookProblem::NameAlreadyUsed}, // retired ones count too
        {"Breakout Retest", " 2 ", "pb_1", PlaybookProblem::None},
        {"New", "  ", "", PlaybookProblem::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("/") + c.minimumRR);
        PlaybookDraft d;
        d.name = c.name;
        d.minimumRR = c.minimumRR;
        EXPECT_EQ(checkPlaybook(d, existing, c.editingId), c.expected);
    }
}

// Follows one draft through saving and back. Texts are trimmed, the blank description becomes
// unset, and "es, nq, es" is stored as ES and NQ, upper-cased before or after the repeat is
// dropped.
TEST(PlaybookSave, NewPlaybookValuesAndPlanUpdate)
{
    PlaybookDraft d;
    d.name = "  Trend ";
    d.description = "  ";
    d.allowedSymbols = "es, nq, es";
    d.minimumRR = " 2.5 ";
    d.preferredSessions = {"LONDON", "ASIA"};
    d.preferredTimeframes = "5m, 15m";
    d.entryRules = "Break\n\nRetest\n";
    d.checklistItems = "HTF aligned";
    d.commonMistakes = "Chasing, FOMO";
    d.notes = " keep it simple ";

    const PlaybookSaved saved = savePlaybook(journalWith({"Liquidity Sweep"}), d, "", kLater);
    ASSERT_TRUE(saved.created);
    ASSERT_EQ(saved.journal.playbooks->size(), 1U);
    const Playbook& p = saved.journal.playbooks->front();
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // id is left open.
    EXPECT_EQ(p.id.rfind("pb_", 0), 0U);
    EXPECT_EQ(p.name, "Trend");
    EXPECT_EQ(p.status, "active");
    EXPECT_FALSE(p.description.has_value());
    EXPECT_EQ(p.allowedSymbols, (Names{"ES", "NQ"}));
    EXPECT_EQ(p.minimumRR, 2.5);
    EXPECT_EQ(p.preferredSessions, (Names{"LONDON", "ASIA"}));
    EXPECT_EQ(p.preferredTimeframes, (Names{"5m", "15m"}));
    EXPECT_EQ(p.entryRules, (Names{"Break", "Retest"}));
    EXPECT_EQ(p.checklistItems, Names{"HTF aligned"});
    EXPECT_EQ(p.commonMistakes, (Names{"Chasing", "FOMO"}));
    EXPECT_EQ(p.notes, "keep it simple");
    EXPECT_EQ(p.createdAt, toIso(kLater));
    EXPECT_EQ(saved.journal.plans.front().allowedSetups, (Names{"Liquidity Sweep", "Trend"}));

    // The editor shows the stored lists back in their text forms.
    EXPECT_EQ(draftOf(p).allowedSymbols, "ES, NQ");
    // The blank line between the rules is gone, because the draft is rebuilt from the stored list
    // and not from the typed text.
    EXPECT_EQ(draftOf(p).entryRules, "Break\nRetest");
    EXPECT_EQ(draftOf(p).minimumRR, "2.5");
}

// In the first case " A ", "X" and "" are trimmed and cleaned to A and X; then the old name A goes
// and B is added at the end, giving X, B. If the new name is already listed, it keeps its place
// and only A is removed.
TEST(PlaybookSave, RenameAndPlanSetups)
{
    struct Case {
        const char* title;
        Names setups;
        std::string status;
        const char* newName;
        Names expected;
    };
    const std::vector<Case> cases{
        {"rename A to B removes A and appends B", {" A ", "X", ""}, "active", "B", {"X", "B"}},
        {"B already listed stays in place", {"B", "A", "X"}, "active", "B", {"B", "X"}},
        {"same name keeps the list, cleaned", {"A", " ", "X"}, "active", "A", {"A", "X"}},
        {"a retired playbook leaves the plan alone", {"A", "X"}, "retired", "B", {"A", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Journal j = journalWith(c.setups, {playbook("pb_a", "A", c.status)});
        // Starts from the stored playbook's own draft, so the name is the only thing that changes.
        PlaybookDraft d = draftOf(j.playbooks->front());
        d.name = c.newName;
        const PlaybookSaved saved = savePlaybook(j, d, "pb_a", kLater);
        EXPECT_FALSE(saved.created);
        const Playbook& p = saved.journal.playbooks->front();
        EXPECT_EQ(p.id, "pb_a");
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.createdAt, toIso(kStart));
        EXPECT_EQ(p.updatedAt, toIso(kLater));
        EXPECT_EQ(saved.journal.plans.front().allowedSetups, c.expected);
    }
}

// With a marked plan only that one gains the setup; with none marked, every plan does.
TEST(PlaybookSave, PlanUpdateTouchesTheActivePlanOrEveryPlanWhenNoneIsMarked)
{
    Journal j = journalWith({"A"}, {});
    Plan second = j.plans.front();
    second.id = "plan_2";
    second.isActive = false;
    j.plans.push_back(second);
    PlaybookDraft d;
    d.name = "Trend";
    Journal marked = savePlaybook(j, d, "", kLater).journal;
    EXPECT_EQ(marked.plans[0].allowedSetups, (Names{"A", "Trend"}));
    EXPECT_EQ(marked.plans[1].allowedSetups, Names{"A"});

    // j itself never received "Trend", since the first save returned a new journal, so the second
    // save starts from the same lists with only the mark removed.
    j.plans[0].isActive = false;
    Journal unmarked = savePlaybook(j, d, "", kLater).journal;
    EXPECT_EQ(unmarked.plans[0].allowedSetups, (Names{"A", "Trend"}));
    EXPECT_EQ(unmarked.plans[1].allowedSetups, (Names{"A", "Trend"}));
}

// The list does not remember where a retired setup stood: A leaves from the front of A, B, C and
// returns behind C.
TEST(PlaybookRetire, RetireRemovesAndUnretireAppendsAtTheEnd)
{
    Journal j = journalWith({"A", "B", "C"}, {playbook("pb_a", "A")});
    Journal retired = setPlaybookRetired(j, "pb_a", true, kLater);
    EXPECT_EQ(retired.playbooks->front().status, "retired");
    EXPECT_EQ(retired.playbooks->front().updatedAt, toIso(kLater));
    EXPECT_EQ(retired.plans.front().allowedSetups, (Names{"B", "C"}));

    Journal back = setPlaybookRetired(retired, "pb_a", false, kLater);
    EXPECT_EQ(back.playbooks->front().status, "active");
    EXPECT_EQ(back.plans.front().allowedSetups, (Names{"B", "C", "A"}));

    // An unknown id must give back an equal journal, with no time stamp changed.
    EXPECT_EQ(setPlaybookRetired(j, "pb_unknown", true, kLater), j);
}

// The order holds positions in books, not ids, and the counts line up with books in the same way.
// Retired playbooks come after the active ones whatever their names: with them included, the
// caseless order is beta, Zeta, Alpha, Gamma.
TEST(PlaybookList, OrderCountsAndSummary)
{
    const std::vector<Playbook> books{playbook("1", "Zeta"), playbook("2", "Alpha", "retired"),
                                      playbook("3", "beta"), playbook("4", "Gamma", "retired")};
    EXPECT_EQ(playbookListOrder(books, false), (std::vector<std::size_t>{0, 2})); // bytes: "Zeta" < "beta"
    const NameLess caseless = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    };
    EXPECT_EQ(playbookListOrder(books, false, caseless), (std::vector<std::size_t>{2, 0}));
    EXPECT_EQ(playbookListOrder(books, true, caseless), (std::vector<std::size_t>{2, 0, 1, 3}));
    EXPECT_EQ(retiredPlaybookCount(books), 2U);

    // Setup, or strategy when the setup is empty, trimmed; letter case matters.
    const std::vector<TradePtr> trades{trade("Zeta"), trade(" Zeta "), trade("", "Zeta"), trade("zeta"),
                                       trade("Other", "Zeta"), trade("", ""), trade("beta")};
    // Zeta gets 3: the plain setup, the padded one and the strategy standing in for an empty
    // setup. "zeta" differs in case, "Other" hides its strategy, and a trade with neither text
    // counts nowhere.
    EXPECT_EQ(playbookTradeCounts(trades, books), (std::vector<std::size_t>{3, 0, 1, 0}));

    Playbook p = playbook("5", "X");
    // Parts without a value are left out, so a bare playbook shows only its trades, and just a
    // count of 1 takes the singular.
    EXPECT_EQ(playbookSummary(p, 0), "0 trades");
    EXPECT_EQ(playbookSummary(p, 1), "1 trade");
    p.minimumRR = 1.5;
    p.entryRules = {"one"};
    EXPECT_EQ(playbookSummary(p, 2), "2 trades · min 1.5R:R · 1 rule");
    p.entryRules = {"one", "two"};
    p.checklistItems = {"a", "b", "c"};
    EXPECT_EQ(playbookSummary(p, 2), "2 trades · min 1.5R:R · 2 rules · 3 checklist");
}

} // namespace
} // namespace qm
