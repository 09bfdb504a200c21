#include "app/application.h"

#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "shell/desktop_services.h"
#include "shell/qt_scheduler.h"
#include "store/diagnostic_log.h"
#include "store/screenshot_store.h"
#include "store/store_keys.h"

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

    auto local = LocalStore::openDefault(options.local);
    if (local) {
        // Where the trader left the window, before it is first drawn.
        restoreWindowGeometry(**local);
    }
    if (options.showWindow) {
        window_->show();
    }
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
    window_->setCloseHandler([this] { saveWindowGeometry(); });

    FileAccessSource fileAccess = options.fileAccess;
    if (!fileAccess) {
        DesktopServices* desktop = desktop_;
        fileAccess = [desktop] {
            return obtainDataFolderAccess(
                [desktop](const std::string& path) { return desktop->openFolder(path); });
        };
    }
    ui::Dialogs* dialogs = &window_->dialogs();
    store_ = std::make_unique<JournalStore>(
        *local_, *clock_, *scheduler_, std::move(fileAccess), [dialogs](const StoreAlert& alert) {
            // Not awaited: the failed save returns at once.
            dialogs->alert({QString::fromStdString(alert.title), QString::fromStdString(alert.message),
                            toneOf(alert.tone)});
        });
    auto step = [&options](const char* name) {
        if (options.onStep) {
            options.onStep(name);
        }
    };
    store_->initialise();
    step("store");
    Journal journal = openStartupJournal(*store_);
    step("journal");
    screenshots_ = std::make_unique<ScreenshotStore>(*store_);

    AppServices services{*store_,           *preferences_, *clock_,           *scheduler_, window_->dialogs(),
                         window_->toasts(), *desktop_,     screenshots_.get()};
    root_ = std::make_unique<AppRoot>(services, std::move(journal));
    step("root");
    window_->attach(*root_);
    step("frame");
    // A journal file passed over at start is read whole now, beside the first paint, rather than
    // beside the loading of the journal.
    store_->startFileCheck();

    // The Data & Backups tab shows it too; a toast makes sure it is seen at the start.
    if (const std::string warning = store_->status().bootWarning; !warning.empty()) {
        window_->toasts().error(QString::fromStdString(warning));
    } else if (!store_->startChecksDone()) {
        showLateBootWarning();
    }
    root_->startScreenshotMigration();
}

// A journal file passed over at start (the mirror was newer) is read whole in the background;
// if it proves unreadable, the trader hears of it as soon as that is known.
void Application::showLateBootWarning()
{
    warningTimer_ = scheduler_->schedule(std::chrono::milliseconds(500), [this] {
        warningTimer_.reset();
        if (!store_->startChecksDone()) {
            showLateBootWarning();
            return;
        }
        if (const std::string warning = store_->status().bootWarning; !warning.empty()) {
            window_->toasts().error(QString::fromStdString(warning));
        }
    });
}

void Application::restoreWindowGeometry(LocalStore& local)
{
    auto saved = local.get(preferenceKey(Preference::WindowGeometry));
    if (!saved.ok() || !*saved || (*saved)->empty()) {
        return;
    }
    // Qt keeps the window on a screen that is still there and within its minimum size.
    window_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(**saved)));
}

void Application::saveWindowGeometry()
{
    if (local_ && window_) {
        const QByteArray geometry = window_->saveGeometry().toBase64();
        (void)local_->set(preferenceKey(Preference::WindowGeometry), std::string_view(geometry.constData(), geometry.size()));
    }
}

Application::~Application()
{
    if (warningTimer_) {
        scheduler_->cancel(*warningTimer_);
    }
    if (window_ && window_->isVisible()) {
        saveWindowGeometry();
    }
    // The window (and the frame drawing the root) first, then the root, then the stores.
    window_.reset();
    root_.reset();
}

} // namespace qm
