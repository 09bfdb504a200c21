/*
 * Offers two scans of the screenshots folder, one for referenced files that are missing and one
 * for files no trade references, and can move the latter. Both follow the same path: a running
 * flag is set, the scan goes to BackgroundWork, and its callback clears the flag and stores the
 * result in an optional. showState derives all visibility, button texts and messages from these
 * flags and optionals, so each change to them is followed by a call to it. A move always ends with
 * a request for a new scan.
 */
#include "app/settings/screenshot_tools.h"

#include "app/screen_api/app_services.h"
#include "app/formatting.h"
#include "app/settings/background_work.h"
#include "app/ui/dialogs.h"
#include "app/ui/style_sheet.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// The leading space is part of the result, so callers append it straight to the number: 1 gives "1
// file", while 0 and 2 give "0 files" and "2 files".
QString filesWord(std::size_t count)
{
    return count == 1 ? QStringLiteral(" file") : QStringLiteral(" files");
}

QString screenshotsWord(std::size_t count)
{
    return count == 1 ? QStringLiteral(" unused screenshot") : QStringLiteral(" unused screenshots");
}

} // namespace

// Keeps references to context and work, so both must outlive this widget. The scan buttons are
// created without text because showState, reached through reset at the end, sets it.
ScreenshotTools::ScreenshotTools(SettingsContext& context, settings::BackgroundWork& work, QWidget* parent)
    : QWidget(parent), context_(context), work_(work)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    // ---- Screenshot Health
    QVBoxLayout* health = nullptr;
    layout->addWidget(settings::block(health));
    health->addWidget(settings::caption(QStringLiteral("Screenshot Health")));
    healthUnavailable_ = settings::note(QStringLiteral("Available in the desktop app."));
    health->addWidget(healthUnavailable_);
    auto* healthButtons = new QHBoxLayout;
    healthScan_ = ui::makeButton({}, QStringLiteral("secondary"));
    healthScan_->setObjectName(QStringLiteral("scanScreenshotHealth"));
    healthExport_ = ui::makeButton(QStringLiteral("Export Health Report"), QStringLiteral("ghost"));
    healthExport_->setObjectName(QStringLiteral("exportHealthReport"));
    healthExportPdf_ = ui::makeButton(QStringLiteral("PDF"), QStringLiteral("ghost"));
    healthExportPdf_->setObjectName(QStringLiteral("exportHealthReportPdf"));
    healthExportPdf_->setAccessibleName(QStringLiteral("Export Health Report (PDF)"));
    healthExportPdf_->setToolTip(QStringLiteral("Save the same report as a PDF."));
    healthButtons->addWidget(healthScan_);
    healthButtons->addWidget(healthExport_);
    healthButtons->addWidget(healthExportPdf_);
    healthButtons->addStretch(1);
    health->addLayout(healthButtons);
    healthLine_ = ui::makeLabel({}, QStringLiteral("soft"));
    healthLine_->setObjectName(QStringLiteral("screenshotHealthLine"));
    // Rich text is needed for the coloured span that showState puts into the line, and it is why
    // the text has to be escaped there.
    healthLine_->setTextFormat(Qt::RichText);
    healthLine_->setWordWrap(true);
    health->addWidget(healthLine_);
    healthNote_ = settings::note({});
    healthNote_->setObjectName(QStringLiteral("screenshotHealthNote"));
    health->addWidget(healthNote_);
    connect(healthScan_, &QPushButton::clicked, this, [this] { scanHealth(); });
    connect(healthExport_, &QPushButton::clicked, this, [this] {
        // Without a result the exporter is not called at all. The toast depends on the exporter
        // returning true; on false nothing is announced here.
        if (health_ && context_.actions.data.exportHealthReport(*health_)) {
            context_.services.toasts.success(QStringLiteral("Screenshot health report exported."));
        }
    });
    connect(healthExportPdf_, &QPushButton::clicked, this, [this] {
        if (health_ && context_.actions.data.exportHealthReportPdf(*health_)) {
            context_.services.toasts.success(QStringLiteral("Screenshot health report exported as PDF."));
        }
    });

    // ---- Unused Screenshots
    QVBoxLayout* unused = nullptr;
    layout->addWidget(settings::block(unused));
    unused->addWidget(settings::caption(QStringLiteral("Unused Screenshots")));
    unused->addWidget(settings::note(QStringLiteral(
        "Screenshots whose trades were deleted stay on disk. Scan finds files in the screenshots folder that no trade "
        "references; you can then move them to a screenshots_unused folder. Quellmark never deletes screenshots.")));
    unusedUnavailable_ = settings::note(QStringLiteral("Available in the desktop app when the local data folder is active."));
    unused->addWidget(unusedUnavailable_);
    unusedScan_ = ui::makeButton({}, QStringLiteral("secondary"));
    unusedScan_->setObjectName(QStringLiteral("scanUnusedScreenshots"));
    unused->addWidget(unusedScan_, 0, Qt::AlignLeft);
    unusedResult_ = settings::note({}, QStringLiteral("soft"));
    unusedResult_->setObjectName(QStringLiteral("unusedScreenshotsResult"));
    unused->addWidget(unusedResult_);
    unusedMove_ = ui::makeButton(QStringLiteral("Move Unused Screenshots to screenshots_unused"), QStringLiteral("warning"));
    unusedMove_->setObjectName(QStringLiteral("moveUnusedScreenshots"));
    unused->addWidget(unusedMove_, 0, Qt::AlignLeft);
    connect(unusedScan_, &QPushButton::clicked, this, [this] { scanUnused(); });
    connect(unusedMove_, &QPushButton::clicked, this, [this] { moveUnused(); });
    // Has to come last, since showState touches nearly every widget created above.
    reset();
}

// Forgets both results but leaves the running flags alone: a scan under way still has its callback
// to come, and that is what clears its flag and enables the button again.
void ScreenshotTools::reset()
{
    health_.reset();
    unused_.reset();
    showState();
}

// Keeps the journal for the next scan. Results already found stay on display, and no scan is
// started.
void ScreenshotTools::setJournal(const JournalPtr& journal)
{
    journal_ = journal;
    showState();
}

// Repaints both panels from the members alone, so it can be called at any time and in any state,
// including before the first journal arrives.
void ScreenshotTools::showState()
{
    // Tests that the callback is set before calling it. The answer is asked for anew on each
    // repaint, so the tools appear or vanish when availability changes.
    available_ = context_.actions.data.fileImagesAvailable && context_.actions.data.fileImagesAvailable();

    healthUnavailable_->setVisible(!available_);
    healthScan_->setVisible(available_);
    // Disabled while a scan runs, with the text saying so. Otherwise the text depends on whether a
    // result exists, offering a rescan or a first scan.
    healthScan_->setEnabled(!healthRunning_);
    healthScan_->setText(healthRunning_ ? QStringLiteral("Scanning...")
                         : health_    ? QStringLiteral("Rescan Screenshot Health")
                                      : QStringLiteral("Scan Screenshot Health"));
    healthExport_->setVisible(available_ && health_.has_value());
    healthExportPdf_->setVisible(available_ && health_.has_value());
    healthLine_->setVisible(available_ && health_.has_value());
    // Hidden first, so the case with nothing missing and nothing referenced, which neither branch
    // below handles, shows no note.
    healthNote_->setVisible(false);
    if (available_ && health_) {
        // The one line, with the count of files not found in amber when there are any.
        const QString line = ui::qstr(screenshotHealthLine(*health_)).toHtmlEscaped();
        // Must match the wording of screenshotHealthLine exactly. With 3 missing files the search
        // text is "3 not found" and that part of the line is wrapped in amber; if the line were
        // worded otherwise, it would simply stay uncoloured.
        const QString missing = QString::number(health_->missing.size()) + QStringLiteral(" not found");
        QString html = line;
        if (!health_->missing.empty()) {
            html.replace(missing, QStringLiteral("<span style=\"color:#fbbf24\">") + missing + QStringLiteral("</span>"));
        }
        healthLine_->setText(html);
        if (!health_->missing.empty()) {
            healthNote_->setText(QStringLiteral(
                "Some trades reference screenshots that were not found in the screenshots folder. The trades "
                "themselves are unchanged; restoring a Full Backup that embeds screenshots can bring the files back."));
            ui::setStyleRole(healthNote_, "tone", QStringLiteral("warning"));
            healthNote_->setVisible(true);
        } else if (!health_->referencedNames.empty()) {
            healthNote_->setText(QStringLiteral("Healthy - every referenced screenshot was found."));
            ui::setStyleRole(healthNote_, "tone", QStringLiteral("positive"));
            healthNote_->setVisible(true);
        }
    }

    unusedUnavailable_->setVisible(!available_);
    unusedScan_->setVisible(available_);
    unusedScan_->setEnabled(!unusedRunning_);
    unusedScan_->setText(unusedRunning_ ? QStringLiteral("Working...")
                         : unused_     ? QStringLiteral("Rescan")
                                       : QStringLiteral("Scan for Unused Screenshots"));
    unusedResult_->setVisible(available_ && unused_.has_value());
    if (unused_) {
        unusedResult_->setText(ui::qstr(unusedScreenshotsSummary(*unused_)));
    }
    // An empty result still shows its summary, but there is nothing to move, so the button stays
    // away.
    unusedMove_->setVisible(available_ && unused_ && !unused_->names.empty());
    unusedMove_->setEnabled(!unusedRunning_);
}

// Does nothing without a journal or while a health scan is running, so at most one is under way.
// The unused scan has its own flag and does not hold this one back.
void ScreenshotTools::scanHealth()
{
    if (!journal_ || healthRunning_) {
        return;
    }
    healthRunning_ = true;
    showState();
    // The actions and the journal pointer are copied so that the work reads nothing from this
    // widget, and a later setJournal does not change which journal is scanned.
    const DataBackupActions data = context_.actions.data;
    const JournalPtr journal = journal_;
    work_.run<ScreenshotHealth>(
        [data, journal] { return data.checkScreenshotHealth(*journal, data.storageUsage().screenshotsBytes); },
        [this](ScreenshotHealth result) {
            // Flag and result are both set before showState, which would otherwise paint the
            // button as still scanning. This callback updates widgets, so it has to run on the GUI
            // thread.
            healthRunning_ = false;
            health_ = std::move(result);
            showState();
        });
}

// Works like scanHealth with its own flag and result. It is also called after a move, to replace
// the list of files that have just been moved.
void ScreenshotTools::scanUnused()
{
    if (!journal_ || unusedRunning_) {
        return;
    }
    unusedRunning_ = true;
    showState();
    const DataBackupActions data = context_.actions.data;
    const JournalPtr journal = journal_;
    work_.run<UnusedScreenshots>([data, journal] { return data.scanUnusedScreenshots(*journal); },
                                 [this](UnusedScreenshots result) {
                                     unusedRunning_ = false;
                                     unused_ = std::move(result);
                                     showState();
                                 });
}

// Asks first, then moves the files of the last scan. The work happens in the dialog's callback,
// not in this method.
void ScreenshotTools::moveUnused()
{
    if (!unused_ || unused_->names.empty()) {
        return;
    }
    const std::size_t count = unused_->names.size();
    context_.services.dialogs.confirm(
        {QStringLiteral("Move unused screenshots?"),
         QStringLiteral("Move ") + QString::number(count) + filesWord(count) +
             QStringLiteral(" into the screenshots_unused folder inside your data folder? This only moves files that "
                            "are not referenced by any trade. Nothing is deleted - you can inspect or restore them "
                            "from that folder at any time."),
         QStringLiteral("Move Files"), QStringLiteral("Cancel"), ui::DialogTone::Warning},
        [this](bool yes) {
            // The result is checked again because reset may have cleared it while the question was
            // open. The count is also taken anew, since a scan could have replaced the list.
            if (!yes || !unused_) {
                return;
            }
            const std::size_t count = unused_->names.size();
            const int moved = context_.actions.data.moveUnusedScreenshots(*unused_);
            // With 3 names, a return of 3 gives the success toast and a return of 2 gives "Moved 2
            // of 3 files". A negative return would become a huge unsigned number, so it also ends
            // in the error branch.
            if (static_cast<std::size_t>(moved) == count) {
                context_.services.toasts.success(QStringLiteral("Moved ") + QString::number(count) +
                                                 screenshotsWord(count) + QStringLiteral(" to screenshots_unused."));
            } else {
                context_.services.toasts.error(
                    QStringLiteral("Moved ") + QString::number(moved) + QStringLiteral(" of ") +
                    QString::number(count) +
                    QStringLiteral(" files. The rest could not be moved - check the data folder."));
            }
            // Runs after full and partial moves alike, so the panel shows what is left in the
            // folder.
            scanUnused();
        });
}

} // namespace qm
