#pragma once
// The playbook editor: a dialog over the Settings panel that writes a new playbook or changes one.
// Saving checks the boxes, stores the playbook with the plan's setup list brought along, commits
// and closes; a refusal is an alert and a failed commit keeps the editor open.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "app/ui/card_layer.h"

#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class PlaybookEditor : public ui::CardLayer
{
    Q_OBJECT
public:
    // `journal` gives the journal as it is now (the editor reads it when it saves).
    PlaybookEditor(QWidget* host, CommitFn commit, std::function<JournalPtr()> journal, ScreenServices services);

    // Opens empty ("New Playbook"), or filled from the playbook of that id ("Edit Playbook").
    void openNew();
    void openEdit(const Playbook& playbook);
    QString editingId() const { return QString::fromStdString(editingId_); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(const Playbook* playbook);
    void toggleSession(std::size_t index, bool on);
    void save();

    CommitFn commit_;
    std::function<JournalPtr()> journal_;
    ScreenServices services_;
    std::string editingId_;
    std::vector<std::string> sessionOrder_; // the toggled codes in the order they were turned on

    QLabel* title_;
    QLabel* renameNote_;
    QLineEdit* name_;
    QLineEdit* description_;
    QLineEdit* symbols_;
    QLineEdit* minimumRR_;
    std::array<QPushButton*, 5> sessions_{};
    QLineEdit* timeframes_;
    QPlainTextEdit* entryRules_;
    QPlainTextEdit* invalidationRules_;
    QPlainTextEdit* checklist_;
    QLineEdit* mistakes_;
    QPlainTextEdit* notes_;
};

} // namespace qm
