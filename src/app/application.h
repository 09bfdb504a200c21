#pragma once
// The program's start, in order: the local store opens and the window opens where the trader left
// it (size, position, maximised); the journal store is set up and decides where the journal comes
// from; only then is the root created with
// the start-up journal (saved once, with the "-premigration" safety backup when normalisation
// kept an old layout aside) and drawn; the boot warning, if any, is shown as an error toast; and
// the move of inline screenshots into files starts.
//
// Tests build the same thing with their own clock, timers and desktop services.

#include "store/journal_store.h"
#include "store/local_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class AppRoot;
class DesktopServices;
class MainWindow;
class QtScheduler;
class Scheduler;
class ScreenshotStore;
class UiPreferences;

struct ApplicationOptions {
    LocalStoreOptions local;
    const Clock* clock = nullptr;       // the system clock when null
    Scheduler* scheduler = nullptr;     // timers on the event loop when null
    DesktopServices* desktop = nullptr; // the desktop's own services when null
    // Where the journal's data folder comes from; the per-user roaming folder when empty.
    FileAccessSource fileAccess;
    bool showWindow = true;
    // Told the name of each start-up step as it is reached ("store", "journal", "root", "frame"),
    // for measuring the start.
    std::function<void(const char* step)> onStep;
};

class Application
{
public:
    explicit Application(ApplicationOptions options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // False when the local key-value store could not be opened (the window then only says so).
    bool started() const { return root_ != nullptr; }

    MainWindow& window() { return *window_; }
    AppRoot& root() { return *root_; }
    JournalStore& store() { return *store_; }
    LocalStore& local() { return *local_; }
    DesktopServices& desktop() { return *desktop_; }

private:
    std::unique_ptr<SystemClock> ownClock_;
    std::unique_ptr<QtScheduler> ownScheduler_;
    std::unique_ptr<DesktopServices> ownDesktop_;
    const Clock* clock_;
    Scheduler* scheduler_;
    DesktopServices* desktop_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<LocalStore> local_;
    std::unique_ptr<UiPreferences> preferences_;
    std::unique_ptr<JournalStore> store_;
    std::unique_ptr<ScreenshotStore> screenshots_;
    std::unique_ptr<AppRoot> root_;
    std::optional<Scheduler::TimerId> warningTimer_;

    void showLateBootWarning();
    void restoreWindowGeometry(LocalStore& local);
    void saveWindowGeometry();
};

} // namespace qm
