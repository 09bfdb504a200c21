#pragma once
// What the trade builder is handed: any subset of a trade's fields, in a loose form. Numbers may
// come as numbers or as numeric text, fields may be missing or null; the builder coerces.

#include "model/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm {

// One loosely typed value: missing, null, a boolean, a number or text.
struct Loose {
    std::variant<std::monostate, std::nullptr_t, bool, double, std::string> value;

    Loose() = default;
    Loose(std::nullptr_t) : value(nullptr) {}
    Loose(bool b) : value(b) {}
    Loose(double d) : value(d) {}
    Loose(int i) : value(static_cast<double>(i)) {}
    Loose(const char* s) : value(std::string(s)) {}
    Loose(std::string s) : value(std::move(s)) {}

    // Empty gives null (a nullable field) or missing (an optional field).
    static Loose nullable(const std::optional<double>& v) { return v ? Loose(*v) : Loose(nullptr); }
    static Loose nullable(const std::optional<std::string>& v) { return v ? Loose(*v) : Loose(nullptr); }
    static Loose optional(const std::optional<double>& v) { return v ? Loose(*v) : Loose(); }
    static Loose optional(const std::optional<std::string>& v) { return v ? Loose(*v) : Loose(); }

    bool isMissing() const { return std::holds_alternative<std::monostate>(value); }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const std::string* text() const { return std::get_if<std::string>(&value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }
    bool operator==(const Loose&) const = default;
};

using LooseList = std::optional<std::vector<Loose>>; // empty when missing or not a list

// The value as a number, the way JavaScript's Number() reads it: null 0, booleans 0 or 1, text
// with surrounding blanks trimmed ("12.5", "-1e3", "Infinity"). Missing, blank or unreadable
// text gives NaN (blank text is not taken for 0).
double looseNumber(const Loose& v);
// Text as it is, numbers as JavaScript writes them, booleans "true"/"false"; none for null or
// missing.
std::optional<std::string> looseText(const Loose& v);
// Booleans as they are; numbers true unless 0 or NaN; text true unless blank, "false" or "0"
// (any case); missing and null give `fallback`.
bool looseFlag(const Loose& v, bool fallback = false);

struct TradeInput {
    Loose id;
    Loose accountId;
    Loose tradingPlanId;
    Loose symbol;
    Loose instrumentProfile;
    Loose positionMode;
    Loose direction;
    Loose entryPrice;
    Loose stopLoss;
    Loose takeProfit;
    Loose exitPrice;
    Loose positionInput;
    Loose accountSize;
    Loose riskPercent;
    Loose leverage;
    Loose leverageCap;
    Loose fees;
    Loose contractMultiplierUsed;
    Loose contractMultiplierSource;
    Loose contractAssumptionLabel;
    Loose optionType;
    Loose optionStrike;
    Loose optionExpiry;
    Loose optionPremium;
    Loose optionContracts;
    Loose optionNotes;
    Loose openedAt;
    Loose closedAt;
    Loose createdAt;
    Loose setup;
    LooseList setups;
    Loose strategy;
    Loose session;
    Loose timeframe;
    Loose emotionalState;
    Loose confidenceScore;
    LooseList mistakeTags;
    Loose notes;
    Loose screenshotUrl;
    Loose screenshotFile;
    Loose isNewsTrade;
    Loose followedPlan;
    std::optional<PreTradeChecklist> checklist;
    std::optional<std::vector<SetupChecklistEntry>> setupChecklist;
    Loose setupFitStatus;
    LooseList setupFitWarnings;
    Loose manualViolation;
    // Import only: the broker's stated P&L, which replaces the computed one when it is a number.
    Loose pnlOverride;
    bool operator==(const TradeInput&) const = default;
};

// The stored trade as the input of a rebuild; callers lay the changed fields over it.
TradeInput tradeInputFrom(const Trade& trade);

// The scalar field of that name ("entryPrice", "pnlOverride", ...); none for the list and record
// fields and for unknown names. Lets a JSON reader fill an input by key.
Loose* looseField(TradeInput& input, std::string_view name);
LooseList* looseListField(TradeInput& input, std::string_view name);

} // namespace qm
