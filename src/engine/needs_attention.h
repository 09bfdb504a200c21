#pragma once
// The dashboard's Needs Attention list: status and journal signals, and the rule violations of the
// trades in scope grouped by rule, most severe and newest first.

#include "engine/account_status.h"
#include "engine/stats.h"
#include "model/records.h"
#include "model/time.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

enum class AttentionLevel { Critical, Warning, Info };
std::string_view attentionLevelName(AttentionLevel level); // "CRITICAL", "WARNING", "INFO"

struct AttentionItem {
    std::string key; // "signal:..." or "group:{group name}"
    AttentionLevel level = AttentionLevel::Info;
    std::string title;
    std::string description;
    std::string action;
    Instant sortTime{};
    bool clickable = false; // groups only
    bool operator==(const AttentionItem&) const = default;
};

// Violations the trader opened from the list during this visit, by violationKey.
using OpenedViolations = std::unordered_set<std::string>;

struct NeedsAttention {
    std::vector<AttentionItem> items; // by level, then newest first
    int critical = 0;
    int warning = 0;
    int info = 0;
    int totalViolations = 0; // opened ones included
    bool operator==(const NeedsAttention&) const = default;
};

NeedsAttention needsAttention(TradeList scope, SafeToTrade safeToTrade, Instant now,
                              const OpenedViolations& opened);

// The same, fed one trade at a time (for a single walk over the scope with other figures).
class AttentionTally
{
public:
    explicit AttentionTally(const OpenedViolations& opened);
    ~AttentionTally();
    AttentionTally(const AttentionTally&) = delete;
    AttentionTally& operator=(const AttentionTally&) = delete;
    // `position` is the trade's place in the scope; `resultTime` its close (else open) time.
    void add(const Trade& trade, std::size_t position, Instant resultTime);
    // The same in parts, for callers that read a trade's figures elsewhere: its counts once, then
    // each of its violations in check order (only while no violation was opened: anyOpened), with
    // the group's name (attentionGroup; it must outlive the tally) and the trade as its identity.
    void addCounts(bool open, bool notesBlank);
    bool anyOpened() const;
    void addViolation(const void* trade, std::string_view group, bool critical, std::size_t position,
                      Instant resultTime);
    // The same for a caller that resolves each group once: groupSlot gives the group's place
    // (made, as addViolation would make it, for the violation about to be added), then
    // addViolationAt adds that violation and any later one of the group without a lookup.
    std::size_t groupSlot(std::string_view group, std::size_t position, Instant resultTime);
    void addViolationAt(std::size_t slot, const void* trade, bool critical, std::size_t position,
                        Instant resultTime);
    // Whether the trade has a violation at all (else its time is not needed).
    static bool hasViolations(const Trade& trade);
    NeedsAttention finish(SafeToTrade safeToTrade, Instant now);

private:
    struct State;
    State* state_;
};

// One violation of one trade, for the list of all issues.
struct ViolationRow {
    TradePtr trade;
    std::size_t checkIndex = 0; // into trade->ruleChecks
    Instant time{};             // the trade's close (else open) time
    std::string key;
};
// Every violation not yet opened, newest first (equal times in stored order).
std::vector<ViolationRow> violationRows(TradeList scope, const OpenedViolations& opened);
std::string violationKey(const Trade& trade, std::size_t checkIndex);

// The group a rule's violations are listed under: the two plan-deviation rules share one.
std::string_view attentionGroup(std::string_view ruleName);

} // namespace qm
