#pragma once
// The Prop Firm tab: the active account's entered prop-firm rules, read only, or why there are none.

#include "app/settings/settings_kit.h"

class QLabel;

namespace qm {

namespace settings {
class SummaryRows;
}

class PropTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit PropTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;

private:
    QLabel* caption_;
    settings::SummaryRows* rows_;
    QLabel* tracking_;
    QLabel* notProp_;
};

} // namespace qm
