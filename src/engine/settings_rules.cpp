/*
 * Keeps the typed settings, the discipline mode and the raw values kept beside them consistent
 * after an edit. The caller writes the new value first, then passes the settings through
 * afterSettingChanged; choosing a preset goes through withDisciplinePresetChosen, which writes the
 * values itself. Both take the settings by value and return the adjusted copy.
 */
#include "engine/settings_rules.h"

#include "engine/rule_checks.h"

#include <algorithm>

namespace qm {

namespace {

// Removes every entry with the key, so that settingHoldsItsType is true for it afterwards.
void dropKeptValue(Settings& settings, std::string_view key)
{
    auto& extras = settings.kept.extras;
    extras.erase(std::remove_if(extras.begin(), extras.end(), [key](const RawField& f) { return f.key == key; }),
                 extras.end());
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isDisciplineSettingKey(std::string_view key)
{
    return std::find(kDisciplineSettingKeys.begin(), kDisciplineSettingKeys.end(), key) !=
           kDisciplineSettingKeys.end();
}

Settings afterSettingChanged(Settings settings, std::string_view key)
{
    dropKeptValue(settings, key);
    // The key "riskMode" is not one of the six, so setting the mode itself does not turn it into
    // Custom.
    if (isDisciplineSettingKey(key) && settings.riskMode != RiskMode::Custom) {
        settings.riskMode = RiskMode::Custom;
        dropKeptValue(settings, "riskMode");
    }
    return settings;
}

Settings withDisciplinePresetChosen(Settings settings, RiskMode mode)
{
    settings = applyDisciplinePreset(std::move(settings), mode);
    // The preset has just overwritten all six settings and the mode, so raw values kept under
    // those keys are outdated.
    for (std::string_view key : kDisciplineSettingKeys) {
        dropKeptValue(settings, key);
    }
    dropKeptValue(settings, "riskMode");
    return settings;
}

bool settingHoldsItsType(const Settings& settings, std::string_view key)
{
    // A known key sits among the kept fields only when its stored value had the wrong type.
    return std::none_of(settings.kept.extras.begin(), settings.kept.extras.end(),
                        [key](const RawField& f) { return f.key == key; });
}

std::string_view riskModeLabel(RiskMode mode)
{
    switch (mode) {
    case RiskMode::Guided:
        return "Guided";
    case RiskMode::Lock:
        return "Lock";
    case RiskMode::Custom:
        return "Custom";
    case RiskMode::Flexible:
        break;
    }
    return "Flexible";
}

std::string dailyResetLabel(const Settings& settings)
{
    switch (settings.dailyResetSchedule) {
    case DailyResetSchedule::LocalMidnight:
        return "Midnight Local";
    case DailyResetSchedule::CustomLocal:
        // The stored time is shown as it is, without a check by isResetTime.
        return "Custom " + (settings.customDailyResetTime.empty() ? std::string("17:00") : settings.customDailyResetTime);
    case DailyResetSchedule::NewYork5pm:
        break;
    }
    return "5:00 PM New York";
}

bool isResetTime(std::string_view text)
{
    // The length test comes first and guards the indexing. "23:59" passes, while "9:30" and
    // "24:00" do not.
    if (text.size() != 5 || text[2] != ':' || !isDigit(text[0]) || !isDigit(text[1]) || !isDigit(text[3]) ||
        !isDigit(text[4])) {
        return false;
    }
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    return hours < 24 && minutes < 60;
}

} // namespace qm
