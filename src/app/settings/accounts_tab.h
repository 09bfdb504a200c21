#pragma once
// The Accounts tab: the active account and the number of accounts, with the way to My Account.

#include "app/settings/settings_kit.h"

namespace qm {

namespace settings {
class SummaryRows;
}

class AccountsTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit AccountsTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;

private:
    settings::SummaryRows* active_;
    settings::SummaryRows* all_;
};

} // namespace qm
