/*
 * Builds the settings page for the journal's storage and backups: file status, a storage check,
 * exports and restores, the screenshot tools and the reset. The constructor creates the widgets
 * once, mostly without text, and the show methods then fill them from the store's status and the
 * tab's own state, so a change of state is followed by a redraw. The journal part must be drawn
 * first, because it caches the storage status that the health and backup list parts read. Slow
 * disk reads go through one shared background worker, whose results are stored in optionals and
 * then drawn. The destructor waits for that worker, since its callbacks use the tab.
 */
#include "app/settings/data_tab.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/settings/background_work.h"
#include "app/settings/screenshot_tools.h"
#include "app/ui/dialogs.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/local_dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Formats a time in local form, or gives the caller's fallback when there is none: an absent last
// save shows as "-", an absent automatic backup as "not yet". The fallback is read as UTF-8.
QString timeText(const std::optional<Instant>& t, const char* none)
{
    return t ? ui::qstr(localDateTimeText(*t)) : QString::fromUtf8(none);
}

// A button with its title over a line of what it does.
QWidget* exportAction(QPushButton* button, const QString& line)
{
    // The box is created without a parent, so the caller has to put it into a layout, which then
    // gives it an owner.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(button);
    layout->addWidget(settings::note(line, QStringLiteral("faint")));
    return box;
}

// Returns the framed box and hands its layout back through the reference parameter, so callers
// pass a null pointer and fill the layout afterwards. Whatever the pointer held before is
// overwritten.
QFrame* infoBox(QVBoxLayout*& layout)
{
    QFrame* box = ui::makeSurface(QStringLiteral("infoBox"));
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    return box;
}

// Empties a layout so that it can be filled again. It handles direct widgets only, which is enough
// here because the list rows and check lines are each added as a single widget.
void clearLayout(QVBoxLayout* layout)
{
    // takeAt(0) shifts the remaining items down and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion is deferred because the widget may hold the button whose click is still
            // being handled: a row's Restore button ends up here through showBackupList(). Hiding
            // it first keeps the old row from showing beside the new content until the event loop
            // deletes it.
            w->hide();
            w->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller, and deleting the item does
        // not delete its widget.
        delete item;
    }
}

} // namespace

DataTab::DataTab(SettingsContext& context) : SettingsPage(context)
{
    // The worker comes first because ScreenshotTools is given a reference to it below. It is
    // parented to the tab, which therefore owns it.
    work_ = new settings::BackgroundWork(this);
    QVBoxLayout* layout = pageLayout();
    layout->addWidget(buildJournalFile());
    layout->addWidget(buildBackupHealth());
    layout->addWidget(buildBackupExport());
    screenshots_ = new ScreenshotTools(context, *work_);
    layout->addWidget(screenshots_);
    layout->addWidget(buildDangerZone());
    // The stretch takes up spare height, so the blocks stay at the top of the page.
    layout->addStretch(1);
}

// Qt deletes the child widgets in the base class destructor, after this body has run, so the
// labels and layouts still exist during the wait.
DataTab::~DataTab()
{
    // The jobs still reading the disk finish before the tab's widgets go.
    work_->waitForDone();
}

void DataTab::waitForBackgroundWork()
{
    work_->waitForDone();
}

// ---- Journal File ---------------------------------------------------------------------------------

QWidget* DataTab::buildJournalFile()
{
    // settings::block() sets this pointer to the new block's layout; the other build methods use
    // the same pattern.
    QVBoxLayout* layout = nullptr;
    QWidget* block = settings::block(layout);
    block->setObjectName(QStringLiteral("journalFileBlock"));
    layout->addWidget(settings::caption(QStringLiteral("Journal File")));
    fileText_ = settings::note({}, QStringLiteral("soft"));
    fileText_->setObjectName(QStringLiteral("journalFileText"));
    fileText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(fileText_);
    healthLine_ = settings::note({}, QStringLiteral("soft"));
    healthLine_->setObjectName(QStringLiteral("backupHealthLine"));
    layout->addWidget(healthLine_);
    bootWarning_ = settings::note({});
    bootWarning_->setObjectName(QStringLiteral("bootWarning"));
    bootWarning_->setProperty("tone", QStringLiteral("warning"));
    layout->addWidget(bootWarning_);

    // The three buttons share one container so that showJournalFile() can show or hide them
    // together.
    fileButtons_ = new QWidget;
    auto* buttons = new QHBoxLayout(fileButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    QPushButton* open = ui::makeButton(QStringLiteral("Open Data Folder"), QStringLiteral("secondary"));
    open->setObjectName(QStringLiteral("openDataFolder"));
    QPushButton* copy = ui::makeButton(QStringLiteral("Copy Folder Path"), QStringLiteral("secondary"));
    copy->setObjectName(QStringLiteral("copyFolderPath"));
    QPushButton* create = ui::makeButton(QStringLiteral("Create Backup Now"), QStringLiteral("secondary"));
    create->setObjectName(QStringLiteral("createBackupNow"));
    for (QPushButton* b : {open, copy, create}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addWidget(fileButtons_);
    connect(open, &QPushButton::clicked, this, [this] {
        if (!context_.actions.data.openDataFolder()) {
            context_.services.toasts.error(QStringLiteral("Could not open the data folder."));
        }
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        const StoreStatus status = context_.actions.data.status();
        // An empty path stops the test before copyText() is called, so nothing is copied, and both
        // cases end in the same error message.
        if (status.folderPath.empty() || !context_.actions.data.copyText(status.folderPath)) {
            context_.services.toasts.error(QStringLiteral("Could not copy the folder path."));
            return;
        }
        context_.services.toasts.success(QStringLiteral("Folder path copied."));
    });
    connect(create, &QPushButton::clicked, this, [this] { createBackup(); });

    storageTrades_ = ui::makeLabel({}, QStringLiteral("muted"));
    storageTrades_->setObjectName(QStringLiteral("storageLine"));
    storageTrades_->setTextFormat(Qt::RichText);
    layout->addWidget(storageTrades_);
    return block;
}

// Redraws the journal block from a fresh status read. It also refreshes status_, which
// showBackupHealth() and showBackupList() use to decide what is visible, so it has to run before
// them.
void DataTab::showJournalFile()
{
    const DataBackupActions& data = context_.actions.data;
    const StoreStatus status = data.status();
    status_ = status.status;
    const bool active = status.status == StorageStatus::Active;
    if (active) {
        fileText_->setText(
            QStringLiteral("Your journal is stored locally on this computer.\nData folder: ") +
            ui::qstr(status.folderPath) +
            QStringLiteral("\nMain file: journal.json · Screenshots: screenshots folder\nLast saved: ") +
            timeText(status.lastSaved, "-") + QStringLiteral("\nLast automatic backup: ") +
            timeText(status.lastBackup, "not yet") + QStringLiteral("\nAutomatic local backups are enabled."));
        // The last backup time may be absent and is passed on as it is; the clock comes from the
        // services, so the result depends on the current time at each redraw.
        const BackupHealth health = backupHealth(status.lastBackup, context_.services.clock.now());
        healthLine_->setText(QStringLiteral("Backup health: ") + ui::qstr(backupHealthText(health)));
        ui::setStyleRole(healthLine_, "tone",
                         health == BackupHealth::Good ? QStringLiteral("positive") : QStringLiteral("warning"));
    } else if (status.status == StorageStatus::Error) {
        fileText_->setText(QStringLiteral("The journal file could not be written. Your data is still saved in app "
                                          "storage, and Quellmark will retry on the next save. Consider exporting a "
                                          "backup."));
    } else {
        fileText_->setText(QStringLiteral(
            "File storage is inactive in this environment (browser/dev mode). Data is kept in app storage."));
    }
    // Only the active branch writes the health line, so it is hidden in the other states, where
    // its text would be left over from an earlier draw.
    healthLine_->setVisible(active);
    bootWarning_->setText(ui::qstr(status.bootWarning));
    // The boot warning depends only on its own text and can appear in any storage state.
    bootWarning_->setVisible(!status.bootWarning.empty());
    fileButtons_->setVisible(active);

    const std::size_t trades = journal_ ? journal_->trades.size() : 0;
    // The size callback is optional. A missing callback and a callback without a result both
    // become an empty optional, which estimatedSizeText() has to accept.
    const std::optional<std::uint64_t> mirror = data.mirrorSize ? data.mirrorSize() : std::nullopt;
    // The label is rich text because of the coloured word, so the size text is escaped before it
    // is inserted.
    storageTrades_->setText(QStringLiteral("Storage: <span style=\"color:#34d399\">Healthy</span> · Trades: ") +
                            QString::number(trades) + QStringLiteral(" · Estimated size: ") +
                            ui::qstr(estimatedSizeText(mirror)).toHtmlEscaped());
}

void DataTab::createBackup()
{
    if (context_.actions.data.createBackup()) {
        // The block is redrawn so that the last backup time and the health line are read again
        // after the new backup.
        showJournalFile();
        context_.services.toasts.success(QStringLiteral("Backup created."));
    } else {
        context_.services.toasts.error(
            QStringLiteral("Could not create a backup. Check that Quellmark can write to its data folder."));
    }
}

// ---- Backup Health --------------------------------------------------------------------------------

QWidget* DataTab::buildBackupHealth()
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = settings::block(layout);
    block->setObjectName(QStringLiteral("backupHealthBlock"));
    layout->addWidget(settings::caption(QStringLiteral("Backup Health")));
    checkButton_ = ui::makeButton({}, QStringLiteral("secondary"));
    checkButton_->setObjectName(QStringLiteral("checkBackupHealth"));
    layout->addWidget(checkButton_, 0, Qt::AlignLeft);
    checkIntro_ = settings::note({});
    checkIntro_->setObjectName(QStringLiteral("backupHealthIntro"));
    layout->addWidget(checkIntro_);
    checkLines_ = new QWidget;
    checkLines_->setObjectName(QStringLiteral("storageCheckLines"));
    checkLinesLayout_ = new QVBoxLayout(checkLines_);
    checkLinesLayout_->setContentsMargins(0, 0, 0, 0);
    checkLinesLayout_->setSpacing(4);
    layout->addWidget(checkLines_);
    connect(checkButton_, &QPushButton::clicked, this, [this] { checkStorage(); });
    return block;
}

// Draws the storage check from checking_ and usage_. Before the first result there is an intro and
// no lines; afterwards the lines replace the intro. During a refresh usage_ keeps the previous
// result, so the old lines stay visible while the button reads "Checking...".
void DataTab::showBackupHealth()
{
    const bool active = status_ == StorageStatus::Active;
    checkButton_->setVisible(active);
    checkButton_->setEnabled(!checking_);
    // A running check takes precedence over an existing result, so a refresh reads "Checking..."
    // and not "Refresh".
    checkButton_->setText(checking_ ? QStringLiteral("Checking...")
                          : usage_  ? QStringLiteral("Refresh")
                                    : QStringLiteral("Check Backup Health"));
    checkIntro_->setVisible(!usage_);
    checkIntro_->setText(active ? QStringLiteral("Read-only check of your local data folder: journal size, automatic "
                                                 "backups, and screenshots.")
                                : QStringLiteral("Available in the desktop app."));
    // The old lines are cleared before the early return, so they also disappear when reset() has
    // dropped the result.
    clearLayout(checkLinesLayout_);
    checkLines_->setVisible(usage_.has_value());
    if (!usage_) {
        return;
    }
    // The save and backup times come from the current status and not from the check result, so a
    // redraw can show newer times beside older usage figures.
    const StoreStatus status = context_.actions.data.status();
    const std::string saved = status.lastSaved ? localDateTimeText(*status.lastSaved) : std::string();
    const std::string backup = status.lastBackup ? localDateTimeText(*status.lastBackup) : std::string();
    for (const StorageLine& line : storageCheckLines(*usage_, saved, backup)) {
        QLabel* label = settings::note({}, QStringLiteral("soft"));
        if (line.warning) {
            label->setProperty("tone", QStringLiteral("warning"));
            label->setText(ui::qstr(line.text));
        } else if (!line.amberPart.empty()) {
            label->setTextFormat(Qt::RichText);
            // The amber part is escaped in the same way as the whole line, otherwise the search
            // would miss it. With the line "A & B" and the part "& B", the code looks for "&amp;
            // B" in "A &amp; B" and wraps it in the coloured span.
            const QString amber = ui::qstr(line.amberPart).toHtmlEscaped();
            label->setText(ui::qstr(line.text).toHtmlEscaped().replace(
                amber, QStringLiteral("<span style=\"color:#fbbf24\">") + amber + QStringLiteral("</span>")));
        } else {
            label->setText(ui::qstr(line.text));
        }
        checkLinesLayout_->addWidget(label);
    }
}

// Starts the disk check on the worker and draws twice: at once for the busy state, then again when
// the result arrives.
void DataTab::checkStorage()
{
    // The button is disabled during a check, but this guard keeps a second job from starting
    // however the method is called.
    if (checking_) {
        return;
    }
    // The flag is set before the redraw, because the redraw uses it to disable the button and
    // change its text.
    checking_ = true;
    showBackupHealth();
    // The job captures its own copy of the actions and not the tab, so the disk read does not
    // touch the tab's members or widgets.
    const DataBackupActions data = context_.actions.data;
    work_->run<StorageUsage>([data] { return data.storageUsage(); },
                             [this](StorageUsage usage) {
                                 // The flag is lowered and the result stored before drawing, so
                                 // the button goes back to enabled with "Refresh" and the lines
                                 // appear. This callback changes widgets and therefore has to run
                                 // on the UI thread.
                                 checking_ = false;
                                 usage_ = std::move(usage);
                                 showBackupHealth();
                             });
}

// ---- Backup & Export ------------------------------------------------------------------------------

QWidget* DataTab::buildBackupExport()
{
    QVBoxLayout* layout = nullptr;
    QWidget* block = settings::block(layout);
    block->setObjectName(QStringLiteral("backupExportBlock"));
    layout->addWidget(settings::caption(QStringLiteral("Backup & Export")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(16);
    QPushButton* full = ui::makeButton(QStringLiteral("Export Full Backup"), QStringLiteral("secondary"));
    full->setObjectName(QStringLiteral("exportFullBackup"));
    QPushButton* restore = ui::makeButton(QStringLiteral("Restore Backup"), QStringLiteral("secondary"));
    restore->setObjectName(QStringLiteral("restoreBackup"));
    QPushButton* csv = ui::makeButton(QStringLiteral("Export Trades CSV"), QStringLiteral("secondary"));
    csv->setObjectName(QStringLiteral("exportTradesCsv"));
    actions->addWidget(exportAction(full, QStringLiteral("Full JSON backup - trades, account, plans, and settings.")));
    actions->addWidget(exportAction(
        restore, QStringLiteral("Import a Quellmark JSON backup. Replaces current data after confirmation.")));
    actions->addWidget(exportAction(csv, QStringLiteral("Spreadsheet-friendly trade history")));
    layout->addLayout(actions);
    connect(full, &QPushButton::clicked, this, [this] { exportFullBackup(); });
    connect(restore, &QPushButton::clicked, this, [this] { context_.actions.data.restoreFromFile(); });
    connect(csv, &QPushButton::clicked, this, [this] {
        // Only a successful export is announced; a false result gives no message from this tab.
        if (context_.actions.data.exportTradesCsv()) {
            context_.services.toasts.success(QStringLiteral("CSV exported."));
        }
    });

    listToggle_ = ui::makeButton({}, QStringLiteral("link"));
    listToggle_->setObjectName(QStringLiteral("automaticBackupsToggle"));
    layout->addWidget(listToggle_, 0, Qt::AlignLeft);
    // The list has its own container, so showBackupList() can hide it and rebuild its rows without
    // touching the notes around it.
    listBox_ = new QWidget;
    listBox_->setObjectName(QStringLiteral("automaticBackupList"));
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(6);
    layout->addWidget(listBox_);
    connect(listToggle_, &QPushButton::clicked, this, [this] { toggleBackupList(); });

    layout->addWidget(settings::note(QStringLiteral(
        "Full Backup restores Quellmark; CSV export is for spreadsheet analysis. A full backup includes trades, account, "
        "plans, settings, and journal metadata as readable JSON.")));
    QVBoxLayout* moving = nullptr;
    layout->addWidget(infoBox(moving));
    moving->addWidget(ui::makeLabel(QStringLiteral("Moving to a new PC"), QStringLiteral("value")));
    const char* steps[] = {"Create a Full Backup (or copy your Quellmark data folder).",
                           "Move the backup file to the new PC.", "Install Quellmark on the new PC.",
                           "Restore the Full Backup here in Settings.", "Your journal is restored locally."};
    // The numbers are added while drawing, so the first entry becomes "1. Create a Full Backup..."
    // and steps can be inserted or moved without renumbering.
    int number = 1;
    for (const char* step : steps) {
        moving->addWidget(settings::note(QString::number(number++) + QStringLiteral(". ") + QString::fromUtf8(step),
                                         QStringLiteral("soft")));
    }
    layout->addWidget(settings::note(QStringLiteral(
        "Your journal data is stored locally. Backups are saved on this computer. You can copy the data folder to an "
        "external drive or a backup service you trust.")));
    QVBoxLayout* reports = nullptr;
    layout->addWidget(infoBox(reports));
    reports->addWidget(ui::makeLabel(QStringLiteral("Reports & Exports"), QStringLiteral("value")));
    // The second text carries its own " - " separator, as it directly follows the bold name. The
    // strings are decoded as UTF-8 because some contain an arrow.
    const std::pair<const char*, const char*> entries[] = {
        {"CSV Export", " - Trades tab (and above in Backup & Export)"},
        {"Full Backup", " - Settings → Data & Backups"},
        {"Review Export", " - Review tab (weekly / monthly / yearly)"},
        {"Prop Summary", " - My Account, prop tracking card"},
        {"Account Report", " - My Account, each account row"},
        {"Health Report", " - Settings → Data & Backups, Screenshot Health"},
    };
    for (const auto& [name, where] : entries) {
        QLabel* line = ui::makeLabel({}, QStringLiteral("soft"));
        // Both parts are escaped because the line is rich text: "Backup & Export" goes in as
        // "Backup &amp; Export", and only the bold tags act as markup.
        line->setTextFormat(Qt::RichText);
        line->setText(QStringLiteral("<b>") + QString::fromUtf8(name).toHtmlEscaped() + QStringLiteral("</b>") +
                      QString::fromUtf8(where).toHtmlEscaped());
        reports->addWidget(line);
    }
    reports->addWidget(settings::note(
        QStringLiteral("Reports are local exports. Review/account reports are records exports, not tax advice."),
        QStringLiteral("faint")));
    return block;
}

void DataTab::exportFullBackup()
{
    // The action returns the backup's size on success, and that number goes into the message.
    // Without a size no message is shown here.
    if (const std::optional<std::size_t> size = context_.actions.data.exportFullBackup()) {
        context_.services.toasts.success(ui::qstr(backupDownloadedToast(*size)));
    }
}

// Opens or closes the list. Opening starts a new read unless one is still running: open, close and
// open again during a slow read uses a single job, while opening after it has finished reads the
// folder again.
void DataTab::toggleBackupList()
{
    listOpen_ = !listOpen_;
    if (listOpen_ && !listReading_) {
        // Each backup is read to count what it holds; that is disk work for the worker.
        listReading_ = true;
        // The earlier result is dropped, so the list shows the reading message and not old entries
        // until the new read is done.
        backups_.reset();
        const DataBackupActions data = context_.actions.data;
        work_->run<std::vector<AutomaticBackup>>([data] { return data.listAutomaticBackups(); },
                                                 [this](std::vector<AutomaticBackup> list) {
                                                     // If the list was closed in the meantime, the result
                                                     // is still stored, and the redraw simply keeps the
                                                     // list hidden.
                                                     listReading_ = false;
                                                     backups_ = std::move(list);
                                                     showBackupList();
                                                 });
    }
    // This draws at once in both directions: the reading message on opening, the hidden box on
    // closing.
    showBackupList();
}

// Rebuilds the list from status_, listOpen_, listReading_ and backups_. It can be called at any
// time, since it clears the rows first and then stops at the first state that applies: hidden,
// reading, empty or filled.
void DataTab::showBackupList()
{
    const bool active = status_ == StorageStatus::Active;
    listToggle_->setVisible(active);
    listToggle_->setText(listOpen_ ? QStringLiteral("Hide automatic backups")
                                   : QStringLiteral("Restore from Automatic Backup"));
    clearLayout(listLayout_);
    listBox_->setVisible(active && listOpen_);
    if (!active || !listOpen_) {
        return;
    }
    // An unset optional means that nothing has been read yet, while a set but empty vector means
    // that the folder was read and held no backups. The two get different messages.
    if (listReading_ || !backups_) {
        listLayout_->addWidget(settings::note(QStringLiteral("Reading backups folder...")));
        return;
    }
    if (backups_->empty()) {
        listLayout_->addWidget(
            settings::note(QStringLiteral("No automatic backups yet. They appear after your first saves.")));
        return;
    }
    // The index only makes the object names unique, such as automaticBackup_0 and
    // restoreAutomatic_0. Restoring goes by the backup's name, not by its position.
    int index = 0;
    for (const AutomaticBackup& backup : *backups_) {
        QFrame* row = ui::makeSurface(QStringLiteral("card"));
        row->setObjectName(QStringLiteral("automaticBackup_") + QString::number(index));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 8, 14, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(ui::makeLabel(ui::qstr(automaticBackupTitle(backup)), QStringLiteral("value")));
        texts->addWidget(ui::makeLabel(ui::qstr(automaticBackupContents(backup)), QStringLiteral("muted")));
        rowLayout->addLayout(texts, 1);
        QPushButton* restore = ui::makeButton(QStringLiteral("Restore"), QStringLiteral("ghost"));
        restore->setObjectName(QStringLiteral("restoreAutomatic_") + QString::number(index));
        restore->setAccessibleName(QStringLiteral("Restore ") + ui::qstr(automaticBackupTitle(backup)));
        rowLayout->addWidget(restore, 0, Qt::AlignVCenter);
        // The name is copied into the handler because the loop's reference points into backups_,
        // which can be reset or replaced while the button still exists.
        connect(restore, &QPushButton::clicked, this, [this, name = backup.name] {
            context_.actions.data.restoreAutomaticBackup(name);
            // The list closes whatever the trader answered.
            listOpen_ = false;
            // This redraw removes the row that holds the clicked button, which works because
            // clearLayout() defers the deletion until after the click has been handled.
            showBackupList();
        });
        listLayout_->addWidget(row);
        ++index;
    }
}

// ---- Danger Zone ----------------------------------------------------------------------------------

QWidget* DataTab::buildDangerZone()
{
    QFrame* zone = ui::makeSurface(QStringLiteral("dangerZone"));
    zone->setObjectName(QStringLiteral("dangerZone"));
    auto* layout = new QVBoxLayout(zone);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    layout->addWidget(ui::makeCaption(QStringLiteral("Danger Zone"), QStringLiteral("dangerCaption")));
    layout->addWidget(ui::makeLabel(QStringLiteral("Fresh Start / Reset"), QStringLiteral("value")));
    layout->addWidget(settings::note(
        QStringLiteral("Type RESET to permanently wipe all local data. This cannot be undone."), QStringLiteral("soft")));
    auto* row = new QHBoxLayout;
    resetField_ = new ui::TextInput(QStringLiteral("Type RESET"));
    resetField_->setObjectName(QStringLiteral("resetField"));
    resetField_->setAccessibleName(QStringLiteral("Type RESET to confirm the reset"));
    resetField_->setMaximumWidth(220);
    resetButton_ = ui::makeButton(QStringLiteral("Reset"), QStringLiteral("danger"));
    resetButton_->setObjectName(QStringLiteral("resetJournal"));
    // The button starts disabled because textChanged fires only on a change, so the check below
    // does not run for the initial text.
    resetButton_->setEnabled(false);
    row->addWidget(resetField_);
    row->addWidget(resetButton_);
    row->addStretch(1);
    layout->addLayout(row);
    // Each edit is checked again, so changing the word after it was accepted locks the button
    // again.
    connect(resetField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { resetButton_->setEnabled(resetUnlocked(text.toStdString())); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { resetJournal(); });
    return zone;
}

// Replaces the journal in three steps that depend on each other: check the typed word, prepare the
// backup and the fresh journal, then commit. A failure at any step returns without the success
// message.
void DataTab::resetJournal()
{
    // The typed word is checked again here, so the reset does not depend on the button's enabled
    // state alone.
    if (!resetUnlocked(resetField_->text().toStdString())) {
        return;
    }
    // The journal about to be replaced is kept as a backup first; without it nothing is reset.
    const ResetPreparation prep = context_.actions.data.prepareReset();
    // Without a fresh journal the preparation has failed; its error goes into the alert, and
    // commit() is not reached.
    if (!prep.fresh) {
        context_.services.dialogs.alert({ui::qstr(kResetStoppedTitle), ui::qstr(resetStoppedMessage(prep.error)),
                                         ui::DialogTone::Destructive});
        return;
    }
    // The field is cleared only after a successful commit, which also locks the button through
    // textChanged. If the commit fails, the typed word stays and the reset can be tried again.
    if (commit(*prep.fresh)) {
        resetField_->clear();
        context_.services.toasts.success(QStringLiteral("Fresh start complete."));
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------

void DataTab::setJournal(const JournalPtr& journal)
{
    // The journal is stored before drawing because showJournalFile() counts its trades; a null
    // journal counts as 0. The order of the calls below matters as well, since the first one
    // refreshes status_ for the next two.
    journal_ = journal;
    showJournalFile();
    showBackupHealth();
    showBackupList();
    screenshots_->setJournal(journal);
}

// Drops what the user has opened, checked or typed on the tab. It does not redraw the check or the
// list itself; the cleared state shows at the next setJournal() or show event.
void DataTab::reset()
{
    usage_.reset();
    listOpen_ = false;
    backups_.reset();
    // Clearing the typed word fires textChanged, so the reset button is evaluated again too.
    resetField_->clear();
    screenshots_->reset();
}

// Redraws when the tab is shown, because the save and backup times may have changed while it was
// hidden. Before the first setJournal() there is no journal and the drawing is skipped.
void DataTab::showEvent(QShowEvent* event)
{
    SettingsPage::showEvent(event);
    // The store's status is read each time the tab is drawn.
    if (journal_) {
        // The same order as in setJournal() is needed here: the status is refreshed first, then
        // the parts that depend on it are drawn.
        showJournalFile();
        showBackupHealth();
        showBackupList();
    }
}

} // namespace qm
