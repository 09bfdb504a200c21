#pragma once
// The Risk & Rules tab: the discipline mode with its presets, the enforcement switches, the
// Warn/Block choices, and the behaviour-rule editor ("Active Discipline").

#include "app/settings/settings_kit.h"

#include <array>

class QLabel;

namespace qm {

namespace settings {
class ChoiceRow;
class SwitchRow;
} // namespace settings
class BehaviorRulesEditor;

class RiskTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit RiskTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;

private:
    void commitSettings(Settings next, std::string_view key);

    JournalPtr journal_;
    QLabel* modeChip_;
    QLabel* customNote_;
    settings::ChoiceRow* presets_;
    std::array<settings::SwitchRow*, 4> switches_{};
    std::array<settings::ChoiceRow*, 3> warnings_{};
    BehaviorRulesEditor* rules_;
};

} // namespace qm
