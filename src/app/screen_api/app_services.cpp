/*
 * Reads and writes preferences as text under the key preferenceKey() gives, with value() built on
 * stored(), so a failed read ends in the default just as a missing key does.
 */
#include "app/screen_api/app_services.h"

namespace qm {

std::optional<std::string> UiPreferences::stored(Preference preference) const
{
    auto value = local_.get(preferenceKey(preference));
    if (!value.ok()) {
        return std::nullopt;
    }
    return *value;
}

std::string UiPreferences::value(Preference preference) const
{
    return stored(preference).value_or(std::string(preferenceEntry(preference).defaultValue));
}

bool UiPreferences::set(Preference preference, std::string_view value)
{
    return local_.set(preferenceKey(preference), value).ok;
}

} // namespace qm
