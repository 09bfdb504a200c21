#pragma once
// Strategy Playbooks (the Settings panel's Setup & Tags tab): the playbook list with its trade
// counts, "+ New Playbook", the retired toggle, and Edit / Retire / Unretire on each row.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qm {

class PlaybookEditor;

class StrategyPlaybooks : public QWidget
{
    Q_OBJECT
public:
    // The editor is drawn over `host`, the window's top widget.
    StrategyPlaybooks(QWidget* host, CommitFn commit, ScreenServices services, QWidget* parent = nullptr);
    void setJournal(JournalPtr journal);
    PlaybookEditor* editor() const { return editor_; }

private:
    void render();
    void setRetired(const Playbook& playbook, bool retired);

    CommitFn commit_;
    ScreenServices services_;
    JournalPtr journal_;
    bool showRetired_ = false;
    PlaybookEditor* editor_;
    QPushButton* retiredToggle_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QLabel* empty_;
};

} // namespace qm
