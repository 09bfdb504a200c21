#pragma once
// The General tab: the daily reset and trading time zone, the review reminder preferences and the
// demonstration trades.

#include "app/settings/settings_kit.h"

class QComboBox;
class QLabel;
class QTimeEdit;

namespace qm {

namespace settings {
class ChoiceRow;
class ReadOnlyRow;
class SwitchRow;
} // namespace settings

class GeneralTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit GeneralTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;

private:
    void setSettings(Settings next, std::string_view key);
    void showReminders();
    void writeReminders(bool weekly, bool monthly, double streakWeeks);
    void loadSampleData();
    void clearSampleData();

    JournalPtr journal_;
    settings::ReadOnlyRow* resetRow_;
    settings::ChoiceRow* schedule_;
    QWidget* customTimeField_;
    QTimeEdit* customTime_;
    QComboBox* timezone_;
    settings::SwitchRow* weekly_;
    settings::SwitchRow* monthly_;
    settings::ChoiceRow* streak_;
};

} // namespace qm
