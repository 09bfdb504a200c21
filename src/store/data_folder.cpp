/*
 * Works out folder paths from environment variables and joins path texts; it neither creates a
 * folder nor checks that one exists. dataFolderPath and localStoreFolder each take a base
 * directory and append their own name, passing on the error when no base is found.
 */
#include "store/data_folder.h"

#include <cstdlib>

namespace qm {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one look the same to callers. The view points at the
// environment's own storage, so it is for use at once.
std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

Expected<fs::path> roamingDataDirectory()
{
#ifdef _WIN32
    const auto appData = environment("APPDATA");
    if (!appData.empty()) {
        return fs::path(appData);
    }
#else
    // Under the XDG base directory rules a relative value is invalid and must be ignored.
    const auto xdg = environment("XDG_DATA_HOME");
    // A value such as "data" is passed over and HOME is tried next; accepted, it would make the
    // folder depend on where the program was started.
    if (!xdg.empty() && fs::path(xdg).is_absolute()) {
        return fs::path(xdg);
    }
    const auto home = environment("HOME");
    if (!home.empty() && fs::path(home).is_absolute()) {
        return fs::path(home) / ".local" / "share";
    }
#endif
    return Failure{"The per-user application data directory could not be found."};
}

Expected<fs::path> localDataDirectory()
{
#ifdef _WIN32
    const auto localAppData = environment("LOCALAPPDATA");
    if (!localAppData.empty()) {
        return fs::path(localAppData);
    }
    return Failure{"The per-user local application data directory could not be found."};
#else
    return roamingDataDirectory();
#endif
}

Expected<fs::path> dataFolderPath()
{
    auto base = roamingDataDirectory();
    if (!base) {
        return Failure{base.error()};
    }
    return *base / kProductName;
}

Expected<fs::path> localStoreFolder()
{
    auto base = localDataDirectory();
    if (!base) {
        return Failure{base.error()};
    }
    return *base / kApplicationIdentifier;
}

std::string joinDataPath(std::string_view folder, std::string_view relative)
{
    std::string out(folder);
    if (relative.empty()) {
        return out;
    }
    // The style follows the folder's text, not the platform: C:\Q with a/b gives C:\Q\a\b, while
    // /q/ with a/b gives /q/a/b without a doubled slash.
    const bool backslashes = folder.find('\\') != std::string_view::npos;
    const char separator = backslashes ? '\\' : '/';
    if (!out.empty() && out.back() != separator) {
        out += separator;
    }
    for (const char c : relative) {
        out += (backslashes && c == '/') ? '\\' : c;
    }
    return out;
}

std::string joinPath(std::initializer_list<std::string_view> parts)
{
    fs::path joined;
    for (const auto part : parts) {
        // An absolute part replaces what was joined before it: on Linux "a" and "/b" give "/b".
        joined /= fs::path(part);
    }
    return joined.string();
}

} // namespace qm
