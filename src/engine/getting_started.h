#pragma once
// The dashboard's getting-started checklist: thirteen first steps, each done or not from what the
// journal already holds.

#include "engine/stats.h"
#include "model/records.h"

#include <string_view>
#include <vector>

namespace qm {

struct ChecklistItem {
    std::string_view key;
    std::string_view label;
    std::string_view hint;
    std::string_view action; // the button text, without the arrow
    std::string_view target; // the page the action opens: "account", "plans", "new", "trades",
                             // "review" or "settings"
    bool done = false;
    bool optional = false; // import, assumptions and report: not counted towards completion
};

struct ChecklistInputs {
    const Account* account = nullptr;
    const Plan* activePlan = nullptr;
    TradeList scope;
    bool hasBackup = false;
    int playbooks = 0;
    int templates = 0;
    int assumptions = 0;
};

std::vector<ChecklistItem> gettingStartedItems(const ChecklistInputs& in);

struct ChecklistProgress {
    int done = 0;
    int total = 0; // the ten counted items
    bool complete() const { return done == total; }
};
ChecklistProgress checklistProgress(const std::vector<ChecklistItem>& items);

// Some behaviour rule of the account is switched on.
bool anyBehaviorRuleEnabled(const Account& account);

} // namespace qm
