#pragma once
// The instrument assumptions editor's rules: what a save of the form does to the list (its checks,
// the record it replaces by symbol and whether that asks first), archiving and deleting, and the
// lines the editor shows for the trader's assumptions and the built-in table.

#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The editor's form, as typed.
struct AssumptionForm {
    std::string symbol;
    InstrumentProfile profile = InstrumentProfile::Futures; // FUTURES or CFD
    std::string multiplier;
    std::string multiplierLabel;
    std::string tickSize;
    std::string tickValue;
    std::string notes;
    std::optional<std::string> editingId; // none while adding
};

inline constexpr std::size_t kAssumptionSymbolMax = 16;
inline constexpr std::size_t kAssumptionLabelMax = 24;
inline constexpr std::size_t kAssumptionNotesMax = 120;

enum class AssumptionRefusal { None, InvalidAssumption, InvalidTickValues };
struct RefusalText {
    std::string_view title;
    std::string_view message;
};
RefusalText assumptionRefusalText(AssumptionRefusal refusal);

// What saving the form would do. When `refusal` is set nothing else is filled in.
struct AssumptionSave {
    AssumptionRefusal refusal = AssumptionRefusal::None;
    // The index in the list of the record the save replaces (the one edited, else the first one
    // not archived with the same symbol); none when the record is added.
    std::optional<std::size_t> replaces;
    // The replaced record's multiplier differs: the trader is asked "Change this assumption?".
    bool asksFirst = false;
    InstrumentAssumption record;
};
// `newId` is used when nothing is replaced.
AssumptionSave planAssumptionSave(const AssumptionForm& form, std::span<const InstrumentAssumption> list,
                                  Instant now, std::string newId);
// The list without the replaced record and with the new one at its end.
std::vector<InstrumentAssumption> applyAssumptionSave(std::span<const InstrumentAssumption> list,
                                                      const AssumptionSave& save);

// The form filled from a record for editing.
AssumptionForm assumptionFormFor(const InstrumentAssumption& record);

std::vector<InstrumentAssumption> withAssumptionArchiveToggled(std::span<const InstrumentAssumption> list,
                                                               std::string_view id, Instant now);
std::vector<InstrumentAssumption> withoutAssumption(std::span<const InstrumentAssumption> list,
                                                    std::string_view id);

// Indexes of the list in display order: by symbol, ignoring case first.
std::vector<std::size_t> assumptionDisplayOrder(std::span<const InstrumentAssumption> list);

// "×5 per point · tick 0.25 = $1.25 · broker CFD"
std::string assumptionDetailLine(const InstrumentAssumption& record);

// The built-in futures table sorted by symbol, each as "NQ ×20" (digits grouped: "ZB ×1,000").
std::vector<std::string> builtInAssumptionLines();

} // namespace qm
