/*
 * Puts a text in a file's place by one of two routes, chosen from what stat finds at the target.
 * Standard streams and FIFOs get the bytes directly; for a regular file or a free name, a
 * temporary file takes them and a rename swaps it in. Both routes pull the text through
 * writePieces and writeAll, which hand errno values back as plain ints, 0 meaning success, so a
 * later close or unlink cannot overwrite the first error before it is reported.
 */
#include "store/atomic_write.h"

#include <cerrno>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string systemError(int code)
{
    return std::generic_category().message(code);
}

int writeAll(int fd, std::string_view text)
{
    const char* data = text.data();
    std::size_t size = text.size();
    // write may accept fewer bytes than asked, so each round moves past what was taken; an empty
    // text makes no call at all.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int writePieces(int fd, const TextPieces& pieces)
{
    int code = 0;
    // A refused piece also makes `pieces` return false, so the write error in `code` is looked at
    // first and ECANCELED is left for a producer that stopped by itself.
    const bool whole = pieces([&](std::string_view piece) {
        code = writeAll(fd, piece);
        return code == 0;
    });
    // A text that stopped short is never put in the target's place.
    return code != 0 ? code : whole ? 0 : ECANCELED;
}

bool sameFile(const struct stat& a, int fd)
{
    struct stat b {
    };
    // Device and inode together identify a file, whatever path led to it. A closed stream fails
    // fstat and so matches nothing.
    return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string madeUpTempName(const fs::path& target)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = "." + target.filename().string() + ".tmp-";
    std::uint64_t bits = random();
    // Each round takes the low four bits, giving twelve hex digits from 48 random bits. Nothing
    // here checks that the name is free; the O_EXCL open does.
    for (int i = 0; i < 12; ++i, bits >>= 4) {
        name += kDigits[bits & 15U];
    }
    return name;
}

} // namespace

Expected<WriteKind> writeAtomically(const fs::path& target, std::string_view text, const fs::path& temp,
                                    std::string_view shown)
{
    return writeAtomically(target, [text](const PieceSink& put) { return put(text); }, temp, shown);
}

Expected<WriteKind> writeAtomically(const fs::path& target, const TextPieces& pieces, const fs::path& temp,
                                    std::string_view shown)
{
    const std::string name = shown.empty() ? target.string() : std::string(shown);
    const auto failed = [&name](int code) {
        return Failure{"Could not write " + name + ": " + systemError(code)};
    };

    struct stat info {
    };
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // The program's own standard output or error (/dev/stdout, or the file it is redirected to) is
    // written where the stream stands; never replaced, which would swap out a link or a device.
    const int stream = !exists                         ? -1
                       : sameFile(info, STDOUT_FILENO) ? STDOUT_FILENO
                       : sameFile(info, STDERR_FILENO) ? STDERR_FILENO
                                                       : -1;
    if (stream >= 0 || (exists && !S_ISREG(info.st_mode))) {
        if (stream < 0 && S_ISDIR(info.st_mode)) {
            return Failure{"Could not write " + name + ": it is a folder, not a file"};
        }
        if (stream < 0 && !S_ISFIFO(info.st_mode)) {
            return Failure{"Could not write " + name + ": it is a device, not a file"};
        }
        // The duplicate shares the stream's file offset, so the text lands after what was already
        // printed, and closing it leaves the program's own stream open.
        const int fd = stream >= 0 ? ::dup(stream) : ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return failed(errno);
        }
        const int code = writePieces(fd, pieces);
        const int closed = ::close(fd) == 0 ? 0 : errno;
        if (code != 0 || closed != 0) {
            return failed(code != 0 ? code : closed);
        }
        return WriteKind::Streamed;
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path tempPath = temp.empty() ? folder / madeUpTempName(target) : temp;
    int fd = -1;
    // O_EXCL turns a taken name into EEXIST. That leads to another made-up name or, for a name the
    // caller gave, to removing the leftover and trying the same name again; other errors end the
    // loop at once.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            break;
        }
        if (temp.empty()) {
            tempPath = folder / madeUpTempName(target);
        } else if (::unlink(tempPath.c_str()) != 0 && errno != ENOENT) {
            return failed(errno); // a leftover that cannot be cleared (the link itself, never its target)
        }
    }
    if (fd < 0) {
        const int code = errno;
        struct stat folderInfo {
        };
        if (code == ENOENT && ::stat(folder.c_str(), &folderInfo) != 0) {
            return Failure{"Could not write " + name + ": the folder " + folder.string() + " does not exist"};
        }
        return failed(code);
    }
    int code = writePieces(fd, pieces);
    // Flushed before the rename, or a power loss could leave the target's name on data that never
    // reached the disk.
    if (code == 0 && ::fsync(fd) != 0) {
        code = errno;
    }
    // Closing reports the last deferred write error on some file systems, so it is checked.
    if (::close(fd) != 0 && code == 0) {
        code = errno;
    }
    if (code == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        code = errno;
    }
    if (code != 0) {
        ::unlink(tempPath.c_str());
        return failed(code);
    }
    // The rename survives a power loss only once the folder is flushed.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The target already holds the new text here, so a failure reported from this point on does
    // not mean that the old file is still in place.
    if (dir < 0 || ::fsync(dir) != 0) {
        code = errno;
    }
    if (dir >= 0) {
        ::close(dir);
    }
    if (code != 0) {
        return Failure{"Could not flush the folder of " + name + ": " + systemError(code)};
    }
    return WriteKind::Replaced;
}

} // namespace qm
