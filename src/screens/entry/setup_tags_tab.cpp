#include "screens/entry/setup_tags_tab.h"

#include "app/ui/widgets.h"
#include "screens/entry/setup_tag_manager.h"
#include "screens/entry/strategy_playbooks.h"

#include <QVBoxLayout>

namespace qm {

SetupTagsTab::SetupTagsTab(QWidget* host, JournalActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setupTagsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    manager_ = new SetupTagManager(actions, services);
    layout->addWidget(manager_);
    layout->addWidget(ui::makeSurface(QStringLiteral("divider")));
    playbooks_ = new StrategyPlaybooks(host, std::move(actions.commit), services);
    layout->addWidget(playbooks_);
    layout->addStretch(1);
}

void SetupTagsTab::setProps(const JournalProps& props)
{
    // Each opening of the panel hands the journal again; counting the labels of every trade is
    // needed only when it changed.
    if (props.journal && props.journal == journal_) {
        return;
    }
    journal_ = props.journal;
    manager_->setJournal(props.journal);
    playbooks_->setJournal(props.journal);
}

} // namespace qm
