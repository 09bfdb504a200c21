/*
 * Shows the labels of one kind with their trade counts and runs rename, merge and retire on them.
 * The buttons change action_ or kind_ and call render(), which rebuilds all rows from journal_,
 * kind_ and action_. apply() and retire() check the request and ask; only the answer's callback
 * takes the backup, builds a new journal from the current one and passes it to commit_. journal_
 * itself is replaced only through setJournal(), so a committed change reaches the list when the
 * owner hands the new journal back.
 */
#include "screens/entry/setup_tag_manager.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/text.h"
#include "engine/trading_plan.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// In pixels. The list is as tall as its rows up to this height and scrolls beyond it.
constexpr int kListMaxHeight = 360;

QString quoted(const std::string& name)
{
    return QStringLiteral("\"") + ui::qstr(name) + QStringLiteral("\"");
}

QString tradesText(std::size_t n)
{
    return ui::qstr(tradeCountText(n));
}

} // namespace

SetupTagManager::SetupTagManager(JournalActions actions, ScreenServices services, QWidget* parent)
    : QWidget(parent), commit_(std::move(actions.commit)), safetyBackup_(std::move(actions.safetyBackup)),
      services_(services)
{
    setObjectName(QStringLiteral("setupTagManager"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(ui::makeLabel(QStringLiteral("Setup & Tag Manager"), QStringLiteral("heading")));
    auto* intro = ui::makeLabel(QStringLiteral("Keep analytics clean over the years: rename, merge, or retire setup "
                                               "names and mistake tags. Historical records are never deleted."),
                                QStringLiteral("muted"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    setupsTab_ = ui::makeButton(QStringLiteral("Setups"), QStringLiteral("choice"));
    setupsTab_->setObjectName(QStringLiteral("managerSetupsTab"));
    connect(setupsTab_, &QPushButton::clicked, this, [this] { showKind(LabelKind::Setup); });
    tagsTab_ = ui::makeButton(QStringLiteral("Mistake Tags"), QStringLiteral("choice"));
    tagsTab_->setObjectName(QStringLiteral("managerTagsTab"));
    connect(tagsTab_, &QPushButton::clicked, this, [this] { showKind(LabelKind::MistakeTag); });
    tabs->addWidget(setupsTab_);
    tabs->addWidget(tagsTab_);
    tabs->addStretch(1);
    layout->addLayout(tabs);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("managerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("managerList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 6, 0);
    listLayout_->setSpacing(6);
    // setWidget() puts list_ inside the scroll area's viewport, and render() counts on exactly
    // that nesting to find the scroll area again.
    scroll->setWidget(list_);
    layout->addWidget(scroll);
    empty_ = ui::makeLabel({}, QStringLiteral("muted"));
    empty_->setObjectName(QStringLiteral("managerEmpty"));
    layout->addWidget(empty_);
    auto* footer = ui::makeLabel(QStringLiteral("Rename and merge update the labels on historical trades (never IDs, "
                                                "dates, or P&L). Retire only removes a setup from your plans' setup "
                                                "lists."),
                                 QStringLiteral("faint"));
    footer->setWordWrap(true);
    layout->addWidget(footer);
    // Has to stay last, since it calls render(), which uses both tab buttons, the list, its layout
    // and the empty label. With no journal yet it draws the empty state.
    showKind(LabelKind::Setup);
}

// An open action survives a new journal as long as its name is still listed, and the rename box
// gets its typed text back from action_.
void SetupTagManager::setJournal(JournalPtr journal)
{
    journal_ = std::move(journal);
    render();
}

void SetupTagManager::showKind(LabelKind kind)
{
    // render() matches the open action by name only, so without this reset an action on a setup
    // would reappear on a mistake tag spelled the same. Choosing the tab already shown leaves the
    // action open.
    if (kind != kind_) {
        action_.reset(); // switching tabs closes any open action
    }
    kind_ = kind;
    ui::setStyleRole(setupsTab_, "active", kind == LabelKind::Setup ? QStringLiteral("true") : QStringLiteral("false"));
    ui::setStyleRole(tagsTab_, "active", kind == LabelKind::MistakeTag ? QStringLiteral("true") : QStringLiteral("false"));
    render();
}

void SetupTagManager::render()
{
    // Both point into rows that are about to go. They are cleared first, and actionPanel() sets
    // one of them again if an action is still open.
    renameBox_ = nullptr;
    mergeChoice_ = nullptr;
    // takeAt() hands the layout item over to the caller, hence the delete below. The stretch at
    // the end is an item without a widget.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Often render() runs from a click on a button inside one of these rows, so deleting
            // the row at once would destroy the button while its signal is still being delivered.
            // Hiding covers the time until the event loop deletes it.
            w->deleteLater();
        }
        delete item;
    }
    // Without a journal the list is empty, which also drops any open action just below, so
    // actionPanel() is never reached with a null journal_.
    const std::vector<LabelCount> names = journal_ ? labelCounts(*journal_, kind_) : std::vector<LabelCount>{};
    if (action_ && std::none_of(names.begin(), names.end(),
                                [&](const LabelCount& c) { return c.name == action_->name; })) {
        action_.reset(); // the name is gone
    }
    for (const LabelCount& entry : names) {
        auto* row = ui::makeSurface(QStringLiteral("listRow"));
        row->setObjectName(QStringLiteral("managerRow"));
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(14, 8, 10, 8);
        rowLayout->setSpacing(8);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = ui::makeLabel(ui::qstr(entry.name), QStringLiteral("value"));
        name->setObjectName(QStringLiteral("managerRowName"));
        line->addWidget(name);
        auto* count = ui::makeLabel(tradesText(entry.trades), QStringLiteral("faint"));
        count->setObjectName(QStringLiteral("managerRowCount"));
        line->addWidget(count);
        line->addStretch(1);
        // The click handlers outlive this call, while entry and names do not, so each handler
        // keeps its own copy of the name.
        const std::string n = entry.name;
        auto* rename = ui::makeButton(QStringLiteral("Rename"), QStringLiteral("ghost"));
        rename->setObjectName(QStringLiteral("managerRename"));
        connect(rename, &QPushButton::clicked, this, [this, n] {
            // The box starts with the old name, ready to be corrected. Assigning action_ replaces
            // an action open on another row, so at most one panel is shown.
            action_ = OpenAction{n, Mode::Rename, ui::qstr(n)};
            render();
        });
        line->addWidget(rename);
        auto* merge = ui::makeButton(QStringLiteral("Merge"), QStringLiteral("ghost"));
        merge->setObjectName(QStringLiteral("managerMerge"));
        connect(merge, &QPushButton::clicked, this, [this, n] {
            action_ = OpenAction{n, Mode::Merge, {}};
            render();
        });
        line->addWidget(merge);
        // retire() works on the setup lists of the plans, which hold no mistake tags.
        if (kind_ == LabelKind::Setup) {
            auto* retireButton = ui::makeButton(QStringLiteral("Retire"), QStringLiteral("ghost"));
            retireButton->setObjectName(QStringLiteral("managerRetire"));
            connect(retireButton, &QPushButton::clicked, this, [this, n] { retire(n); });
            line->addWidget(retireButton);
        }
        rowLayout->addLayout(line);
        if (action_ && action_->name == entry.name) {
            rowLayout->addWidget(actionPanel(names));
        }
        listLayout_->addWidget(row);
    }
    listLayout_->addStretch(1);

    empty_->setText(kind_ == LabelKind::Setup
                        ? QStringLiteral("No setups yet. Setups come from your Trading Plan and logged trades.")
                        : QStringLiteral("No mistake tags yet. Tags come from logged trades."));
    empty_->setVisible(names.empty());
    // The parent of list_ is the viewport and the parent of that is the scroll area. Placing list_
    // in another container would make this cast give null.
    auto* scroll = qobject_cast<QScrollArea*>(list_->parentWidget()->parentWidget());
    scroll->setVisible(!names.empty());
    // New rows are shown only once control returns to the event loop, so the layout cannot size
    // them yet: the list's height is added up from the rows themselves.
    int height = 0;
    // Each row adds its own height plus one spacing of 6, and the stretch is skipped because it
    // has no widget. Three rows of 40 give 3 * 46 = 138; nine give 414, which is cut to 360. An
    // open action panel is part of its row's size hint, so the list grows with it.
    for (int i = 0; i < listLayout_->count(); ++i) {
        if (QWidget* row = listLayout_->itemAt(i)->widget()) {
            height += row->sizeHint().height() + listLayout_->spacing();
        }
    }
    scroll->setFixedHeight(std::min(kListMaxHeight, height));
    // Each redraw makes a new box, so the focus has to be given again for the user to go on
    // typing.
    if (renameBox_) {
        renameBox_->setFocus(Qt::OtherFocusReason);
    }
}

// Called by render() for the row whose name matches action_, so action_ and journal_ are both set
// here. It creates either renameBox_ or mergeChoice_ and leaves the other null; apply() picks
// between them by the same mode.
QWidget* SetupTagManager::actionPanel(const std::vector<LabelCount>& names)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("managerAction"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    if (action_->mode == Mode::Rename) {
        renameBox_ = new ui::TextInput(QStringLiteral("New name"));
        renameBox_->setObjectName(QStringLiteral("managerNewName"));
        renameBox_->setText(action_->typed);
        // textEdited reports the user's typing but not setText(), so filling the box above does
        // not come back here. The merge choice has no such copy: a redraw puts it back to its
        // first entry.
        connect(renameBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (action_) {
                action_->typed = text;
            }
        });
        connect(renameBox_, &QLineEdit::returnPressed, this, &SetupTagManager::apply);
        controls->addWidget(renameBox_, 1);
    } else {
        mergeChoice_ = new QComboBox;
        mergeChoice_->setObjectName(QStringLiteral("managerMergeInto"));
        // This entry is a prompt, not a label. Its data has no text, so pressing Apply without a
        // choice passes checkRelabel() a blank name instead of the words "Merge into...".
        mergeChoice_->addItem(QStringLiteral("Merge into..."), QString());
        for (const LabelCount& other : names) {
            if (other.name != action_->name) {
                mergeChoice_->addItem(ui::qstr(other.name), ui::qstr(other.name));
            }
        }
        controls->addWidget(mergeChoice_, 1);
    }
    auto* applyButton = new ui::PrimaryButton(QStringLiteral("Apply"));
    applyButton->setObjectName(QStringLiteral("managerApply"));
    connect(applyButton, &QPushButton::clicked, this, &SetupTagManager::apply);
    controls->addWidget(applyButton);
    auto* cancel = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancel->setObjectName(QStringLiteral("managerCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        action_.reset();
        render();
    });
    controls->addWidget(cancel);
    layout->addLayout(controls);
    // Only the old name is counted, also for a merge: a label on 12 trades merged into one on 30
    // is announced as 12, since the other 30 already carry the target name.
    const std::size_t m = labelTradeCount(*journal_, kind_, action_->name);
    auto* note = ui::makeLabel(QStringLiteral("This will update ") + tradesText(m) +
                                   QStringLiteral(". A backup is saved first."),
                               QStringLiteral("faint"));
    note->setObjectName(QStringLiteral("managerActionNote"));
    layout->addWidget(note);
    return panel;
}

// The alert says that no changes were made, which holds because both callers run this before they
// build or commit a new journal.
bool SetupTagManager::backupFirst()
{
    if (safetyBackup_()) {
        return true;
    }
    services_.dialogs.alert({QStringLiteral("Backup failed"),
                             QStringLiteral("A safety backup could not be created, so no changes were made. Check "
                                            "that Quellmark can write to its data folder, then try again."),
                             ui::DialogTone::Destructive});
    return false;
}

// Reached from the Apply button and from Return in the rename box. Nothing is changed here: the
// method reads the panel, settles the cases that need no question, and leaves the work to the
// confirm callback.
void SetupTagManager::apply()
{
    if (!action_ || !journal_) {
        return;
    }
    // A copy, because action_ can be reset or replaced by a redraw before the question is
    // answered.
    const std::string oldName = action_->name;
    const bool merging = action_->mode == Mode::Merge;
    // The merge target is read from the entry's data, not its visible text, and the mode tells
    // which of the two controls exists.
    const std::string newName = merging ? mergeChoice_->currentData().toString().toStdString()
                                        : renameBox_->text().toStdString();
    switch (checkRelabel(oldName, newName)) {
    case RelabelCheck::NameRequired:
        services_.dialogs.alert(
            {QStringLiteral("Name required"), QStringLiteral("Enter the new name."), ui::DialogTone::Warning});
        return;
    // Nothing would change, so the panel closes without a question or a backup.
    case RelabelCheck::Unchanged:
        action_.reset();
        render();
        return;
    case RelabelCheck::Ok:
        break;
    }
    // The question quotes this trimmed text and relabel() receives the same string, so the name
    // the user agrees to is the name that is written.
    const std::string target(trimmed(newName));
    const std::size_t m = labelTradeCount(*journal_, kind_, oldName);
    ui::ConfirmOptions question;
    question.title = (merging ? QStringLiteral("Merge ") : QStringLiteral("Rename ")) + quoted(oldName) +
                     (merging ? QStringLiteral(" into ") : QStringLiteral(" to ")) + quoted(target) +
                     QStringLiteral("?");
    question.message = QStringLiteral("This will update ") + tradesText(m) +
                       QStringLiteral(". Trade IDs, dates, P&L, and rule results are not changed. A safety "
                                      "backup is saved first.");
    question.confirmLabel = merging ? QStringLiteral("Merge") : QStringLiteral("Rename");
    question.cancelLabel = QStringLiteral("Cancel");
    question.tone = ui::DialogTone::Warning;
    // The kind is fixed now, so that a tab switch before the answer cannot turn a setup rename
    // into a tag rename.
    const LabelKind kind = kind_;
    // The callback may run after this widget has been destroyed; the QPointer then reads as null
    // and the answer is dropped.
    QPointer<SetupTagManager> self(this);
    services_.dialogs.confirm(question, [self, kind, oldName, target](bool yes) {
        // The order matters: self is tested before it is used, and the backup comes last so that a
        // "no" or a missing journal does not write one.
        if (!self || !yes || !self->journal_ || !self->backupFirst()) {
            return;
        }
        // Works from the journal held when the answer arrives, not the one the question was built
        // from, so changes made in between are kept. The count in the toast can therefore differ
        // from the one in the question.
        RelabelResult result = relabel(*self->journal_, kind, oldName, target, self->services_.clock.now());
        const std::size_t changed = result.tradesChanged;
        if (!self->commit_(std::move(result.journal))) {
            return; // the action stays open
        }
        // Tested again because commit_ runs code outside this class, which may have destroyed the
        // widget.
        if (self) {
            // Cleared here because render() drops an action only when its name has left journal_,
            // and commit_ does not have to have delivered the new journal by now.
            self->action_.reset();
            self->render();
            self->services_.toasts.success(QStringLiteral("Updated ") + tradesText(changed) + QStringLiteral("."));
        }
    });
}

// Needs no open action: the row's button calls it directly. A setup found only on trades gets an
// explanation instead of a question, since there is no plan entry to remove.
void SetupTagManager::retire(const std::string& name)
{
    if (!journal_) {
        return;
    }
    if (!planListsSetup(*journal_, name)) {
        services_.dialogs.alert({QStringLiteral("Not in your plan"),
                                 quoted(name) + QStringLiteral(" only exists on historical trades and is not in any "
                                                               "plan's setup list, so there is nothing to retire. "
                                                               "Historical trades always keep their records."),
                                 ui::DialogTone::Warning});
        return;
    }
    ui::ConfirmOptions question;
    question.title = QStringLiteral("Retire ") + quoted(name) + QStringLiteral("?");
    question.message = QStringLiteral("This removes ") + quoted(name) +
                       QStringLiteral(" from your plans' allowed-setup lists so new trades no longer use it. "
                                      "Historical trades are not changed and keep their records.");
    question.confirmLabel = QStringLiteral("Retire");
    question.cancelLabel = QStringLiteral("Cancel");
    question.tone = ui::DialogTone::Warning;
    QPointer<SetupTagManager> self(this);
    services_.dialogs.confirm(question, [self, name](bool yes) {
        if (!self || !yes || !self->journal_ || !self->backupFirst()) {
            return;
        }
        // An empty result ends here with nothing committed and no toast. Unlike apply(), this
        // callback does not redraw; the list follows when setJournal() delivers the next journal.
        auto next = retireSetup(*self->journal_, name, self->services_.clock.now());
        if (!next || !self->commit_(std::move(*next))) {
            return;
        }
        if (self) {
            self->services_.toasts.success(quoted(name) + QStringLiteral(" retired from plan setup lists."));
        }
    });
}

} // namespace qm
