#pragma once
// The review prompt: the short written review the behaviour guard can ask for.

#include "app/screen_api/screen_props.h"
#include "app/ui/card_layer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

namespace ui {
class Dialogs;
}

class ReviewPrompt : public ui::CardLayer
{
    Q_OBJECT
public:
    ReviewPrompt(QWidget* host, ReviewPromptActions actions, ui::Dialogs& dialogs);
    void setProps(const ReviewPromptProps& props);
    // Empties every answer (each opening starts afresh).
    void reset();

private:
    void save();
    void setStopForDay(std::optional<bool> choice);

    ReviewPromptActions actions_;
    ui::Dialogs& dialogs_;
    QLabel* triggerLine_;
    QPlainTextEdit* whatHappened_;
    QLineEdit* ruleInvolved_;
    QLineEdit* mistakeTrigger_;
    QPlainTextEdit* doDifferently_;
    QComboBox* nextInPlaybook_;
    QPushButton* stopYes_;
    QPushButton* stopNo_;
    QPushButton* stopUndecided_;
    std::optional<bool> stopForDay_;
};

} // namespace qm
