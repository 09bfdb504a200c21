#pragma once
// The two screenshot tools of the Data & Backups tab: the read-only health check with its report,
// and the scan that moves files no trade references to screenshots_unused.

#include "app/screen_api/data_actions.h"
#include "app/settings/settings_kit.h"

#include <optional>

class QLabel;
class QPushButton;

namespace qm {

namespace settings {
class BackgroundWork;
}

class ScreenshotTools : public QWidget
{
    Q_OBJECT
public:
    ScreenshotTools(SettingsContext& context, settings::BackgroundWork& work, QWidget* parent = nullptr);
    void setJournal(const JournalPtr& journal);
    void reset();

private:
    void showState();
    void scanHealth();
    void scanUnused();
    void moveUnused();

    SettingsContext& context_;
    settings::BackgroundWork& work_;
    JournalPtr journal_;
    bool available_ = false;

    bool healthRunning_ = false;
    std::optional<ScreenshotHealth> health_;
    QLabel* healthUnavailable_;
    QPushButton* healthScan_;
    QPushButton* healthExport_;
    QPushButton* healthExportPdf_;
    QLabel* healthLine_;
    QLabel* healthNote_;

    bool unusedRunning_ = false;
    std::optional<UnusedScreenshots> unused_;
    QLabel* unusedUnavailable_;
    QPushButton* unusedScan_;
    QLabel* unusedResult_;
    QPushButton* unusedMove_;
};

} // namespace qm
