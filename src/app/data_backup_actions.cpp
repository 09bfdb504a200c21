/*
 * Builds a set of callbacks over the root's services, each reading the journal or the clock when
 * it is called rather than when it is made. The exports build their text or bytes first and then
 * hand them to the desktop's deliverFile. Both restores, from a chosen file and from an automatic
 * backup, run through restoreText, which ends in the root's commit. The callbacks hold pointers
 * and references to the root and its services, so they must not be called once those are gone.
 */
#include "app/data_backup_actions.h"

#include "app/app_root.h"
#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "engine/local_dates.h"
#include "shell/desktop_services.h"
#include "shell/report_pdf.h"
#include "store/backup_export.h"
#include "store/csv_export.h"

namespace qm {

namespace {

ui::DialogTone toneOf(AlertTone tone)
{
    // Any tone other than Destructive becomes a warning, so a tone added later would get the
    // milder dialog.
    return tone == AlertTone::Destructive ? ui::DialogTone::Destructive : ui::DialogTone::Warning;
}

// Recognises, asks, writes the safety backup and the images, commits; the toasts of each end.
void restoreText(AppRoot& root, std::string text, bool fromBackupsFolder)
{
    AppServices& s = root.services();
    // The restore asks its questions through this function, so it needs to know nothing of the
    // dialogs; the answer goes straight back to it.
    const ConfirmFunction confirm = [&s](const ConfirmRequest& request) {
        return s.dialogs.ask({ui::qstr(request.title), ui::qstr(request.message), ui::qstr(request.confirmLabel),
                              ui::qstr(request.cancelLabel), toneOf(request.tone)});
    };
    const JournalPtr current = root.journal();
    RestoreOutcome outcome = restoreFromText(std::move(text), *current, s.store, s.screenshots, confirm,
                                             s.clock.now(), fromBackupsFolder);
    // An outcome with neither an error nor an applied result falls through both tests: nothing is
    // committed and no toast appears.
    if (!outcome.error.empty()) {
        s.toasts.error(ui::qstr(outcome.error));
        return;
    }
    // The success toast needs both an applied journal and a commit that returns true; when the
    // commit returns false, no toast is shown from here.
    if (outcome.applied && root.commit(std::move(outcome.applied->journal))) {
        s.toasts.success(ui::qstr(kRestoreDone));
    }
}

} // namespace

DataBackupActions dataBackupActions(AppRoot& root)
{
    // The callbacks outlive this call, so they copy the pointers; capturing s by reference binds
    // to the root's own AppServices, not to a local variable.
    AppRoot* r = &root;
    AppServices& s = root.services();
    JournalStore* store = &s.store;
    ScreenshotStore* screenshots = s.screenshots;
    DataBackupActions a;
    a.status = [store] { return store->status(); };
    a.mirrorSize = [store] { return store->mirrorSize(); };
    a.storageUsage = [store] { return store->storageUsage(); };
    a.createBackup = [r, store] { return store->createBackup(*r->journal(), store->appVersion()); };
    a.openDataFolder = [store] { return store->openDataFolder(); };
    a.copyText = [&s](const std::string& text) { return s.desktop.copyText(text); };
    // Returns the size of the backup text once it is delivered, and nullopt when delivery did not
    // succeed, so a caller can tell the two apart.
    a.exportFullBackup = [r, &s, store, screenshots]() -> std::optional<std::size_t> {
        const FullBackup backup = buildFullBackup(*r->journal(), store->backupInput(s.clock.now()), screenshots);
        if (!s.desktop.deliverFile(backup.fileName, backup.text, std::string(kBackupContentType))) {
            return std::nullopt;
        }
        return backup.text.size();
    };
    a.exportTradesCsv = [r, &s] {
        const Journal& j = *r->journal();
        const std::string csv = tradesCsv(j.trades, j.accounts);
        return s.desktop.deliverFile(tradesCsvFileName(s.clock.now()), csv, std::string(kTradesCsvContentType)).ok();
    };
    // Choosing no file ends silently, an unreadable file ends in a toast, and only readable
    // content reaches restoreText, marked as not coming from the backups folder.
    a.restoreFromFile = [r, &s] {
        std::optional<ChosenFile> chosen = s.desktop.chooseFile({".json", "application/json"});
        if (!chosen) {
            return;
        }
        if (chosen->unreadable) {
            s.toasts.error(ui::qstr(kRestoreUnreadableFile));
            return;
        }
        restoreText(*r, chosen->text(), false);
    };
    a.restoreAutomaticBackup = [r, &s, store](const std::string& name) {
        std::optional<std::string> text = store->readBackup(name);
        if (!text) {
            s.toasts.error(ui::qstr(kRestoreUnreadableBackup));
            return;
        }
        // The flag tells the restore that this text came from the backups folder.
        restoreText(*r, std::move(*text), true);
    };
    a.listAutomaticBackups = [store] { return listAutomaticBackups(*store); };
    a.prepareReset = [r, &s, store] { return prepareReset(*store, *r->journal(), s.clock.now()); };

    // The screenshot store may be null, and this is where to find out: the three callbacks below
    // dereference the pointer and so require one.
    a.fileImagesAvailable = [screenshots] { return screenshots != nullptr && screenshots->fileImagesAvailable(); };
    a.checkScreenshotHealth = [screenshots](const Journal& journal, std::optional<std::uint64_t> bytes) {
        return checkScreenshotHealth(journal, *screenshots, bytes);
    };
    a.scanUnusedScreenshots = [screenshots](const Journal& journal) {
        return scanUnusedScreenshots(journal, *screenshots);
    };
    a.moveUnusedScreenshots = [&s, screenshots](const UnusedScreenshots& scan) {
        return moveUnusedScreenshots(scan, *screenshots, s.clock.now());
    };
    a.exportHealthReport = [&s, store](const ScreenshotHealth& health) {
        // The clock is read once, so the time printed in the report and the file name come from
        // the same instant.
        const Instant now = s.clock.now();
        const std::string report = screenshotHealthReport(health, localDateTimeText(now), store->appVersion());
        return s.desktop
            .deliverFile(screenshotHealthReportFileName(now), report, std::string(kHealthReportContentType))
            .ok();
    };
    a.exportHealthReportPdf = [&s](const ScreenshotHealth& health) {
        const Instant now = s.clock.now();
        const ReportPdf paper = renderReportPdf(screenshotHealthReportHtml(health, now), localPaperSize());
        // The view points into paper.bytes without copying, so paper has to stay alive until
        // deliverFile returns.
        return s.desktop
            .deliverFile(screenshotHealthReportPdfFileName(now),
                         std::string_view(paper.bytes.constData(), static_cast<std::size_t>(paper.bytes.size())),
                         std::string(kPdfContentType))
            .ok();
    };
    return a;
}

} // namespace qm
