#pragma once
// The six screens of the main area and their keys.

#include <array>
#include <optional>
#include <string_view>

namespace qm {

enum class Screen { Dashboard, Trades, Review, New, Plans, Account };

inline constexpr std::array<Screen, 6> kScreens{Screen::Dashboard, Screen::Trades, Screen::Review,
                                                Screen::New,       Screen::Plans,  Screen::Account};

// "dashboard", "trades", "review", "new", "plans", "account"
std::string_view screenKey(Screen screen);
std::optional<Screen> parseScreen(std::string_view key);
// The sidebar's label: "Dashboard", "Trades", "Review", "Log Trade", "Trading Plan", "My Account".
std::string_view screenLabel(Screen screen);

// The key that opens the Settings panel instead of a screen.
inline constexpr std::string_view kSettingsKey = "settings";

} // namespace qm
