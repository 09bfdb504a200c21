/*
 * Declares a settings page that keeps the journal it is handed in setJournal next to its own
 * editing state, and pairs a list area with one set of input fields. Both setJournal and reset
 * override the base page.
 */
#pragma once
// The Instruments tab: the trader's own contract multipliers (list, form, archive, delete) and the
// built-in futures table.

#include "app/settings/settings_kit.h"
#include "engine/assumption_edit.h"

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qm {

class InstrumentsTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit InstrumentsTab(SettingsContext& context);
    void setJournal(const JournalPtr& journal) override;
    void reset() override;

private:
    void showList();
    void showForm();
    void edit(const InstrumentAssumption& record);
    void leaveEditing();
    void save();
    void toggleArchived(const std::string& id);
    void remove(const std::string& id);
    bool commitList(std::vector<InstrumentAssumption> list);
    AssumptionForm formValues() const;
    std::vector<InstrumentAssumption> list() const;

    JournalPtr journal_;
    // Optional rather than a plain string, so having no id at all stays distinct from every id
    // value.
    std::optional<std::string> editingId_;
    bool builtInsShown_ = false;

    // From here on the pointers have no initialiser, so each must be assigned before its first
    // use.
    QWidget* listBox_;
    QVBoxLayout* listLayout_;
    QLabel* formCaption_;
    QLineEdit* symbol_;
    QComboBox* profile_;
    QLineEdit* multiplier_;
    QLineEdit* label_;
    QLineEdit* tickSize_;
    QLineEdit* tickValue_;
    QLineEdit* notes_;
    QPushButton* submit_;
    QPushButton* cancel_;
    QPushButton* builtInToggle_;
    QWidget* builtIns_;
};

} // namespace qm
