/*
 * Turns the assumption form into changes to a list of instrument records, and records into display
 * text. A save runs in two steps: planAssumptionSave checks the typed text and builds the record
 * without touching the list, then applyAssumptionSave makes a new list from that plan. The plan
 * refers to the replaced record by index, so both calls must get the same list in the same order.
 * The other list functions also return copies, leaving the caller to store the result.
 */
#include "engine/assumption_edit.h"

#include "engine/form_numbers.h"
#include "engine/format.h"
#include "engine/instruments.h"
#include "engine/text.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

std::optional<std::string> trimmedOrNone(std::string_view text)
{
    const std::string_view t = trimmed(text);
    return t.empty() ? std::nullopt : std::optional<std::string>(t);
}

// Rejects a missing number, infinity and NaN as well as zero and negatives, so code after this
// check may dereference the value.
bool positiveFinite(std::optional<double> n)
{
    return n && std::isfinite(*n) && *n > 0;
}

// Locale-like order of symbols: letters compare without case first, then the text as stored.
bool symbolBefore(const std::string& a, const std::string& b)
{
    const std::string la = asciiLower(a);
    const std::string lb = asciiLower(b);
    // Text that differs only in case falls through to the exact comparison, which gives a fixed
    // order: "ES" comes before "es" because capitals have lower codes.
    if (la != lb) {
        return la < lb;
    }
    return a < b;
}

// The locale's way with a plain number: digits grouped, at most three decimals.
std::string groupedNumber(double value)
{
    std::string text = groupedDecimal(std::abs(value), 3);
    // Zeros are stripped only after a decimal point, since "1,000" without this test would shrink
    // to "1,". With a point, "12.500" becomes "12.5", and "20.000" becomes "20." and then loses
    // the point too.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return value < 0 ? "-" + text : text;
}

} // namespace

RefusalText assumptionRefusalText(AssumptionRefusal refusal)
{
    switch (refusal) {
    case AssumptionRefusal::InvalidAssumption:
        return {"Invalid assumption", "Enter a symbol and a positive multiplier."};
    case AssumptionRefusal::InvalidTickValues:
        return {"Invalid tick values", "Tick size and tick value must be positive numbers (or left blank)."};
    case AssumptionRefusal::None:
        break;
    }
    return {"", ""};
}

AssumptionSave planAssumptionSave(const AssumptionForm& form, std::span<const InstrumentAssumption> list,
                                  Instant now, std::string newId)
{
    AssumptionSave save;
    // The list's symbols go through the same normalisation below, so both sides of the comparison
    // have one form.
    const std::string symbol = normalizeSymbol(form.symbol);
    const std::optional<double> multiplier = formNumber(form.multiplier);
    if (symbol.empty() || !positiveFinite(multiplier)) {
        save.refusal = AssumptionRefusal::InvalidAssumption;
        return save;
    }
    // A blank tick field is "not set"; anything typed must be a positive number.
    std::optional<double> tickSize;
    std::optional<double> tickValue;
    // Both tick fields share one check; `out` points at the local that receives the parsed number.
    // Blank text skips the field and leaves it unset, while a typed "0" is refused.
    for (auto [typed, out] : {std::pair{&form.tickSize, &tickSize}, std::pair{&form.tickValue, &tickValue}}) {
        if (trimmed(*typed).empty()) {
            continue;
        }
        *out = formNumber(*typed);
        if (!positiveFinite(*out)) {
            save.refusal = AssumptionRefusal::InvalidTickValues;
            return save;
        }
    }

    // Editing matches by id, so the symbol itself can be changed and an archived record can be
    // found. If the id is no longer in the list, `replaces` stays empty and the record is added
    // under `newId`.
    if (form.editingId) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == *form.editingId) {
                save.replaces = i;
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Archived records are passed over, so adding a symbol that exists only in the archive
            // creates a second record and leaves the archived one alone.
            if (!list[i].archived && normalizeSymbol(list[i].symbol) == symbol) {
                save.replaces = i;
                break;
            }
        }
    }
    const InstrumentAssumption* replaced = save.replaces ? &list[*save.replaces] : nullptr;
    // Only a different multiplier asks: going from 20 to 50 does, new notes or tick values do not.
    save.asksFirst = replaced != nullptr && replaced->multiplier != *multiplier;

    InstrumentAssumption& r = save.record;
    // A replacement keeps the id and creation time of the old record, so it remains the same
    // record to whatever refers to it by id.
    r.id = replaced ? replaced->id : std::move(newId);
    r.symbol = symbol;
    r.instrumentProfile = form.profile == InstrumentProfile::Cfd ? InstrumentProfile::Cfd : InstrumentProfile::Futures;
    r.multiplier = *multiplier;
    r.multiplierLabel = trimmedOrNone(form.multiplierLabel);
    r.tickSize = tickSize;
    r.tickValue = tickValue;
    r.notes = trimmedOrNone(form.notes);
    r.createdAt = replaced ? replaced->createdAt : toIso(now);
    r.updatedAt = toIso(now);
    // Saving an edited archived record makes it active again.
    r.archived = false;
    return save;
}

std::vector<InstrumentAssumption> applyAssumptionSave(std::span<const InstrumentAssumption> list,
                                                      const AssumptionSave& save)
{
    std::vector<InstrumentAssumption> next;
    next.reserve(list.size() + 1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // An empty `replaces` differs from each index, so an addition keeps the whole list. With
        // `replaces` = 1, the list a, b, c becomes a, c, new.
        if (save.replaces != i) {
            next.push_back(list[i]);
        }
    }
    next.push_back(save.record);
    return next;
}

// The reverse of planAssumptionSave: unset values become blank fields, which a later save reads as
// unset again. Filling `editingId` makes that save look for this record by id and not by symbol.
AssumptionForm assumptionFormFor(const InstrumentAssumption& record)
{
    AssumptionForm form;
    form.symbol = record.symbol;
    form.profile = record.instrumentProfile == InstrumentProfile::Cfd ? InstrumentProfile::Cfd
                                                                      : InstrumentProfile::Futures;
    form.multiplier = jsNumber(record.multiplier);
    form.multiplierLabel = record.multiplierLabel.value_or("");
    form.tickSize = record.tickSize ? jsNumber(*record.tickSize) : "";
    form.tickValue = record.tickValue ? jsNumber(*record.tickValue) : "";
    form.notes = record.notes.value_or("");
    form.editingId = record.id;
    return form;
}

std::vector<InstrumentAssumption> withAssumptionArchiveToggled(std::span<const InstrumentAssumption> list,
                                                               std::string_view id, Instant now)
{
    std::vector<InstrumentAssumption> next(list.begin(), list.end());
    for (InstrumentAssumption& a : next) {
        // An id that is not in the list changes nothing, and the copy is returned as it was.
        if (a.id == id) {
            a.archived = !a.archived;
            a.updatedAt = toIso(now);
        }
    }
    return next;
}

std::vector<InstrumentAssumption> withoutAssumption(std::span<const InstrumentAssumption> list, std::string_view id)
{
    std::vector<InstrumentAssumption> next;
    for (const InstrumentAssumption& a : list) {
        if (a.id != id) {
            next.push_back(a);
        }
    }
    return next;
}

std::vector<std::size_t> assumptionDisplayOrder(std::span<const InstrumentAssumption> list)
{
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorting indexes leaves the stored positions usable by the caller. Symbols NQ, es, ES give
    // the order 2, 1, 0; identical symbols keep their list order.
    std::stable_sort(order.begin(), order.end(),
                     [&list](std::size_t a, std::size_t b) { return symbolBefore(list[a].symbol, list[b].symbol); });
    return order;
}

std::string assumptionDetailLine(const InstrumentAssumption& record)
{
    std::string line = "\xC3\x97" + jsNumber(record.multiplier) + " ";
    // A stored label of nothing but blanks counts as missing and falls back to "per point".
    const std::optional<std::string> label =
        record.multiplierLabel ? trimmedOrNone(*record.multiplierLabel) : std::nullopt;
    line += label ? *label : "per point";
    if (record.tickSize) {
        line += " \xC2\xB7 tick " + jsNumber(*record.tickSize);
    }
    if (record.tickValue) {
        line += " = $" + jsNumber(*record.tickValue);
    }
    // Trimming only decides whether notes are shown; the text is appended as stored.
    if (record.notes && !trimmed(*record.notes).empty()) {
        line += " \xC2\xB7 " + *record.notes;
    }
    return line;
}

std::vector<std::string> builtInAssumptionLines()
{
    const auto table = builtInFuturesMultipliers();
    // The sort works on a copy, so the built-in table keeps its own order.
    std::vector<BuiltInMultiplier> sorted(table.begin(), table.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const BuiltInMultiplier& a, const BuiltInMultiplier& b) {
        return symbolBefore(std::string(a.symbol), std::string(b.symbol));
    });
    std::vector<std::string> lines;
    lines.reserve(sorted.size());
    for (const BuiltInMultiplier& entry : sorted) {
        lines.push_back(std::string(entry.symbol) + " \xC3\x97" + groupedNumber(entry.multiplier));
    }
    return lines;
}

} // namespace qm
