/*
 * Builds the form for a written review and hands the finished answers to the root through
 * callbacks. The constructor creates the fields and ends in reset(), setProps() fills in the line
 * naming the trigger, and save() gathers, checks and submits what was typed. The text answers live
 * in their widgets until saving, while the stop-for-the-day choice is kept in stopForDay_, with
 * the buttons showing it. Closing and emptying are separate steps: the close buttons leave the
 * fields as they are.
 */
#include "app/review_prompt.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/icons.h"
#include "app/ui/style_sheet.h"
#include "app/ui/widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qm {

namespace {

// Tab moves on to the next field instead of typing a tab character, which keeps the form usable
// from the keyboard. The height is fixed, so a longer answer scrolls rather than stretching the
// card.
QPlainTextEdit* multiLine(const char* name)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(76);
    return edit;
}

} // namespace

// The callbacks are moved in and owned here, but dialogs is held by reference and must outlive the
// prompt. The button lambdas look up actions_ when clicked, so they use the member and not the
// moved-from parameter.
ReviewPrompt::ReviewPrompt(QWidget* host, ReviewPromptActions actions, ui::Dialogs& dialogs)
    : CardLayer(host, ui::LayerRank::ReviewPrompt, QColor(0, 0, 0, 191), 620), actions_(std::move(actions)),
      dialogs_(dialogs)
{
    setObjectName(QStringLiteral("reviewPrompt"));
    // The card was styled as a plain overlay card when the layer took it in; restyle it as the
    // amber prompt (a name or property change alone is not seen by the style sheet).
    card()->setObjectName(QStringLiteral("reviewPromptCard"));
    // Comes after the rename, so that the restyle this call brings about sees the new object name
    // as well.
    ui::setStyleRole(card(), "role", QString());
    auto* layout = cardLayout();

    auto* top = new QHBoxLayout;
    auto* heading = ui::makeCaption(QStringLiteral("Review Before Next Trade"), QString());
    heading->setObjectName(QStringLiteral("reviewPromptHeading"));
    top->addWidget(heading, 1);
    auto* close = ui::makeButton({}, QStringLiteral("icon"));
    ui::setButtonIcon(close, ui::Icon::Close);
    close->setObjectName(QStringLiteral("closeReview"));
    close->setAccessibleName(QStringLiteral("Close review"));
    close->setToolTip(QStringLiteral("Close review"));
    close->setFixedSize(32, 32);
    // Only asks the root to close. Text typed so far stays in the fields until reset() runs.
    connect(close, &QPushButton::clicked, this, [this] { actions_.close(); });
    top->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(top);

    layout->addWidget(
        ui::makeLabel(QStringLiteral("A short review of your own rules"), QStringLiteral("heading")));
    // Empty until setProps() fills it; word wrap is on because the sentence grows with the trigger
    // and account names.
    triggerLine_ = ui::makeLabel({}, QStringLiteral("soft"));
    triggerLine_->setObjectName(QStringLiteral("reviewTriggerLine"));
    triggerLine_->setWordWrap(true);
    layout->addWidget(triggerLine_);

    whatHappened_ = multiLine("reviewWhatHappened");
    ruleInvolved_ = new ui::TextInput;
    ruleInvolved_->setObjectName(QStringLiteral("reviewRuleInvolved"));
    mistakeTrigger_ = new ui::TextInput;
    mistakeTrigger_->setObjectName(QStringLiteral("reviewMistakeTrigger"));
    doDifferently_ = multiLine("reviewDoDifferently");
    nextInPlaybook_ = new QComboBox;
    nextInPlaybook_->setObjectName(QStringLiteral("reviewNextInPlaybook"));
    // Each entry pairs a label with the value save() reads, so a label can be reworded without
    // changing what is saved. The unanswered entry must stay first, because reset() returns to
    // index 0.
    nextInPlaybook_->addItem(QStringLiteral("Not answered"), QString());
    nextInPlaybook_->addItem(QStringLiteral("Yes"), QStringLiteral("yes"));
    nextInPlaybook_->addItem(QStringLiteral("No"), QStringLiteral("no"));
    nextInPlaybook_->addItem(QStringLiteral("Not sure yet"), QStringLiteral("unsure"));

    layout->addWidget(new ui::LabelledField(QStringLiteral("What happened?"), whatHappened_));
    layout->addWidget(
        new ui::LabelledField(QStringLiteral("What rule or playbook item was involved?"), ruleInvolved_));
    layout->addWidget(new ui::LabelledField(QStringLiteral("What triggered the mistake?"), mistakeTrigger_));
    layout->addWidget(new ui::LabelledField(QStringLiteral("What will you do differently?"), doDifferently_));
    layout->addWidget(
        new ui::LabelledField(QStringLiteral("Is the next trade inside your playbook?"), nextInPlaybook_));

    auto* stopRow = new QWidget;
    auto* stopLayout = new QHBoxLayout(stopRow);
    stopLayout->setContentsMargins(0, 0, 0, 0);
    stopLayout->setSpacing(8);
    stopYes_ = ui::makeButton(QStringLiteral("Yes"), QStringLiteral("choice"));
    stopYes_->setObjectName(QStringLiteral("reviewStopYes"));
    stopNo_ = ui::makeButton(QStringLiteral("No"), QStringLiteral("choice"));
    stopNo_->setObjectName(QStringLiteral("reviewStopNo"));
    stopUndecided_ = ui::makeButton(QStringLiteral("Undecided"), QStringLiteral("choice"));
    stopUndecided_->setObjectName(QStringLiteral("reviewStopUndecided"));
    // The buttons are not grouped by Qt; setStopForDay() is what keeps exactly one of them marked
    // as active.
    for (QPushButton* b : {stopYes_, stopNo_, stopUndecided_}) {
        stopLayout->addWidget(b);
    }
    stopLayout->addStretch(1);
    connect(stopYes_, &QPushButton::clicked, this, [this] { setStopForDay(true); });
    connect(stopNo_, &QPushButton::clicked, this, [this] { setStopForDay(false); });
    connect(stopUndecided_, &QPushButton::clicked, this, [this] { setStopForDay(std::nullopt); });
    layout->addWidget(
        new ui::LabelledField(QStringLiteral("Should you stop for the day? (optional)"), stopRow));

    // Focus given to the prompt as a whole lands in the first question, so the trader can start
    // typing at once.
    setFocusProxy(whatHappened_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* notNow = ui::makeButton(QStringLiteral("Not now"), QStringLiteral("ghost"));
    notNow->setObjectName(QStringLiteral("reviewNotNow"));
    connect(notNow, &QPushButton::clicked, this, [this] { actions_.close(); });
    auto* saveButton = ui::makeButton(QStringLiteral("Save Review"), QStringLiteral("warning"));
    saveButton->setObjectName(QStringLiteral("reviewSave"));
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(notNow);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    auto* footnote = ui::makeLabel(QStringLiteral("Your answers, your rules. Not trading advice."),
                                   QStringLiteral("muted"));
    footnote->setAlignment(Qt::AlignRight);
    layout->addWidget(footnote);
    // Must come last: it touches the answer fields and the three stop buttons, whose pointers are
    // not set before this point. It also gives the buttons their first active marks, with
    // Undecided chosen.
    reset();
}

// Changes the trigger line and nothing else, so new props can arrive while answers are being typed
// without disturbing them.
void ReviewPrompt::setProps(const ReviewPromptProps& props)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a trigger text containing %2 would have the account name put inside it. A trigger
    // "Loss limit" on account "Main" starts the line with "Trigger: Loss limit · Main."
    triggerLine_->setText(
        QStringLiteral("Trigger: %1 · %2. Your discipline settings asked for this - the answers are "
                       "yours and are saved to your journal.")
            .arg(QString::fromStdString(props.trigger), QString::fromStdString(props.accountName)));
}

void ReviewPrompt::reset()
{
    whatHappened_->clear();
    ruleInvolved_->clear();
    mistakeTrigger_->clear();
    doDifferently_->clear();
    nextInPlaybook_->setCurrentIndex(0);
    // Goes through the setter rather than the field, so the buttons' marks change together with
    // the stored choice.
    setStopForDay(std::nullopt);
}

// Single place where the choice changes, for clicks and reset() alike. An empty optional means
// undecided, which is kept apart from a plain no.
void ReviewPrompt::setStopForDay(std::optional<bool> choice)
{
    stopForDay_ = choice;
    // An empty optional equals neither true nor false, and !choice tests whether a value is
    // present, not what it is. With choice = false, Yes gets "false", No gets "true", and
    // Undecided gets "false" because a value is there.
    ui::setStyleRole(stopYes_, "active", choice == true ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(stopNo_, "active", choice == false ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(stopUndecided_, "active", !choice ? QStringLiteral("true") : QStringLiteral("false"));
}

// Collects the answers, stops with a notice if they are incomplete, and closes only after the root
// has reported success.
void ReviewPrompt::save()
{
    ReviewAnswers answers;
    answers.whatHappened = whatHappened_->toPlainText().toStdString();
    answers.ruleInvolved = ruleInvolved_->text().toStdString();
    answers.mistakeTrigger = mistakeTrigger_->text().toStdString();
    answers.doDifferently = doDifferently_->toPlainText().toStdString();
    // Reads the entry's data and not its label: "Not sure yet" gives "unsure", and "Not answered"
    // gives an empty string.
    answers.nextInPlaybook = nextInPlaybook_->currentData().toString().toStdString();
    answers.stopForDay = stopForDay_;
    // The decision belongs to reviewAnswersComplete(); the message below names the required fields
    // in words, so the two have to be changed together. The early return leaves the fields and the
    // prompt untouched.
    if (!reviewAnswersComplete(answers)) {
        dialogs_.alert(
            {QStringLiteral("A little more detail"),
             QStringLiteral("Fill in at least \"What happened?\" and \"What will you do differently?\" - "
                            "this review is for your future self."),
             ui::DialogTone::Warning});
        return;
    }
    // A failed save keeps the prompt open with the answers.
    if (actions_.saveReview(answers)) {
        // Emptied only once the answers are saved, and before the close callback hands control
        // back to the root.
        reset();
        actions_.close();
    }
}

} // namespace qm
