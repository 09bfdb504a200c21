#pragma once
// "Active Discipline": one card per behaviour rule of the active account, with its switch and,
// while it is on, its Warn/Block choice and its fields. Every change is stored on the journal's
// working account through the root's commit.

#include "app/settings/settings_kit.h"
#include "engine/behavior_rules_edit.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace qm {

namespace settings {
class ChoiceRow;
class SwitchRow;
} // namespace settings

class BehaviorRulesEditor : public QWidget
{
    Q_OBJECT
public:
    explicit BehaviorRulesEditor(SettingsContext& context, QWidget* parent = nullptr);
    void setJournal(const JournalPtr& journal);

private:
    struct Field {
        BehaviorRuleField field;
        QLineEdit* input;
    };
    struct Card {
        BehaviorRuleKind kind;
        settings::SwitchRow* header;
        QWidget* body;
        settings::ChoiceRow* mode;
        std::vector<Field> fields;
        QCheckBox* requireReview = nullptr;
    };

    void store(const BehaviorRules& rules);
    void fieldEdited(const Card& card, const Field& field);

    SettingsContext& context_;
    JournalPtr journal_;
    QLabel* intro_;
    std::vector<Card> cards_;
};

} // namespace qm
