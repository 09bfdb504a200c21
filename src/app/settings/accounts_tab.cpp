/*
 * Shows two read-only summaries, one of the journal's working account and one of the account
 * counts, and a button that leads to the account screen. The constructor creates both row widgets
 * empty, and setJournal fills them from the journal it is given. Nothing is edited or committed
 * here.
 */
#include "app/settings/accounts_tab.h"

#include "app/settings/summary_rows.h"
#include "app/ui/widgets.h"
#include "engine/settings_summary.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

AccountsTab::AccountsTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();
    QVBoxLayout* active = nullptr;
    layout->addWidget(settings::block(active));
    active->addWidget(settings::caption(QStringLiteral("Active Account")));
    active_ = new settings::SummaryRows;
    active_->setObjectName(QStringLiteral("activeAccountRows"));
    active->addWidget(active_);

    QVBoxLayout* all = nullptr;
    layout->addWidget(settings::block(all));
    all->addWidget(settings::caption(QStringLiteral("All Accounts")));
    all_ = new settings::SummaryRows;
    all_->setObjectName(QStringLiteral("allAccountsRows"));
    all->addWidget(all_);
    all->addWidget(settings::note(QStringLiteral("Create, switch, edit, and archive accounts - and manage balances, prop "
                                                 "rules, and equity - from the My Account page.")));
    QPushButton* open = ui::makeButton(QStringLiteral("Open My Account"), QStringLiteral("secondary"));
    open->setObjectName(QStringLiteral("openMyAccount"));
    all->addWidget(open, 0, Qt::AlignLeft);
    // "account" is the key screenKey gives for Screen::Account, so the two have to stay the same.
    connect(open, &QPushButton::clicked, this, [this] { settings::openScreen(context_, "account"); });
    layout->addStretch(1);
}

void AccountsTab::setJournal(const JournalPtr& journal)
{
    // Reads the journal's account copy, while the counts below are taken from the journal as a
    // whole.
    active_->setRows(activeAccountRows(journal->account));
    const AccountCounts counts = accountCounts(*journal);
    // The first row shows the active count only; archived accounts appear just in the second.
    all_->setRows({{"Accounts", std::to_string(counts.active)}, {"Archived", std::to_string(counts.archived)}});
}

} // namespace qm
