#pragma once
// The Display tab: the theme, three dashboard widgets of the active account's layout, and the
// number display mode.

#include "app/settings/settings_kit.h"

#include <array>

namespace qm {

namespace settings {
class ChoiceRow;
class SwitchRow;
} // namespace settings

class DisplayTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit DisplayTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;

private:
    void showWidgets();
    void setWidgetShown(std::size_t index, bool shown);

    JournalPtr journal_;
    settings::ChoiceRow* theme_;
    settings::ChoiceRow* numbers_;
    std::array<settings::SwitchRow*, 3> widgets_{};
};

} // namespace qm
