/*
 * Maps each screen to its key and its label, and a key back to its screen by trying screenKey on
 * the entries of kScreens, so a screen missing from that array could not be parsed.
 */
#include "app/screen_api/navigation.h"

namespace qm {

std::string_view screenKey(Screen screen)
{
    switch (screen) {
    case Screen::Trades:
        return "trades";
    case Screen::Review:
        return "review";
    case Screen::New:
        return "new";
    case Screen::Plans:
        return "plans";
    case Screen::Account:
        return "account";
    case Screen::Dashboard:
        // Shares the return after the switch, which also answers for a value outside the enum.
        break;
    }
    return "dashboard";
}

std::optional<Screen> parseScreen(std::string_view key)
{
    for (Screen screen : kScreens) {
        if (screenKey(screen) == key) {
            return screen;
        }
    }
    // The match is exact: "Trades" finds nothing, and neither does kSettingsKey.
    return std::nullopt;
}

std::string_view screenLabel(Screen screen)
{
    switch (screen) {
    case Screen::Trades:
        return "Trades";
    case Screen::Review:
        return "Review";
    case Screen::New:
        return "Log Trade";
    case Screen::Plans:
        return "Trading Plan";
    case Screen::Account:
        return "My Account";
    case Screen::Dashboard:
        break;
    }
    return "Dashboard";
}

} // namespace qm
