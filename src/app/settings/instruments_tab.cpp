/*
 * Builds a page that lists the journal's instrument assumptions, offers one form for adding and
 * editing them, and shows a foldable table of built-in values. Two pieces of state steer the form:
 * editingId_ says whether it edits a record or adds one, and builtInsShown_ says whether the table
 * is open; showForm turns both into texts and visibility. A save is planned first, may be refused
 * or need a confirmation, and then goes through commitList, as archiving and deleting do. The list
 * rows are rebuilt in setJournal.
 */
#include "app/settings/instruments_tab.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/instruments.h"
#include "model/ids.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

// A maxLength of 0 means no limit is set here and the field keeps its default one; the number
// fields use this.
ui::TextInput* input(const QString& placeholder, int maxLength, const QString& name)
{
    auto* field = new ui::TextInput(placeholder);
    field->setObjectName(name);
    if (maxLength > 0) {
        field->setMaxLength(maxLength);
    }
    return field;
}

// Joins the record's id with the part's name so that each widget in a row can be found: id "a1"
// with "edit" gives "assumption_a1_edit".
QString rowName(const InstrumentAssumption& a, const char* what)
{
    return QStringLiteral("assumption_") + ui::qstr(a.id) + QStringLiteral("_") + QLatin1String(what);
}

} // namespace

// The caption, submit button and table toggle are created without text. The closing reset() fills
// them through showForm, so it has to stay after the creation of every widget those two methods
// touch.
InstrumentsTab::InstrumentsTab(SettingsContext& context) : SettingsPage(context)
{
    QVBoxLayout* layout = pageLayout();

    QVBoxLayout* user = nullptr;
    layout->addWidget(settings::block(user));
    user->addWidget(settings::caption(QStringLiteral("Instrument Assumptions")));
    user->addWidget(settings::note(QStringLiteral(
        "Contract assumptions are used for risk/sizing estimates in the calculator. Built-in values cover common "
        "contracts; add your own for anything else. User-entered assumptions override built-ins by symbol and apply "
        "to Futures and CFD sizing. Historical trades are not recalculated when assumptions change. Confirm symbol "
        "specs with your broker/exchange. Not financial advice.")));
    listBox_ = new QWidget;
    listBox_->setObjectName(QStringLiteral("assumptionList"));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(8);
    user->addWidget(listBox_);

    // ---- The form
    QFrame* form = ui::makeSurface(QStringLiteral("card"));
    form->setObjectName(QStringLiteral("assumptionForm"));
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 14, 16, 14);
    formLayout->setSpacing(12);
    formCaption_ = settings::caption({});
    formLayout->addWidget(formCaption_);
    symbol_ = input(QStringLiteral("e.g. FDAX"), static_cast<int>(kAssumptionSymbolMax), QStringLiteral("assumptionSymbol"));
    // Upper case as it is typed, the cursor kept where it was.
    connect(symbol_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = symbol_->cursorPosition();
            // Upper case can be longer than what was typed, as "ß" becomes "SS", so the text is
            // cut to the limit again.
            symbol_->setText(upper.left(static_cast<int>(kAssumptionSymbolMax)));
            symbol_->setCursorPosition(cursor);
        }
    });
    profile_ = new QComboBox;
    profile_->setObjectName(QStringLiteral("assumptionProfile"));
    // The order matters: edit() and formValues() treat index 1 as CFD and 0 as Futures, and
    // clearing the form selects index 0. The item data is not read on this page.
    profile_->addItem(QStringLiteral("Futures"), ui::qstr(toString(InstrumentProfile::Futures)));
    profile_->addItem(QStringLiteral("CFD"), ui::qstr(toString(InstrumentProfile::Cfd)));
    multiplier_ = input(QStringLiteral("e.g. 25"), 0, QStringLiteral("assumptionMultiplier"));
    label_ = input(QStringLiteral("per point (default)"), static_cast<int>(kAssumptionLabelMax),
                   QStringLiteral("assumptionLabel"));
    tickSize_ = input(QStringLiteral("e.g. 0.25"), 0, QStringLiteral("assumptionTickSize"));
    tickValue_ = input(QStringLiteral("e.g. 12.50"), 0, QStringLiteral("assumptionTickValue"));
    notes_ = input(QStringLiteral("e.g. broker CFD on DAX, EUR 25 per point"), static_cast<int>(kAssumptionNotesMax),
                   QStringLiteral("assumptionNotes"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    grid->addWidget(settings::labelled(QStringLiteral("Symbol"), symbol_), 0, 0);
    grid->addWidget(settings::labelled(QStringLiteral("Applies To"), profile_), 0, 1);
    grid->addWidget(settings::labelled(QStringLiteral("Multiplier (per point)"), multiplier_), 0, 2);
    grid->addWidget(settings::labelled(QStringLiteral("Multiplier Label"), label_), 1, 0);
    grid->addWidget(settings::labelled(QStringLiteral("Tick Size (optional)"), tickSize_), 1, 1);
    grid->addWidget(settings::labelled(QStringLiteral("Tick Value $ (optional)"), tickValue_), 1, 2);
    grid->addWidget(settings::labelled(QStringLiteral("Notes (optional)"), notes_), 2, 0, 1, 3);
    formLayout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    submit_ = new ui::PrimaryButton({});
    submit_->setObjectName(QStringLiteral("assumptionSubmit"));
    cancel_ = ui::makeButton(QStringLiteral("Cancel"), QStringLiteral("ghost"));
    cancel_->setObjectName(QStringLiteral("assumptionCancel"));
    buttons->addWidget(submit_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    formLayout->addLayout(buttons);
    formLayout->addWidget(settings::note(
        QStringLiteral("Tick size/value are notes for your records; sizing uses the multiplier."), QStringLiteral("faint")));
    user->addWidget(form);
    connect(submit_, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { leaveEditing(); });
    // Enter in one of the text fields does the same as the submit button, in editing as well as
    // adding.
    for (QLineEdit* field : {symbol_, multiplier_, label_, tickSize_, tickValue_, notes_}) {
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    }

    // ---- Built-in table
    QVBoxLayout* builtIn = nullptr;
    layout->addWidget(settings::block(builtIn));
    auto* builtInHeader = new QHBoxLayout;
    builtInHeader->addWidget(settings::caption(QStringLiteral("Built-in Assumptions")));
    builtInHeader->addStretch(1);
    builtInToggle_ = ui::makeButton({}, QStringLiteral("link"));
    builtInToggle_->setObjectName(QStringLiteral("builtInToggle"));
    builtInHeader->addWidget(builtInToggle_);
    builtIn->addLayout(builtInHeader);
    builtIn->addWidget(settings::note(QStringLiteral("Standard contract conventions bundled with Quellmark. Built-ins "
                                                     "cannot be edited; add a user assumption with the same symbol to "
                                                     "override one.")));
    builtIns_ = new QWidget;
    builtIns_->setObjectName(QStringLiteral("builtInList"));
    auto* builtInGrid = new QGridLayout(builtIns_);
    builtInGrid->setContentsMargins(0, 0, 0, 0);
    builtInGrid->setHorizontalSpacing(18);
    builtInGrid->setVerticalSpacing(6);
    const std::vector<std::string> lines = builtInAssumptionLines();
    constexpr int kColumns = 4;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        builtInGrid->addWidget(ui::makeLabel(ui::qstr(lines[i]), QStringLiteral("soft")), static_cast<int>(i) / kColumns,
                               static_cast<int>(i) % kColumns);
    }
    builtIn->addWidget(builtIns_);
    QLabel* builtInNote = settings::note(
        QStringLiteral("Futures, per point. Plus fixed conventions: options ×100/contract, forex 100,000/lot, gold 100 "
                       "oz/lot, silver 5,000 oz/lot. Built-in assumptions, not live exchange data - confirm specs with "
                       "your broker/exchange."),
        QStringLiteral("faint"));
    builtIn->addWidget(builtInNote);
    // Only the flag changes, and showForm applies it. Text already typed into the form stays.
    connect(builtInToggle_, &QPushButton::clicked, this, [this] {
        builtInsShown_ = !builtInsShown_;
        showForm();
    });
    layout->addStretch(1);
    reset();
}

// Goes further than leaveEditing by folding the built-in table as well. It writes nothing to the
// journal and leaves the listed rows alone.
void InstrumentsTab::reset()
{
    builtInsShown_ = false;
    editingId_.reset();
    for (QLineEdit* field : {symbol_, multiplier_, label_, tickSize_, tickValue_, notes_}) {
        field->clear();
    }
    profile_->setCurrentIndex(0);
    showForm();
}

// Gives the same empty result for no journal and for a journal without a list, so callers need not
// tell them apart. It returns a copy, which stays valid when journal_ is replaced.
std::vector<InstrumentAssumption> InstrumentsTab::list() const
{
    if (!journal_ || !journal_->instrumentAssumptions) {
        return {};
    }
    return *journal_->instrumentAssumptions;
}

// Stores the journal before anything else because list() reads from it. Editing goes on across a
// new journal as long as the record's id is still there, and the typed text is not touched.
void InstrumentsTab::setJournal(const JournalPtr& journal)
{
    journal_ = journal;
    // An edited record that went away (deleted, or a restore) ends the editing.
    if (editingId_) {
        const auto records = list();
        const bool present = std::any_of(records.begin(), records.end(),
                                         [this](const InstrumentAssumption& a) { return a.id == *editingId_; });
        if (!present) {
            editingId_.reset();
        }
    }
    showList();
    showForm();
}

void InstrumentsTab::showList()
{
    // The rows are made afresh; the old ones go once the event that replaced them is over.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const std::vector<InstrumentAssumption> records = list();
    listBox_->setVisible(!records.empty());
    // The order is a list of indexes into records, so records must stay unchanged while the rows
    // are made.
    for (std::size_t index : assumptionDisplayOrder(records)) {
        const InstrumentAssumption& a = records[index];
        QFrame* row = ui::makeSurface(QStringLiteral("card"));
        row->setObjectName(rowName(a, "row"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 10, 14, 10);
        rowLayout->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        QLabel* symbol = ui::makeLabel(ui::qstr(a.symbol), QStringLiteral("value"));
        symbol->setObjectName(rowName(a, "symbol"));
        top->addWidget(symbol);
        top->addWidget(ui::makeLabel(QStringLiteral("User-entered"), QStringLiteral("badge")));
        if (a.archived) {
            top->addWidget(ui::makeLabel(QStringLiteral("Archived"), QStringLiteral("amberBadge")));
        }
        top->addStretch(1);
        texts->addLayout(top);
        QLabel* detail = ui::makeLabel(ui::qstr(assumptionDetailLine(a)), QStringLiteral("muted"));
        detail->setObjectName(rowName(a, "detail"));
        detail->setWordWrap(true);
        texts->addWidget(detail);
        rowLayout->addLayout(texts, 1);
        QPushButton* edit = ui::makeButton(QStringLiteral("Edit"), QStringLiteral("ghost"));
        edit->setObjectName(rowName(a, "edit"));
        edit->setAccessibleName(QStringLiteral("Edit ") + ui::qstr(a.symbol));
        QPushButton* archive =
            ui::makeButton(a.archived ? QStringLiteral("Unarchive") : QStringLiteral("Archive"), QStringLiteral("ghost"));
        archive->setObjectName(rowName(a, "archive"));
        archive->setAccessibleName(archive->text() + QStringLiteral(" ") + ui::qstr(a.symbol));
        QPushButton* del = ui::makeButton(QStringLiteral("Delete"), QStringLiteral("ghost"));
        del->setObjectName(rowName(a, "delete"));
        del->setAccessibleName(QStringLiteral("Delete ") + ui::qstr(a.symbol));
        for (QPushButton* b : {edit, archive, del}) {
            rowLayout->addWidget(b, 0, Qt::AlignVCenter);
        }
        if (a.archived) {
            row->setProperty("dimmed", QStringLiteral("true"));
            symbol->setProperty("role", QStringLiteral("muted"));
        }
        // The handlers outlive records, which is local to this method, so they hold copies and not
        // the reference a. Editing takes the whole record as it was drawn; archiving and deleting
        // take only the id and look in the current list.
        const std::string id = a.id;
        // this-> is needed because the local button named edit hides the method.
        connect(edit, &QPushButton::clicked, this, [this, record = a] { this->edit(record); });
        connect(archive, &QPushButton::clicked, this, [this, id] { toggleArchived(id); });
        connect(del, &QPushButton::clicked, this, [this, id] { remove(id); });
        listLayout_->addWidget(row);
    }
}

// Safe to call repeatedly, as it sets texts and visibility from the two state fields and leaves
// the input fields alone. The closed toggle carries the number of built-in multipliers: with 12 of
// them it reads "Show (12)".
void InstrumentsTab::showForm()
{
    const bool editing = editingId_.has_value();
    formCaption_->setText((editing ? QStringLiteral("Edit Assumption") : QStringLiteral("Add Custom Assumption")).toUpper());
    submit_->setText(editing ? QStringLiteral("Save Changes") : QStringLiteral("Add Assumption"));
    cancel_->setVisible(editing);
    builtInToggle_->setText(builtInsShown_ ? QStringLiteral("Hide")
                                           : QStringLiteral("Show (") +
                                                 QString::number(builtInFuturesMultipliers().size()) +
                                                 QStringLiteral(")"));
    builtIns_->setVisible(builtInsShown_);
}

// Fills the form from the record and changes nothing in the journal until save(). The id must be
// set before showForm, which otherwise would still show the texts for adding.
void InstrumentsTab::edit(const InstrumentAssumption& record)
{
    const AssumptionForm form = assumptionFormFor(record);
    symbol_->setText(ui::qstr(form.symbol));
    profile_->setCurrentIndex(form.profile == InstrumentProfile::Cfd ? 1 : 0);
    multiplier_->setText(ui::qstr(form.multiplier));
    label_->setText(ui::qstr(form.multiplierLabel));
    tickSize_->setText(ui::qstr(form.tickSize));
    tickValue_->setText(ui::qstr(form.tickValue));
    notes_->setText(ui::qstr(form.notes));
    editingId_ = record.id;
    showForm();
    symbol_->setFocus(Qt::OtherFocusReason);
}

// Serves both the Cancel button and a finished save. The built-in table stays open or closed as it
// was.
void InstrumentsTab::leaveEditing()
{
    for (QLineEdit* field : {symbol_, multiplier_, label_, tickSize_, tickValue_, notes_}) {
        field->clear();
    }
    profile_->setCurrentIndex(0);
    editingId_.reset();
    showForm();
}

// Passes the texts on as typed, with no number parsing or checks; those values go to
// planAssumptionSave. editingId is empty when a record is being added.
AssumptionForm InstrumentsTab::formValues() const
{
    AssumptionForm form;
    form.symbol = symbol_->text().toStdString();
    form.profile = profile_->currentIndex() == 1 ? InstrumentProfile::Cfd : InstrumentProfile::Futures;
    form.multiplier = multiplier_->text().toStdString();
    form.multiplierLabel = label_->text().toStdString();
    form.tickSize = tickSize_->text().toStdString();
    form.tickValue = tickValue_->text().toStdString();
    form.notes = notes_->text().toStdString();
    form.editingId = editingId_;
    return form;
}

// Works in three steps: plan the change, stop with an alert if the plan is refused, then store it
// either at once or after a confirmation. A refusal leaves the form as it is, so the user can
// correct it.
void InstrumentsTab::save()
{
    if (!journal_) {
        return;
    }
    AppServices& s = context_.services;
    const std::vector<InstrumentAssumption> records = list();
    // A new id is made for each attempt, refused ones and edits included.
    const AssumptionSave plan = planAssumptionSave(formValues(), records, s.clock.now(), newId("assume"));
    if (plan.refusal != AssumptionRefusal::None) {
        const RefusalText text = assumptionRefusalText(plan.refusal);
        s.dialogs.alert({ui::qstr(text.title), ui::qstr(text.message), ui::DialogTone::Warning});
        return;
    }
    // Records and plan are captured by value because the dialog's callback may run after this
    // method has returned.
    const auto store = [this, records, plan] {
        // The form is cleared only after a successful commit; on failure the typed values and the
        // editing state remain for another try.
        if (commitList(applyAssumptionSave(records, plan))) {
            leaveEditing();
            context_.services.toasts.success(QStringLiteral("Assumption for ") + ui::qstr(plan.record.symbol) +
                                             QStringLiteral(" saved."));
        }
    };
    if (!plan.asksFirst) {
        store();
        return;
    }
    s.dialogs.confirm({QStringLiteral("Change this assumption?"),
                       QStringLiteral("This changes future calculator assumptions. Historical trades are not "
                                      "recalculated."),
                       QStringLiteral("Save Assumption"), QStringLiteral("Cancel"), ui::DialogTone::Warning},
                      [store](bool yes) {
                          if (yes) {
                              store();
                          }
                      });
}

// Needs no confirmation, as a second click turns the flag back. The current time is passed along
// with the id.
void InstrumentsTab::toggleArchived(const std::string& id)
{
    if (journal_) {
        commitList(withAssumptionArchiveToggled(list(), id, context_.services.clock.now()));
    }
}

void InstrumentsTab::remove(const std::string& id)
{
    if (!journal_) {
        return;
    }
    const std::vector<InstrumentAssumption> records = list();
    // The record is looked up here for the symbol in the question. An id that is no longer in the
    // list ends the call without a dialog.
    const auto found =
        std::find_if(records.begin(), records.end(), [&id](const InstrumentAssumption& a) { return a.id == id; });
    if (found == records.end()) {
        return;
    }
    context_.services.dialogs.confirm(
        {QStringLiteral("Delete assumption for ") + ui::qstr(found->symbol) + QStringLiteral("?"),
         QStringLiteral("Future calculations for this symbol fall back to the built-in table (or the visible x1 "
                        "fallback). Historical trades keep the assumption they were logged with."),
         QStringLiteral("Delete"), QStringLiteral("Cancel"), ui::DialogTone::Destructive},
        [this, id](bool yes) {
            // The list is read again when the answer comes, so only this id is taken out of
            // whatever the journal holds by then. The iterator found could not be used here, since
            // it points into a local copy.
            if (yes && journal_) {
                commitList(withoutAssumption(list(), id));
            }
        });
}

// Replaces the whole list and carries the rest of the journal over unchanged. journal_ must be
// set, as it is dereferenced untested. After the last record is deleted an empty list is stored,
// which list() reports just like an absent one. The result is that of the commit, and save()
// relies on it.
bool InstrumentsTab::commitList(std::vector<InstrumentAssumption> records)
{
    Journal next = *journal_;
    next.instrumentAssumptions = std::move(records);
    return commit(std::move(next));
}

} // namespace qm
