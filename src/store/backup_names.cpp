/*
 * Makes the stamped names of backup files and reads the time back out of them. Both directions go
 * through the computer's local time zone in whole seconds, so a name read under another time zone
 * setting gives a different instant.
 */
#include "store/backup_names.h"

#include <cstdio>
#include <ctime>

namespace qm {

std::string localFileStamp(Instant t)
{
    // Fractions are dropped downwards, so 14:15:30.900 is stamped 141530.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
    const std::time_t time = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d-%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string stampedFileName(std::string_view prefix, std::string_view stamp, std::optional<int> suffix)
{
    std::string name(prefix);
    name += stamp;
    if (suffix) {
        name += '-';
        name += std::to_string(*suffix);
    }
    name += ".json";
    return name;
}

bool isBackupFileName(std::string_view name)
{
    return name.starts_with(kBackupPrefix) && name.ends_with(".json");
}

std::optional<Instant> parseBackupName(std::string_view name)
{
    // journal-backup-YYYY-MM-DD-HHMMSS.json
    constexpr std::string_view kShape = "dddd-dd-dd-dddddd";
    // The exact length, 15 + 17 + 5 = 37 characters, shuts out names with a suffix such as "-2"
    // and keeps the indexing of `stamp` below in range.
    if (!isBackupFileName(name) || name.size() != kBackupPrefix.size() + kShape.size() + 5) {
        return std::nullopt;
    }
    const auto stamp = name.substr(kBackupPrefix.size(), kShape.size());
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (kShape[i] == 'd' ? !digit : stamp[i] != '-') {
            return std::nullopt;
        }
    }
    const auto number = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            value = value * 10 + (stamp[i] - '0');
        }
        return value;
    };
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(5, 2) - 1;
    local.tm_mday = number(8, 2);
    local.tm_hour = number(11, 2);
    local.tm_min = number(13, 2);
    local.tm_sec = number(15, 2);
    // A negative value makes mktime work out whether daylight saving applied; 0 would put summer
    // times an hour off.
    local.tm_isdst = -1;
    const std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return Instant(std::chrono::seconds(time));
}

} // namespace qm
