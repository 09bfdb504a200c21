#pragma once
// The Settings panel's frame: header, the ten tabs, a scrolling content area and "Done". Each
// tab's page is made the first time it is shown and is handed the journal whenever it is shown
// or the journal changes while it is shown.

#include "app/screen_api/screen_props.h"
#include "app/settings/settings_kit.h"
#include "app/ui/layers.h"

#include <QString>

#include <array>
#include <string_view>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qm {

struct AppServices;
namespace settings {
class PageStack;
}

struct SettingsTab {
    std::string_view key;
    std::string_view label;
};
inline constexpr std::array<SettingsTab, 10> kSettingsTabs{{
    {"general", "General"},
    {"accounts", "Accounts"},
    {"risk", "Risk & Rules"},
    {"plan", "Trading Plan"},
    {"prop", "Prop Firm"},
    {"instruments", "Instruments"},
    {"data", "Data & Backups"},
    {"tags", "Setup & Tags"},
    {"display", "Display"},
    {"about", "About"},
}};

class SettingsOverlay : public ui::Layer
{
    Q_OBJECT
public:
    SettingsOverlay(QWidget* host, SettingsActions actions, AppServices& services);

    // Opens on the General tab, whichever was shown last.
    void openPanel();
    void setProps(const JournalProps& props);
    const JournalProps& props() const { return props_; }

    void showTab(std::string_view key);
    QString currentTab() const;
    // The page of a tab, made when it was first shown; null before.
    SettingsPage* page(std::string_view key) const;
    // Puts a tab's content in place of a page of the panel's own (the panel owns it from then on);
    // the caller hands it the journal.
    void setTabContent(std::string_view key, QWidget* content);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsPage* ensurePage(std::size_t index);

    SettingsContext context_;
    JournalProps props_;
    QFrame* panel_;
    QScrollArea* scroll_;
    settings::PageStack* pages_;
    std::array<QPushButton*, kSettingsTabs.size()> tabButtons_{};
    std::array<SettingsPage*, kSettingsTabs.size()> tabPages_{};
    std::array<QWidget*, kSettingsTabs.size()> external_{};
    std::array<bool, kSettingsTabs.size()> stale_{};
    int current_ = 0;
};

} // namespace qm
