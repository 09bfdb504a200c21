#pragma once
// The Settings panel's "Setup & Tags" tab: the Setup & Tag Manager and, below it, the Strategy
// Playbooks list.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"

#include <QWidget>

namespace qm {

class SetupTagManager;
class StrategyPlaybooks;

class SetupTagsTab : public QWidget
{
    Q_OBJECT
public:
    // The playbook editor is drawn over `host`, the window's top widget.
    SetupTagsTab(QWidget* host, JournalActions actions, ScreenServices services, QWidget* parent = nullptr);
    void setProps(const JournalProps& props);

    SetupTagManager* manager() const { return manager_; }
    StrategyPlaybooks* playbooks() const { return playbooks_; }

private:
    SetupTagManager* manager_;
    StrategyPlaybooks* playbooks_;
    JournalPtr journal_; // the journal last drawn
};

} // namespace qm
