/*
 * Shows a summary of the account's prop-firm rules, or a sentence in their place. The constructor
 * puts the widgets for both cases into one panel, and setJournal fills them from propSummary and
 * picks which case is visible. The button to the account page stays in either case.
 */
#include "app/settings/prop_tab.h"

#include "app/formatting.h"
#include "app/settings/summary_rows.h"
#include "app/ui/widgets.h"
#include "engine/settings_summary.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

PropTab::PropTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();
    QVBoxLayout* prop = nullptr;
    layout->addWidget(settings::block(prop));
    caption_ = settings::caption({});
    caption_->setObjectName(QStringLiteral("propCaption"));
    prop->addWidget(caption_);
    rows_ = new settings::SummaryRows;
    rows_->setObjectName(QStringLiteral("propRows"));
    prop->addWidget(rows_);
    tracking_ = settings::note(QStringLiteral(
        "Live tracking (drawdown floor distance, consistency progress, status) and rule editing live on the My Account "
        "page. Tracking only, based on your entered rules and logged trades - always confirm status with your prop "
        "firm."));
    prop->addWidget(tracking_);
    notProp_ = settings::note({});
    notProp_->setObjectName(QStringLiteral("propNotPropAccount"));
    prop->addWidget(notProp_);
    QPushButton* open = ui::makeButton(QStringLiteral("Open My Account"), QStringLiteral("secondary"));
    open->setObjectName(QStringLiteral("propOpenMyAccount"));
    prop->addWidget(open, 0, Qt::AlignLeft);
    connect(open, &QPushButton::clicked, this, [this] { settings::openScreen(context_, "account"); });
    layout->addStretch(1);
}

// Needs a non-null journal, which it reads at once and does not keep.
void PropTab::setJournal(const JournalPtr& journal)
{
    const PropSummary summary = propSummary(journal->account);
    caption_->setText(ui::qstr(summary.caption).toUpper());
    // The empty sentence is the sign that there are rules to show. With any text in it, prop is
    // false: the rows and the tracking note are hidden and the sentence appears instead.
    const bool prop = summary.sentence.empty();
    rows_->setRows(summary.rows);
    rows_->setVisible(prop);
    tracking_->setVisible(prop);
    notProp_->setText(ui::qstr(summary.sentence));
    notProp_->setVisible(!prop);
}

} // namespace qm
