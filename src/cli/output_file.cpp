// Output files of the command line.

#include "cli/output_file.h"

#include "cli/session.h"
#include "store/atomic_write.h"
#include "store/data_folder.h"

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
        // A pipe or a standard stream (/dev/stdout) is named as given: its link may lead to no path.
        if (!fs::is_regular_file(absolute, ec) && !fs::is_directory(absolute, ec)) {
            return absolute;
        }
        // Follows symbolic links, so a link that leads to the live journal compares equal to the
        // journal's own path.
        fs::path canonical = fs::canonical(absolute, ec);
        return ec ? absolute : canonical;
    }
    // The name does not exist yet, so only its folder can be resolved: with reports linking to
    // /srv/r, reports/new.html becomes /srv/r/new.html.
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute : folder / absolute.filename();
}

// Compares spellings, not files, so the target must already have gone through resolvedPath, as the
// folder does here.
void refuseDataFolderFiles(const fs::path& target)
{
    Expected<fs::path> folder = dataFolderPath();
    if (!folder) {
        // With no data folder known there is nothing to protect, and the write may go on.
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

bool writeFileAtomically(const fs::path& target, const std::string& text)
{
    Expected<WriteKind> written = writeAtomically(target, text);
    if (!written) {
        throw Failure(written.error());
    }
    return *written == WriteKind::Replaced;
}

fs::path outputTarget(const std::string& output, const std::string& defaultName)
{
    fs::path target = output;
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        // Appended before the check below, so the refusal judges the final file name: the folder
        // /tmp with report.html gives /tmp/report.html. A path that is no existing folder is taken
        // as the file itself.
        target /= defaultName;
    }
    target = resolvedPath(target);
    refuseDataFolderFiles(target);
    return target;
}

} // namespace qm::cli
