// Output files of the command line.

#include "cli/output_file.h"

#include "cli/session.h"
#include "store/data_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace qm::cli {

namespace fs = std::filesystem;

fs::path resolvedPath(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return path;
    }
    if (fs::exists(absolute, ec)) {
        return fs::canonical(absolute, ec);
    }
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute : folder / absolute.filename();
}

void refuseDataFolderFiles(const fs::path& target)
{
    Expected<fs::path> folder = dataFolderPath();
    if (!folder) {
        return;
    }
    const fs::path root = resolvedPath(*folder);
    for (const char* name : {"journal.json", "journal.tmp.json", "backup-manifest.json"}) {
        if (target == root / name) {
            throw Failure("refusing to write over " + target.string() +
                          ": the application owns that file; choose another output path");
        }
    }
    if (target.parent_path() == root / "backups") {
        throw Failure("refusing to write into " + target.parent_path().string() +
                      ": the application rotates the files there; choose another folder");
    }
}

void writeFileAtomically(const fs::path& target, const std::string& text)
{
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        throw Failure("cannot write " + temp.string() + ": " + std::strerror(errno));
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    const int savedErrno = errno;
    std::fclose(file);
    if (!written || !flushed) {
        std::remove(temp.c_str());
        throw Failure("cannot write " + target.string() + ": " + std::strerror(savedErrno));
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw Failure("cannot write " + target.string() + ": " + ec.message());
    }
}

fs::path outputTarget(const std::string& output, const std::string& defaultName)
{
    fs::path target = output;
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        target /= defaultName;
    }
    target = resolvedPath(target);
    refuseDataFolderFiles(target);
    return target;
}

} // namespace qm::cli
