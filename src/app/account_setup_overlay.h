#pragma once
// The initial account setup: blocks the application until the active account has a real
// starting capital, and offers three ways to start (empty, import, demo data).

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "app/ui/card_layer.h"

class QComboBox;
class QLineEdit;

namespace qm {

class AccountSetupOverlay : public ui::CardLayer
{
    Q_OBJECT
public:
    AccountSetupOverlay(QWidget* host, AccountSetupActions actions, ScreenServices services);
    // Fills the fields from the journal's active account and active plan.
    void prefill(const JournalPtr& journal);
    // The journal the setup completes, leaving the fields as typed.
    void setJournal(const JournalPtr& journal) { journal_ = journal; }

private:
    enum class Start { Empty, Import, Demo };
    void begin(Start how);
    bool complete(bool addSamples);

    AccountSetupActions actions_;
    ScreenServices services_;
    JournalPtr journal_;
    QLineEdit* name_;
    QComboBox* type_;
    QLineEdit* capital_;
    QComboBox* currency_;
    QLineEdit* maxRisk_;
    QLineEdit* dailyLoss_;
    QLineEdit* minRR_;
};

} // namespace qm
