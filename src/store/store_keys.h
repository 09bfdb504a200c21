#pragma once
// Keys of the local key-value store: the store's own two, and the one table of the interface
// preferences. A preference key is spelled here and nowhere else; everything else names it by
// its `Preference`.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace qm {

// The local mirror: the journal itself as compact JSON (kept by record, see LocalStore).
inline constexpr std::string_view kMirrorKey = "quellmark.desktop.v3";
// {"updatedAt": time of the last save}
inline constexpr std::string_view kJournalMetaKey = "quellmark_journal_meta_v1";

// The interface preferences, in the order journal envelopes list them.
enum class Preference {
    AccountSetupComplete,   // "yes" once the initial account setup was completed
    OnboardingSeen,         // "yes" likewise
    DashboardLayout,        // {layout key: {"widgets": [widget id, ...]}}
    DisclaimerAcknowledged, // "yes" once the disclaimer was accepted
    ReviewReminders,        // {"weeklyEnabled", "monthlyEnabled", "streakGoalWeeks"}
    ChecklistDismissed,     // "yes" once the dashboard's getting-started checklist was dismissed
    LogTradeSections,       // "open" or "collapsed": the Log Trade screenshot section
    TradeFilters,           // {"last": filters, "saved": [{"id", "name", "filters"}, ...]}
    // Kept on this computer only (not in envelopes or backups):
    ActiveTradesColumns, // the Active Trades table's column widths and order (Qt header state, base64)
    ClosedTradesColumns, // the same for the Closed Trades table
    WindowGeometry,      // the main window's size, position and maximised state (Qt geometry)
};

struct PreferenceEntry {
    Preference preference;
    std::string_view key;
    // What a reader takes when the key is missing or cannot be read.
    std::string_view defaultValue;
    // Copied into every journal envelope and full backup, and written back from an adopted file.
    bool inBackups;
};

inline constexpr std::array<PreferenceEntry, 11> kPreferences{{
    {Preference::AccountSetupComplete, "quellmark_account_setup_complete", "", true},
    {Preference::OnboardingSeen, "quellmark_onboarding_seen", "", true},
    {Preference::DashboardLayout, "quellmark_dashboard_layout_v1", "{}", true},
    {Preference::DisclaimerAcknowledged, "quellmark_disclaimer_ack_v1", "", true},
    {Preference::ReviewReminders, "quellmark_review_reminders_v1", "{}", true},
    {Preference::ChecklistDismissed, "quellmark_checklist_dismissed_v1", "", true},
    {Preference::LogTradeSections, "quellmark_logtrade_sections_v1", "open", true},
    {Preference::TradeFilters, "quellmark_trades_filters_v1", "{}", true},
    {Preference::ActiveTradesColumns, "quellmark_active_trades_columns_v1", "", false},
    {Preference::ClosedTradesColumns, "quellmark_closed_trades_columns_v1", "", false},
    {Preference::WindowGeometry, "quellmark_window_geometry_v1", "", false},
}};

constexpr const PreferenceEntry& preferenceEntry(Preference preference)
{
    return kPreferences[static_cast<std::size_t>(preference)];
}

constexpr std::string_view preferenceKey(Preference preference)
{
    return preferenceEntry(preference).key;
}

namespace detail {
constexpr bool tableInEnumOrder()
{
    for (std::size_t i = 0; i < kPreferences.size(); ++i) {
        if (static_cast<std::size_t>(kPreferences[i].preference) != i) {
            return false;
        }
    }
    return true;
}
static_assert(tableInEnumOrder(), "kPreferences lists every Preference once, in declaration order");

template <std::size_t N> constexpr std::array<std::string_view, N> keysInBackups()
{
    std::array<std::string_view, N> keys{};
    std::size_t n = 0;
    for (const PreferenceEntry& entry : kPreferences) {
        if (entry.inBackups) {
            keys[n++] = entry.key;
        }
    }
    return keys;
}
} // namespace detail

// The keys journal envelopes carry, in the envelope's order.
inline constexpr auto kPreferenceKeys = detail::keysInBackups<static_cast<std::size_t>(std::count_if(
    kPreferences.begin(), kPreferences.end(), [](const PreferenceEntry& e) { return e.inBackups; }))>();

} // namespace qm
