#pragma once
// What a change on the Settings panel does to the journal's settings: the discipline mode that
// turns Custom when one of its six rules is set by hand, the presets, and the read-only texts the
// panel shows for the reset schedule and the mode.

#include "model/records.h"

#include <array>
#include <string>
#include <string_view>

namespace qm {

// The six settings a discipline mode preset writes at once.
inline constexpr std::array<std::string_view, 6> kDisciplineSettingKeys{
    "maxRiskEnforcement",        "minRREnforcement",           "dailyLossEnforcement",
    "requireNoteAfterViolation", "requireChecklistBeforeSave", "requirePlanBreakReview",
};
bool isDisciplineSettingKey(std::string_view key);

// The settings after the panel wrote `key` into them: the value stored for that key with a wrong
// type is dropped (the new one is written), and for the six discipline keys `riskMode` becomes
// CUSTOM unless it is CUSTOM already.
Settings afterSettingChanged(Settings settings, std::string_view key);

// The preset chosen on the panel (FLEXIBLE, GUIDED, LOCK) written over the settings.
Settings withDisciplinePresetChosen(Settings settings, RiskMode mode);

// False when the key's stored value had another type than the setting's (the panel then leaves
// the setting alone rather than showing a default it does not hold).
bool settingHoldsItsType(const Settings& settings, std::string_view key);

// "Flexible", "Guided", "Lock", "Custom"
std::string_view riskModeLabel(RiskMode mode);

// "5:00 PM New York", "Midnight Local", "Custom 17:00" (17:00 when no time is stored).
std::string dailyResetLabel(const Settings& settings);

// A custom reset time as the panel accepts it: HH:MM on a 24-hour clock.
bool isResetTime(std::string_view text);

// The trading time zones the panel offers, with their labels.
struct TimezoneChoice {
    std::string_view value;
    std::string_view label;
};
inline constexpr std::array<TimezoneChoice, 7> kTimezoneChoices{{
    {"AUTO", "Auto-detect"},
    {"America/New_York", "Eastern (ET)"},
    {"America/Chicago", "Central (CT)"},
    {"America/Denver", "Mountain (MT)"},
    {"America/Los_Angeles", "Pacific (PT)"},
    {"America/Anchorage", "Alaska (AKT)"},
    {"Pacific/Honolulu", "Hawaii (HST)"},
}};

} // namespace qm
