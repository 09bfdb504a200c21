#pragma once
// The Data & Backups tab: where the journal lives and how its file storage is doing, the storage
// check, backups out and in (with the automatic backups), the screenshot tools, and the Danger
// Zone that starts the journal afresh (after a safety backup of the one it replaces).

#include "app/screen_api/data_actions.h"
#include "app/settings/settings_kit.h"

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qm {

namespace settings {
class BackgroundWork;
}
class ScreenshotTools;

class DataTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit DataTab(SettingsContext& context);
    ~DataTab() override;
    void setJournal(const JournalPtr& journal) override;
    void reset() override;

    // Waits for the disk work started by the tab (tests and the timing harness).
    void waitForBackgroundWork();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildJournalFile();
    QWidget* buildBackupHealth();
    QWidget* buildBackupExport();
    QWidget* buildDangerZone();
    void showJournalFile();
    void showBackupHealth();
    void showBackupList();
    void checkStorage();
    void toggleBackupList();
    void createBackup();
    void exportFullBackup();
    void resetJournal();

    JournalPtr journal_;
    settings::BackgroundWork* work_;
    StorageStatus status_ = StorageStatus::Browser;

    QLabel* fileText_;
    QLabel* healthLine_;
    QWidget* fileButtons_;
    QLabel* bootWarning_;
    QLabel* storageTrades_;

    bool checking_ = false;
    std::optional<StorageUsage> usage_;
    QPushButton* checkButton_;
    QLabel* checkIntro_;
    QWidget* checkLines_;
    QVBoxLayout* checkLinesLayout_;

    bool listOpen_ = false;
    bool listReading_ = false;
    std::optional<std::vector<AutomaticBackup>> backups_;
    QPushButton* listToggle_;
    QWidget* listBox_;
    QVBoxLayout* listLayout_;

    ScreenshotTools* screenshots_;
    QLineEdit* resetField_;
    QPushButton* resetButton_;
};

} // namespace qm
