/*
 * Checks how a form full of text becomes a saved instrument assumption. Saving has two steps:
 * planning validates the form, builds the record and says whether it replaces an existing one, and
 * applying returns the new list. The tests follow a record through adding, replacing, archiving,
 * editing and deleting, then check the order and text used for display. Ids and times are passed
 * in, so the expected records are exact.
 */
#include "engine/assumption_edit.h"
#include "engine/instruments.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Two different instants let the tests tell a kept creation time from a renewed update time.
const Instant kT0 = *parseIso("2026-05-01T10:00:00.000Z");
const Instant kT1 = *parseIso("2026-05-02T10:00:00.000Z");

AssumptionForm form(const char* symbol, const char* multiplier)
{
    AssumptionForm f;
    f.symbol = symbol;
    f.multiplier = multiplier;
    return f;
}

// Plans and applies in one go for saves that must be accepted. The id is used only if the save
// creates a record; a replaced record keeps its own, which is why some callers pass a name such as
// "unused".
std::vector<InstrumentAssumption> saved(std::vector<InstrumentAssumption> list, const AssumptionForm& f, Instant now,
                                        const char* id)
{
    const AssumptionSave plan = planAssumptionSave(f, list, now, id);
    EXPECT_EQ(plan.refusal, AssumptionRefusal::None);
    return applyAssumptionSave(list, plan);
}

// An unusable symbol or multiplier gives one refusal, unusable tick values another.
TEST(AssumptionEdit, RefusesWhatTheFormCannotStore)
{
    struct Case {
        const char* symbol;
        const char* multiplier;
        const char* tickSize;
        const char* tickValue;
        AssumptionRefusal refusal;
    };
    // In the tick fields blank or spaces mean "not given" and are accepted, but 0 is refused.
    // Either field may be filled without the other.
    const Case cases[] = {
        {"", "5", "", "", AssumptionRefusal::InvalidAssumption},
        {"   ", "5", "", "", AssumptionRefusal::InvalidAssumption},
        {"MES", "", "", "", AssumptionRefusal::InvalidAssumption},
        {"MES", "0", "", "", AssumptionRefusal::InvalidAssumption},
        {"MES", "-5", "", "", AssumptionRefusal::InvalidAssumption},
        {"MES", "five", "", "", AssumptionRefusal::InvalidAssumption},
        {"MES", "Infinity", "", "", AssumptionRefusal::InvalidAssumption},
        {"MES", "5", "0", "", AssumptionRefusal::InvalidTickValues},
        {"MES", "5", "", "-1.25", AssumptionRefusal::InvalidTickValues},
        {"MES", "5", "abc", "", AssumptionRefusal::InvalidTickValues},
        {"MES", "5", "", "", AssumptionRefusal::None},
        {"MES", "5", " ", "1.25", AssumptionRefusal::None},
        {"MES", "5", "0.25", "1.25", AssumptionRefusal::None},
    };
    for (const Case& c : cases) {
        AssumptionForm f = form(c.symbol, c.multiplier);
        f.tickSize = c.tickSize;
        f.tickValue = c.tickValue;
        // Planning against an empty list leaves the form itself as the sole ground for a refusal.
        EXPECT_EQ(planAssumptionSave(f, {}, kT0, "assume_new").refusal, c.refusal)
            << c.symbol << " " << c.multiplier << " " << c.tickSize << " " << c.tickValue;
    }
    EXPECT_EQ(assumptionRefusalText(AssumptionRefusal::InvalidAssumption).title, "Invalid assumption");
    EXPECT_EQ(assumptionRefusalText(AssumptionRefusal::InvalidTickValues).message,
              "Tick size and tick value must be positive numbers (or left blank).");
}

TEST(AssumptionEdit, BuildsTheRecordFromTheForm)
{
    // Symbol and multiplier are trimmed, and the symbol is stored in capitals.
    AssumptionForm f = form("  mes ", " 5 ");
    f.profile = InstrumentProfile::Cfd;
    // A label of spaces alone must end up as no value, not as an empty text.
    f.multiplierLabel = "  ";
    f.tickSize = "";
    f.notes = "  broker CFD  ";
    const AssumptionSave plan = planAssumptionSave(f, {}, kT0, "assume_new");
    const InstrumentAssumption& r = plan.record;
    EXPECT_EQ(r.id, "assume_new");
    EXPECT_EQ(r.symbol, "MES");
    EXPECT_EQ(r.instrumentProfile, InstrumentProfile::Cfd);
    EXPECT_EQ(r.multiplier, 5);
    EXPECT_EQ(r.multiplierLabel, std::nullopt);
    EXPECT_EQ(r.tickSize, std::nullopt);
    // Only the outer spaces go; the one between the words stays.
    EXPECT_EQ(r.notes, std::optional<std::string>("broker CFD"));
    EXPECT_EQ(r.createdAt, toIso(kT0));
    EXPECT_FALSE(r.archived);
    EXPECT_FALSE(plan.replaces);
    EXPECT_FALSE(plan.asksFirst);
}

TEST(AssumptionEdit, ASecondSaveOfTheSameSymbolReplacesTheFirstAndAsksWhenTheMultiplierChanges)
{
    std::vector<InstrumentAssumption> list = saved({}, form("mes", "5"), kT0, "assume_a");
    // Matches the record saved as "mes", since symbols are compared in their stored form. An
    // unchanged multiplier needs no question.
    const AssumptionSave same = planAssumptionSave(form("MES", "5"), list, kT1, "assume_b");
    EXPECT_FALSE(same.asksFirst);
    const AssumptionSave changed = planAssumptionSave(form("MES", "6"), list, kT1, "assume_b");
    // This is only a flag for the caller. Applying the plan does not wait for an answer, so the
    // question must be asked before that step.
    EXPECT_TRUE(changed.asksFirst);
    // Holds a position in the list, so index 0 is a real match and differs from an empty value.
    ASSERT_EQ(changed.replaces, std::optional<std::size_t>(0));
    list = applyAssumptionSave(list, changed);
    ASSERT_EQ(list.size(), 1U);
    // The replacement keeps the id and creation time of the first record; the offered "assume_b"
    // is dropped.
    EXPECT_EQ(list[0].id, "assume_a");
    EXPECT_EQ(list[0].multiplier, 6);
    EXPECT_EQ(list[0].createdAt, toIso(kT0));
    EXPECT_EQ(list[0].updatedAt, toIso(kT1));
}

TEST(AssumptionEdit, AnArchivedRecordIsNotReplacedByAnAddButAnEditRevivesIt)
{
    std::vector<InstrumentAssumption> list = saved({}, form("MES", "5"), kT0, "assume_a");
    list = withAssumptionArchiveToggled(list, "assume_a", kT1);
    ASSERT_TRUE(list[0].archived);
    EXPECT_EQ(list[0].updatedAt, toIso(kT1));

    const AssumptionSave add = planAssumptionSave(form("MES", "6"), list, kT1, "assume_b");
    // The symbol is the same, but an archived record is passed over, so even a different
    // multiplier raises no question and the new record is appended.
    EXPECT_FALSE(add.replaces);
    EXPECT_FALSE(add.asksFirst);
    const std::vector<InstrumentAssumption> both = applyAssumptionSave(list, add);
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[1].id, "assume_b");

    // The form carries the id of the record, which is how the save finds it although it is
    // archived. The earlier add went into a separate list, so one record is expected here.
    AssumptionForm edit = assumptionFormFor(list[0]);
    const std::vector<InstrumentAssumption> revived = saved(list, edit, kT1, "assume_unused");
    ASSERT_EQ(revived.size(), 1U);
    EXPECT_EQ(revived[0].id, "assume_a");
    EXPECT_FALSE(revived[0].archived);
}

TEST(AssumptionEdit, AnEditedRecordMovesToTheEndWhileTheDisplayStaysSorted)
{
    std::vector<InstrumentAssumption> list;
    list = saved(list, form("ZN", "1000"), kT0, "assume_zn");
    list = saved(list, form("fdax", "25"), kT0, "assume_fdax");
    list = saved(list, form("MES", "5"), kT0, "assume_mes");
    // The edited record is taken from index 0 and put back at the end, so positions kept from
    // before a save may point to another record.
    list = saved(list, assumptionFormFor(list[0]), kT1, "unused"); // ZN edited unchanged
    ASSERT_EQ(list.back().id, "assume_zn");
    std::vector<std::string> shown;
    // The order is a list of positions into the unsorted list, so it is valid only for the list it
    // was made from.
    for (std::size_t i : assumptionDisplayOrder(list)) {
        shown.push_back(list[i].symbol);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"FDAX", "MES", "ZN"}));
}

TEST(AssumptionEdit, EditFormAndDelete)
{
    InstrumentAssumption a;
    a.id = "assume_a";
    a.symbol = "FDAX";
    // The form falls back to Futures here, so saving it again would store that profile instead of
    // Stock.
    a.instrumentProfile = InstrumentProfile::Stock; // not offered by the form
    a.multiplier = 25;
    a.tickValue = 12.5;
    const AssumptionForm f = assumptionFormFor(a);
    EXPECT_EQ(f.profile, InstrumentProfile::Futures);
    EXPECT_EQ(f.multiplier, "25");
    // A missing number becomes an empty field, which a later save reads as "not given".
    EXPECT_EQ(f.tickSize, "");
    EXPECT_EQ(f.tickValue, "12.5");
    EXPECT_EQ(f.editingId, std::optional<std::string>("assume_a"));
    EXPECT_TRUE(withoutAssumption(std::vector<InstrumentAssumption>{a}, "assume_a").empty());
}

TEST(AssumptionEdit, DetailLines)
{
    InstrumentAssumption a;
    a.multiplier = 5;
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // 5 would become part of the escape.
    EXPECT_EQ(assumptionDetailLine(a), "\xC3\x97" "5 per point");
    a.multiplierLabel = "per index point";
    a.tickSize = 0.25;
    a.tickValue = 1.25;
    a.notes = "micro";
    // The label replaces the default "per point", and the tick and notes parts appear once they
    // have values.
    EXPECT_EQ(assumptionDetailLine(a), "\xC3\x97" "5 per index point \xC2\xB7 tick 0.25 = $1.25 \xC2\xB7 micro");

    const std::vector<std::string> builtIns = builtInAssumptionLines();
    ASSERT_EQ(builtIns.size(), builtInFuturesMultipliers().size());
    // The lines are sorted as finished text.
    EXPECT_TRUE(std::is_sorted(builtIns.begin(), builtIns.end()));
    bool grouped = false;
    for (const std::string& line : builtIns) {
        // One line with ",000" is enough.
        grouped = grouped || line.find(",000") != std::string::npos;
    }
    EXPECT_TRUE(grouped) << "a multiplier of 1,000 or more is written with digit grouping";
}

} // namespace
} // namespace qm
