#include "store/process_start.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/auxv.h>
#include <unistd.h>

namespace qm {

void preferHugePages(char** argv)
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
    const std::filesystem::path program = std::filesystem::canonical(launched, ec);
    if (ec || program != std::filesystem::read_symlink("/proc/self/exe", ec) || ec) {
        return;
    }
    constexpr std::string_view kSetting = "glibc.malloc.hugetlb";
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string current = given != nullptr ? given : "";
    if (current.find(kSetting) != std::string::npos) {
        return;
    }
    const std::string wanted = (current.empty() ? "" : current + ":") + std::string(kSetting) + "=1";
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) {
        return;
    }
    execv(program.c_str(), argv);
    if (given != nullptr) {
        setenv("GLIBC_TUNABLES", current.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
#else
    (void)argv;
#endif
}

} // namespace qm
