/*
 * Restarts the program once with malloc settings in GLIBC_TUNABLES, which glibc reads only while a
 * process starts. On platforms other than Linux with glibc it does nothing.
 */
#include "store/process_start.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/auxv.h>
#include <unistd.h>

namespace qm {

// Call it first thing in main: a successful restart never returns and runs the program again from
// the top, so earlier work would be lost or done twice.
void tuneMemoryAllocator(char** argv, AllocatorTuning tuning)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (std::getenv("LD_PRELOAD") != nullptr) {
        return;
    }
    std::error_code ec;
    const char* launched = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (launched == nullptr) {
        return;
    }
    // A relative launch path is resolved against the current folder, so that must not have changed
    // yet. If the path and the running image differ, for instance because the file was replaced,
    // no restart happens.
    const std::filesystem::path program = std::filesystem::canonical(launched, ec);
    if (ec || program != std::filesystem::read_symlink("/proc/self/exe", ec) || ec) {
        return;
    }
    // The restart marker: present once the program has started with its settings (or the user
    // chose this one), so that a second start never loops.
    constexpr std::string_view kHugePages = "glibc.malloc.hugetlb";
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string current = given != nullptr ? given : "";
    if (current.find(kHugePages) != std::string::npos) {
        return;
    }
    std::vector<std::pair<std::string_view, std::string_view>> wanted{
        {kHugePages, "1"},
        {"glibc.malloc.top_pad", "67108864"},
        {"glibc.malloc.trim_threshold", "268435456"},
    };
    if (tuning.noFastBins) {
        wanted.emplace_back("glibc.malloc.mxfast", "0");
    }
    std::string settings = current;
    for (const auto& [name, value] : wanted) {
        if (current.find(name) != std::string::npos) {
            continue; // the user's own value
        }
        if (!settings.empty()) {
            settings += ':';
        }
        settings.append(name).append("=").append(value);
    }
    if (setenv("GLIBC_TUNABLES", settings.c_str(), 1) != 0) {
        return;
    }
    execv(program.c_str(), argv);
    // Reached only when execv failed; the old value is put back so that child processes don't
    // inherit the settings.
    if (given != nullptr) {
        setenv("GLIBC_TUNABLES", current.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
#else
    (void)argv;
    (void)tuning;
#endif
}

} // namespace qm
