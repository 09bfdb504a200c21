/*
 * Shows one reusable card for creating or editing a playbook and hands the changed journal to a
 * commit function. openNew and openEdit both go through fill, which loads the form and shows the
 * card; save collects the form into a draft, checks it, and hides the card once the commit
 * succeeds. editingId_ links the two ends: it is empty for a new playbook and otherwise holds the
 * id being edited. The session buttons maintain sessionOrder_, and save reads that list instead of
 * the buttons.
 */
#include "screens/entry/playbook_editor.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/trading_plan.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

constexpr int kCardWidth = 760;

QPlainTextEdit* makeTextArea(const QString& placeholder, const QString& name)
{
    auto* area = new QPlainTextEdit;
    area->setObjectName(name);
    area->setPlaceholderText(placeholder);
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // through by keyboard.
    area->setTabChangesFocus(true);
    area->setFixedHeight(84);
    return area;
}

ui::TextInput* makeInput(const QString& placeholder, const QString& name)
{
    auto* input = new ui::TextInput(placeholder);
    input->setObjectName(name);
    return input;
}

} // namespace

// The journal comes as a function and not as a value, so save works on the journal current at that
// moment instead of the one from construction time.
PlaybookEditor::PlaybookEditor(QWidget* host, CommitFn commit, std::function<JournalPtr()> journal,
                               ScreenServices services)
    // Created after the Settings panel, the editor stands above it at the same rank.
    : CardLayer(host, ui::LayerRank::Settings, QColor(0, 0, 0, 150), kCardWidth),
      commit_(std::move(commit)), journal_(std::move(journal)), services_(services)
{
    setObjectName(QStringLiteral("playbookEditor"));
    // Lets the layer itself hold the keyboard focus, by click or Tab, so Escape can reach
    // keyPressEvent when no field has it.
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout* layout = cardLayout();

    auto* header = new QHBoxLayout;
    title_ = ui::makeLabel({}, QStringLiteral("heading"));
    title_->setObjectName(QStringLiteral("playbookEditorTitle"));
    header->addWidget(title_);
    header->addStretch(1);
    auto* close = ui::makeButton(QStringLiteral("✕"), QStringLiteral("icon"));
    close->setObjectName(QStringLiteral("closePlaybookEditor"));
    close->setAccessibleName(QStringLiteral("Close playbook editor"));
    close->setToolTip(QStringLiteral("Close playbook editor"));
    close->setFixedSize(32, 32);
    // Closing hides the card without saving or clearing it. What was typed stays in the widgets
    // until the next fill overwrites it.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    header->addWidget(close);
    layout->addLayout(header);

    name_ = makeInput(QStringLiteral("e.g. your setup's name"), QStringLiteral("playbookName"));
    description_ = makeInput(QStringLiteral("What this setup is, in your words"), QStringLiteral("playbookDescription"));
    symbols_ = makeInput(QStringLiteral("Blank = any symbol"), QStringLiteral("playbookSymbols"));
    minimumRR_ = makeInput(QStringLiteral("Blank = use plan minimum"), QStringLiteral("playbookMinimumRR"));
    timeframes_ = makeInput(QStringLiteral("5m, 15m... blank = any"), QStringLiteral("playbookTimeframes"));
    entryRules_ = makeTextArea(QStringLiteral("Your own entry conditions, one per line"),
                               QStringLiteral("playbookEntryRules"));
    invalidationRules_ = makeTextArea(QStringLiteral("When this setup is no longer valid"),
                                      QStringLiteral("playbookInvalidationRules"));
    checklist_ = makeTextArea(QStringLiteral("Shown on Log Trade for this setup"), QStringLiteral("playbookChecklist"));
    mistakes_ = makeInput(QStringLiteral("Warns when a matching mistake tag is used"),
                          QStringLiteral("playbookMistakes"));
    notes_ = makeTextArea({}, QStringLiteral("playbookNotes"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Setup Name"), name_), 0, 0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Description (optional)"), description_), 0, 1);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Allowed Symbols (comma separated)"), symbols_), 1, 0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Minimum R:R (optional)"), minimumRR_), 1, 1);

    auto* sessionBox = new QWidget;
    auto* sessionLayout = new QVBoxLayout(sessionBox);
    sessionLayout->setContentsMargins(0, 0, 0, 0);
    sessionLayout->setSpacing(6);
    auto* sessionRow = new QHBoxLayout;
    sessionRow->setSpacing(8);
    // The index ties choices[i] to sessions_[i] here, in fill and in toggleSession. This loop is
    // bounded by sessions_ and the one in fill by the choices, so both must have the same length
    // and order.
    const auto choices = playbookSessions();
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        auto* button = ui::makeButton(ui::qstr(choices[i].label), QStringLiteral("choice"));
        button->setObjectName(QStringLiteral("playbookSession_") + ui::qstr(choices[i].code));
        button->setCheckable(true);
        // Connected to toggled and not to clicked, because fill turns sessions on with setChecked
        // and relies on toggleSession running for those changes too.
        connect(button, &QPushButton::toggled, this, [this, i](bool on) { toggleSession(i, on); });
        sessions_[i] = button;
        sessionRow->addWidget(button);
    }
    sessionRow->addStretch(1);
    sessionLayout->addLayout(sessionRow);
    sessionLayout->addWidget(ui::makeLabel(QStringLiteral("Blank = any session."), QStringLiteral("faint")));
    grid->addWidget(new ui::LabelledField(QStringLiteral("Preferred Sessions"), sessionBox), 2, 0, 1, 2);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Preferred Timeframes (comma separated)"), timeframes_), 3,
                    0, 1, 2);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Entry Rules (one per line)"), entryRules_), 4, 0);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Invalidation Rules (one per line)"), invalidationRules_), 4,
                    1);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Setup Checklist Items (one per line)"), checklist_), 5, 0);
    // Keeps this single-line field at the top of its cell, level with the label of the taller
    // checklist box beside it.
    grid->addWidget(new ui::LabelledField(QStringLiteral("Common Mistakes (comma separated)"), mistakes_), 5, 1,
                    Qt::AlignTop);
    grid->addWidget(new ui::LabelledField(QStringLiteral("Notes (optional)"), notes_), 6, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    renameNote_ = ui::makeLabel(QStringLiteral("Renaming here updates the playbook and your plan's setup list. To "
                                               "relabel historical trades too, use the Setup & Tag Manager."),
                                QStringLiteral("faint"));
    renameNote_->setObjectName(QStringLiteral("playbookRenameNote"));
    renameNote_->setWordWrap(true);
    layout->addWidget(renameNote_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancel->setObjectName(QStringLiteral("playbookCancel"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addWidget(cancel);
    auto* saveButton = new ui::PrimaryButton(QStringLiteral("Save Playbook"));
    saveButton->setObjectName(QStringLiteral("savePlaybook"));
    connect(saveButton, &QPushButton::clicked, this, &PlaybookEditor::save);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    // The card starts hidden; fill brings it up.
    hide();
}

void PlaybookEditor::openNew()
{
    fill(nullptr);
}

void PlaybookEditor::openEdit(const Playbook& playbook)
{
    fill(&playbook);
}

// Loads the form for both ways of opening; a null playbook means a new one. The draft is then
// default-made, and since the fields are set in both cases, nothing typed in an earlier opening is
// carried over.
void PlaybookEditor::fill(const Playbook* playbook)
{
    editingId_ = playbook ? playbook->id : std::string();
    const PlaybookDraft d = playbook ? draftOf(*playbook) : PlaybookDraft{};
    title_->setText(playbook ? QStringLiteral("Edit Playbook") : QStringLiteral("New Playbook"));
    renameNote_->setVisible(playbook != nullptr);
    name_->setText(ui::qstr(d.name));
    description_->setText(ui::qstr(d.description));
    symbols_->setText(ui::qstr(d.allowedSymbols));
    minimumRR_->setText(ui::qstr(d.minimumRR));
    timeframes_->setText(ui::qstr(d.preferredTimeframes));
    entryRules_->setPlainText(ui::qstr(d.entryRules));
    invalidationRules_->setPlainText(ui::qstr(d.invalidationRules));
    checklist_->setPlainText(ui::qstr(d.checklistItems));
    mistakes_->setText(ui::qstr(d.commonMistakes));
    notes_->setPlainText(ui::qstr(d.notes));
    // The stored order is the order the sessions were turned on; turning them on in that order
    // keeps it.
    for (QPushButton* button : sessions_) {
        // A button that was on emits toggled here, and toggleSession then resets its style and
        // removes its code; one that was already off emits nothing.
        button->setChecked(false);
    }
    // Still needed after the buttons are off: codes without a button, appended by an earlier fill,
    // are not removed by toggling and would otherwise pass into the next playbook.
    sessionOrder_.clear();
    const auto choices = playbookSessions();
    for (const std::string& code : d.preferredSessions) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (choices[i].code == code) {
                // The order list grows through the toggled signal, not in this loop. Walking the
                // stored codes on the outside and the buttons on the inside is what makes the
                // signals arrive in stored order.
                sessions_[i]->setChecked(true);
            }
        }
    }
    // Codes the editor does not offer stay in the playbook.
    for (const std::string& code : d.preferredSessions) {
        // Codes turned on above are already in the list, so this adds just the rest, at the end.
        // Stored B, X, A with no button for X gives B, A from the toggles and then B, A, X.
        if (std::find(sessionOrder_.begin(), sessionOrder_.end(), code) == sessionOrder_.end()) {
            sessionOrder_.push_back(code);
        }
    }
    // Comes after the fields are loaded, so the card does not appear with the text of the previous
    // opening.
    showLayer();
    name_->setFocus(Qt::OtherFocusReason);
}

// Runs for the trader's clicks and for the setChecked calls in fill alike, and keeps the button's
// style and sessionOrder_ in step.
void PlaybookEditor::toggleSession(std::size_t index, bool on)
{
    const std::string code(playbookSessions()[index].code);
    ui::setStyleRole(sessions_[index], "active", on ? QStringLiteral("true") : QStringLiteral("false"));
    // Erasing before adding keeps a code from being listed twice. Turning a session off and on
    // again moves it to the end: from A, B, toggling A twice gives B, A.
    std::erase(sessionOrder_, code);
    if (on) {
        sessionOrder_.push_back(code);
    }
}

// Works in a fixed order: collect the draft, check it, build the changed journal, commit it, and
// then hide. Each return before the hide leaves the card open with its text, so the trader can
// correct and press again.
void PlaybookEditor::save()
{
    // Held in a local until the end, because playbooks below may refer into this journal. With no
    // journal there is nothing to save to, and the press has no effect.
    const JournalPtr journal = journal_();
    if (!journal) {
        return;
    }
    PlaybookDraft d;
    d.name = name_->text().toStdString();
    d.description = description_->text().toStdString();
    d.allowedSymbols = symbols_->text().toStdString();
    d.minimumRR = minimumRR_->text().toStdString();
    // Taken from the list and not from the buttons, which know neither the order of choosing nor
    // the codes they do not offer.
    d.preferredSessions = sessionOrder_;
    d.preferredTimeframes = timeframes_->text().toStdString();
    d.entryRules = entryRules_->toPlainText().toStdString();
    d.invalidationRules = invalidationRules_->toPlainText().toStdString();
    d.checklistItems = checklist_->toPlainText().toStdString();
    d.commonMistakes = mistakes_->text().toStdString();
    d.notes = notes_->toPlainText().toStdString();

    // An absent list counts as an empty one. none is a named local because playbooks may refer to
    // it and has to stay valid through the check and the switch.
    const std::vector<Playbook> none;
    const std::vector<Playbook>& playbooks = journal->playbooks ? *journal->playbooks : none;
    // The draft goes in as typed, with the minimum R:R still a text, so an unusable number comes
    // back as a problem here before savePlaybook runs.
    switch (checkPlaybook(d, playbooks, editingId_)) {
    case PlaybookProblem::NameRequired:
        services_.dialogs.alert({QStringLiteral("Name required"), QStringLiteral("Give the playbook a setup name."),
                                 ui::DialogTone::Warning});
        return;
    case PlaybookProblem::InvalidMinimumRR:
        services_.dialogs.alert({QStringLiteral("Invalid minimum R:R"),
                                 QStringLiteral("Minimum R:R must be a positive number, or blank."),
                                 ui::DialogTone::Warning});
        return;
    case PlaybookProblem::NameAlreadyUsed:
        services_.dialogs.alert({QStringLiteral("Name already used"),
                                 QStringLiteral("Another playbook already uses this setup name. Use the Setup & "
                                                "Tag Manager to merge setups."),
                                 ui::DialogTone::Warning});
        return;
    case PlaybookProblem::None:
        break;
    }
    // The changed journal comes back inside the result and is handed to commit_ below; the success
    // message waits for that call to return true.
    PlaybookSaved saved = savePlaybook(*journal, d, editingId_, services_.clock.now());
    // Copied out first, so saved is not read again once its journal has been moved away.
    const bool created = saved.created;
    if (!commit_(std::move(saved.journal))) {
        return; // the store has said why; the editor stays open with what was typed
    }
    hide();
    services_.toasts.success(created ? QStringLiteral("Playbook created.") : QStringLiteral("Playbook updated."));
}

// Escape acts like Cancel and drops the changes without asking. Returning without the base call
// leaves the event accepted, as Qt key events are by default, so it does not travel on to the
// parent widgets.
void PlaybookEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    CardLayer::keyPressEvent(event);
}

} // namespace qm
