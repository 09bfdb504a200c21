#pragma once
// Keys of the local key-value store that travel with the journal.

#include <array>
#include <string_view>

namespace qm {

// The local mirror: the journal itself as compact JSON (kept by record, see LocalStore).
inline constexpr std::string_view kMirrorKey = "quellmark.desktop.v3";
// {"updatedAt": time of the last save}
inline constexpr std::string_view kJournalMetaKey = "quellmark_journal_meta_v1";

// Interface preferences copied into every journal envelope, in the envelope's order.
inline constexpr std::array<std::string_view, 8> kPreferenceKeys{
    "quellmark_account_setup_complete", "quellmark_onboarding_seen",     "quellmark_dashboard_layout_v1",
    "quellmark_disclaimer_ack_v1",      "quellmark_review_reminders_v1", "quellmark_checklist_dismissed_v1",
    "quellmark_logtrade_sections_v1",   "quellmark_trades_filters_v1",
};

} // namespace qm
