/*
 * Builds a read-only page once in the constructor and refills it on each setJournal call. The rows
 * and the note about a missing plan share one panel, and setJournal makes exactly one of the two
 * visible, depending on whether activePlan returns a plan. The button leaves for the plan page
 * through openScreen.
 */
#include "app/settings/plan_tab.h"

#include "app/settings/summary_rows.h"
#include "app/ui/widgets.h"
#include "engine/settings_summary.h"
#include "model/journal_ops.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

PlanTab::PlanTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();
    // block() takes this pointer by reference and points it at the new panel's layout, so it is
    // null until that call.
    QVBoxLayout* plan = nullptr;
    layout->addWidget(settings::block(plan));
    plan->addWidget(settings::caption(QStringLiteral("Active Plan")));
    rows_ = new settings::SummaryRows;
    rows_->setObjectName(QStringLiteral("activePlanRows"));
    plan->addWidget(rows_);
    noPlan_ = settings::note(QStringLiteral("No trading plan yet."));
    noPlan_->setObjectName(QStringLiteral("noPlan"));
    plan->addWidget(noPlan_);
    plan->addWidget(settings::note(QStringLiteral("Edit guardrails, approved setups, sessions, and plan rules on the "
                                                  "Trading Plan page. Setup names can be cleaned up under Setup & Tags.")));
    QPushButton* open = ui::makeButton(QStringLiteral("Open Trading Plan"), QStringLiteral("secondary"));
    open->setObjectName(QStringLiteral("openTradingPlan"));
    plan->addWidget(open, 0, Qt::AlignLeft);
    connect(open, &QPushButton::clicked, this, [this] { settings::openScreen(context_, "plans"); });
    layout->addStretch(1);
}

void PlanTab::setJournal(const JournalPtr& journal)
{
    // A null plan is still passed on to activePlanRows, so that function has to accept null.
    const Plan* plan = activePlan(*journal);
    rows_->setRows(activePlanRows(plan));
    rows_->setVisible(plan != nullptr);
    noPlan_->setVisible(plan == nullptr);
}

} // namespace qm
