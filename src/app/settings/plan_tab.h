#pragma once
// The Trading Plan tab: the active plan's guardrails, read only, with the way to the plan page.

#include "app/settings/settings_kit.h"

class QLabel;

namespace qm {

namespace settings {
class SummaryRows;
}

class PlanTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit PlanTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;

private:
    settings::SummaryRows* rows_;
    QLabel* noPlan_;
};

} // namespace qm
