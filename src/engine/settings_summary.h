#pragma once
// The read-only summaries of the Settings panel: the active account, the accounts list, the
// active plan and the prop-firm rules, as label/value rows.

#include "model/records.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct SummaryRow {
    std::string label;
    std::string value;
    bool operator==(const SummaryRow&) const = default;
};

// "Name", "Type", "Broker / Platform", "Starting Balance", "Currency".
std::vector<SummaryRow> activeAccountRows(const Account& account);

struct AccountCounts {
    int active = 0;
    int archived = 0;
};
AccountCounts accountCounts(const Journal& journal);

// "Plan", "Max Risk Per Trade", ..., "Allowed Sessions"; none without a plan.
std::vector<SummaryRow> activePlanRows(const Plan* plan);

// The Prop Firm tab: the caption, then the rule rows of a prop account or the sentence that
// explains why there are none.
struct PropSummary {
    std::string caption; // "Prop Tracking - " + name
    std::vector<SummaryRow> rows;
    std::string sentence; // for an account that is not a prop account
};
PropSummary propSummary(const Account& account);

} // namespace qm
