#include "app/application.h"

#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "shell/desktop_services.h"
#include "shell/qt_scheduler.h"
#include "store/diagnostic_log.h"
#include "store/screenshot_store.h"

namespace qm {

namespace {

ui::DialogTone toneOf(AlertTone tone)
{
    return tone == AlertTone::Warning ? ui::DialogTone::Warning : ui::DialogTone::Destructive;
}

} // namespace

Application::Application(ApplicationOptions options)
{
    if (!options.clock) {
        ownClock_ = std::make_unique<SystemClock>();
    }
    if (!options.scheduler) {
        ownScheduler_ = std::make_unique<QtScheduler>();
    }
    clock_ = options.clock ? options.clock : ownClock_.get();
    scheduler_ = options.scheduler ? options.scheduler : ownScheduler_.get();

    window_ = std::make_unique<MainWindow>();
    if (!options.desktop) {
        ownDesktop_ = std::make_unique<SystemDesktopServices>(window_.get());
    }
    desktop_ = options.desktop ? options.desktop : ownDesktop_.get();
    if (options.showWindow) {
        window_->show();
    }

    auto local = LocalStore::openDefault(options.local);
    if (!local) {
        logDiagnostic("Quellmark local storage could not be opened: " + local.error());
        window_->dialogs().alert({QStringLiteral("Storage unavailable"),
                                  QStringLiteral("Quellmark could not open its local storage: %1")
                                      .arg(QString::fromStdString(local.error())),
                                  ui::DialogTone::Destructive});
        return;
    }
    local_ = std::move(*local);
    preferences_ = std::make_unique<UiPreferences>(*local_);

    FileAccessSource fileAccess = options.fileAccess;
    if (!fileAccess) {
        DesktopServices* desktop = desktop_;
        fileAccess = [desktop] {
            return obtainDataFolderAccess([desktop](const std::string& path) { return desktop->openFolder(path); });
        };
    }
    ui::Dialogs* dialogs = &window_->dialogs();
    store_ = std::make_unique<JournalStore>(*local_, *clock_, *scheduler_, std::move(fileAccess),
                                            [dialogs](const StoreAlert& alert) {
                                                // Not awaited: the failed save returns at once.
                                                dialogs->alert({QString::fromStdString(alert.title),
                                                                QString::fromStdString(alert.message),
                                                                toneOf(alert.tone)});
                                            });
    store_->initialise();
    Journal journal = openStartupJournal(*store_);
    screenshots_ = std::make_unique<ScreenshotStore>(*store_);

    AppServices services{*store_,          *preferences_,       *clock_, *scheduler_, window_->dialogs(),
                         window_->toasts(), *desktop_,           screenshots_.get()};
    root_ = std::make_unique<AppRoot>(services, std::move(journal));
    window_->attach(*root_);

    // The Data & Backups tab shows it too; a toast makes sure it is seen at the start.
    if (const std::string warning = store_->status().bootWarning; !warning.empty()) {
        window_->toasts().error(QString::fromStdString(warning));
    }
    root_->startScreenshotMigration();
}

Application::~Application()
{
    // The window (and the frame drawing the root) first, then the root, then the stores.
    window_.reset();
    root_.reset();
}

} // namespace qm
