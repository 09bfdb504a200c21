/*
 * Passes interface preferences through to the local key-value store as text; a failed read looks
 * the same as a missing key.
 */
#include "app/app_services.h"

namespace qm {

std::optional<std::string> UiPreferences::get(std::string_view key) const
{
    auto value = local_.get(key);
    if (!value.ok()) {
        return std::nullopt;
    }
    return *value;
}

bool UiPreferences::set(std::string_view key, std::string_view value) { return local_.set(key, value).ok; }

} // namespace qm
