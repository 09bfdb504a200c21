#pragma once
// The Setup & Tag Manager (the Settings panel's Setup & Tags tab): the setup names and mistake tags
// in use with their trade counts, and rename, merge and retire across the whole journal, each
// asked first and preceded by a safety backup.

#include "app/screen_api/app_services.h"
#include "app/screen_api/screen_props.h"
#include "engine/setup_labels.h"

#include <QWidget>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qm {

class SetupTagManager : public QWidget
{
    Q_OBJECT
public:
    SetupTagManager(JournalActions actions, ScreenServices services, QWidget* parent = nullptr);
    void setJournal(JournalPtr journal);
    void showKind(LabelKind kind);

private:
    enum class Mode { Rename, Merge };
    struct OpenAction {
        std::string name;
        Mode mode = Mode::Rename;
        QString typed; // the rename box, kept across redraws
    };
    void render();
    QWidget* actionPanel(const std::vector<LabelCount>& names);
    void apply();
    void retire(const std::string& name);
    // Writes the safety backup when the journal file storage is in use; false (after the alert)
    // when it could not be written.
    bool backupFirst();

    CommitFn commit_;
    std::function<bool()> safetyBackup_;
    ScreenServices services_;
    JournalPtr journal_;
    LabelKind kind_ = LabelKind::Setup;
    std::optional<OpenAction> action_;
    QPushButton* setupsTab_;
    QPushButton* tagsTab_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QLabel* empty_;
    QLineEdit* renameBox_ = nullptr;
    QComboBox* mergeChoice_ = nullptr;
};

} // namespace qm
