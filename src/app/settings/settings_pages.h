#pragma once
// The page of each Settings tab, by its key; none for a tab whose content the frame puts in place.

#include "app/settings/settings_kit.h"

#include <string_view>

namespace qm {

SettingsPage* createSettingsPage(std::string_view key, SettingsContext& context);

} // namespace qm
