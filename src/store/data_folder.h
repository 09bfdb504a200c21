#pragma once
// Where Quellmark keeps its files: the per-user folders the operating system provides.

#include "store/expected.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::string_view kProductName = "Quellmark";
inline constexpr std::string_view kApplicationIdentifier = "com.quellmark.desktop";

// The per-user roaming application data directory: %APPDATA% on Windows; elsewhere
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
Expected<std::filesystem::path> roamingDataDirectory();

// The per-user local (not roaming) application data directory: %LOCALAPPDATA% on Windows;
// elsewhere the same folder as the roaming one.
Expected<std::filesystem::path> localDataDirectory();

// The data folder: "Quellmark" under the roaming directory.
Expected<std::filesystem::path> dataFolderPath();

// The folder of the local key-value store: the application identifier under the local directory.
Expected<std::filesystem::path> localStoreFolder();

// Joins a relative path written with forward slashes to the data folder. When the folder's path
// contains a backslash, the relative path's slashes become backslashes and the join uses a
// backslash; otherwise a forward slash. The empty relative path is the folder itself.
std::string joinDataPath(std::string_view folder, std::string_view relative);

// Joins path parts with the platform's separator.
std::string joinPath(std::initializer_list<std::string_view> parts);

} // namespace qm
