#pragma once
// The Settings panel's frame: header, the ten tabs, a scrolling content area and "Done". The
// tabs' contents are filled in by setTabContent.

#include "app/screen_props.h"
#include "app/ui/layers.h"

#include <QString>

#include <array>
#include <string_view>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace qm {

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
    SettingsOverlay(QWidget* host, SettingsActions actions);

    // Opens on the General tab, whichever was shown last.
    void openPanel();
    void setProps(const JournalProps& props);
    const JournalProps& props() const { return props_; }

    void showTab(std::string_view key);
    QString currentTab() const;
    // Puts a tab's content in place (the panel owns it from then on).
    void setTabContent(std::string_view key, QWidget* content);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsActions actions_;
    JournalProps props_;
    QFrame* panel_;
    QStackedWidget* pages_;
    std::array<QPushButton*, kSettingsTabs.size()> tabButtons_{};
    int current_ = 0;
};

} // namespace qm
