#pragma once
// The services every part of the interface shares: the stores, the clock and timers, the dialogs
// and toasts, the interface preferences and the desktop's own services. Owned by the program's
// start (or a test) and handed down by reference.

#include "store/journal_store.h"
#include "store/local_store.h"
#include "store/store_keys.h"
#include "store/timing.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm {

class DesktopServices;
class ScreenshotStore;
namespace ui {
class Dialogs;
class Toasts;
} // namespace ui

// The interface preferences kept in the local key-value store, named by their entry in the one
// table of preferences (store/store_keys.h).
class UiPreferences
{
public:
    explicit UiPreferences(LocalStore& local) : local_(local) {}
    // Nothing when the key is missing or cannot be read.
    std::optional<std::string> stored(Preference preference) const;
    // The stored value, else the preference's default.
    std::string value(Preference preference) const;
    // False when the value could not be written.
    bool set(Preference preference, std::string_view value);

private:
    LocalStore& local_;
};

struct AppServices {
    JournalStore& store;
    UiPreferences& preferences;
    const Clock& clock;
    Scheduler& scheduler;
    ui::Dialogs& dialogs;
    ui::Toasts& toasts;
    DesktopServices& desktop;
    ScreenshotStore* screenshots = nullptr; // null runs without the image migration
};

// What a screen or overlay is given beside its props and actions: the clock and timers, dialogs
// and toasts, its preferences, the desktop's services and the trade images. Never the journal
// store: the journal changes only through the root's operations.
struct ScreenServices {
    ScreenServices(const AppServices& app) // NOLINT(google-explicit-constructor): handed down as is
        : preferences(app.preferences), clock(app.clock), scheduler(app.scheduler), dialogs(app.dialogs),
          toasts(app.toasts), desktop(app.desktop), screenshots(app.screenshots)
    {
    }

    UiPreferences& preferences;
    const Clock& clock;
    Scheduler& scheduler;
    ui::Dialogs& dialogs;
    ui::Toasts& toasts;
    DesktopServices& desktop;
    ScreenshotStore* screenshots;
};

} // namespace qm
