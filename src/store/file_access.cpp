/*
 * Performs file operations inside one data folder: a relative path goes through resolve, which
 * checks it and yields an absolute path, and POSIX calls then act on that path. Whole reads and
 * plain writes share readAll and writeAll, while replacements are handed to writeAtomically. Since
 * resolve has already swapped links for their targets, files can be opened with O_NOFOLLOW without
 * rejecting links that stay inside the folder. openFolder and imageLocation take absolute paths
 * instead and do their own checks. Error numbers are turned into a Failure that names the path as
 * the caller gave it.
 */
#include "store/file_access.h"

#include "store/atomic_write.h"
#include "store/data_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <dirent.h>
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

// Takes the error number by value, so errno is read before anything here can change it. For
// example, "read", "journal.json" and ENOENT give "Could not read journal.json: " followed by the
// system's message; an empty path is the data folder itself and is named as such.
Failure failed(std::string_view action, std::string_view path, int code)
{
    std::string text = "Could not ";
    text += action;
    text += ' ';
    text += path.empty() ? std::string_view("the data folder") : path;
    text += ": ";
    text += systemError(code);
    return Failure{std::move(text)};
}

Failure refused(std::string_view path)
{
    return Failure{"Refused a path outside the data folder: " + std::string(path)};
}

// Compares whole path components, not characters: "/data/qm-old/x" is not within "/data/qm",
// because "qm-old" differs from "qm", though the text begins alike. A path counts as within
// itself. Both paths must already be canonical, since "..", links and trailing slashes are not
// interpreted here.
bool isWithin(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) {
            return false;
        }
    }
    return true;
}

// Sole owner of a file descriptor, closed on every way out of a scope. A moved-from object holds
// -1, which the destructor skips, so the same number is not closed twice.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closing reports the last deferred write error on some file systems, so it is checked.
    int close()
    {
        const int rc = ::close(fd_);
        // Forgotten even when closing failed: the number may already belong to another file, and
        // the destructor must not close it again.
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Flushes a folder so that a rename or a new entry in it survives a power loss.
int syncFolder(const fs::path& folder)
{
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        return errno;
    }
    if (::fsync(dir.get()) != 0) {
        return errno;
    }
    return 0;
}

// 0 when all of it was written, else the error number.
int writeBytes(int fd, const char* data, std::size_t size)
{
    // A write may take only part of the data: of 10 bytes with 6 written, the next round sends the
    // remaining 4 from where the first stopped. An interrupted call is repeated with nothing
    // advanced, and a size of 0 succeeds without a call.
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

// Overwrites the target in place and flushes it. O_TRUNC empties an existing file before the first
// piece is made, so a failure midway leaves partial content; replaceFileWith is the route when the
// old file must survive.
Expected<void> writeAll(const fs::path& target, std::string_view relative, const TextPieces& pieces)
{
    Descriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.get() < 0) {
        return failed("write", relative, errno);
    }
    int code = 0;
    // The sink returns false once a write fails, which tells the producer to stop; the error
    // number is kept in code because the sink can only pass back a bool.
    const bool whole = pieces([&](std::string_view piece) {
        code = writeBytes(file.get(), piece.data(), piece.size());
        return code == 0;
    });
    // The producer gave up although no write failed. There is no errno for that, so ECANCELED
    // keeps an incomplete text from being reported as a success.
    if (code == 0 && !whole) {
        code = ECANCELED;
    }
    if (code != 0) {
        return failed("write", relative, code);
    }
    // The order matters: fsync needs the descriptor still open, and the explicit close lets its
    // error be returned, which the destructor could not do.
    if (::fsync(file.get()) != 0 || file.close() != 0) {
        return failed("write", relative, errno);
    }
    return {};
}

Expected<void> writeAll(const fs::path& target, std::string_view relative, const char* data, std::size_t size)
{
    // The whole buffer goes out as one piece. Capturing the pointer is enough because the pieces
    // are consumed before this call returns.
    return writeAll(target, relative, [data, size](const PieceSink& put) { return put({data, size}); });
}

struct OpenedFile {
    Descriptor file;
    std::size_t size;
};

// A file opened to be read (never through a link), with its size; a folder is refused.
Expected<OpenedFile> openForReading(const fs::path& source, std::string_view relative)
{
    Descriptor file(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0) {
        return failed("read", relative, errno);
    }
    struct stat info {
    };
    // Asks the open descriptor rather than the path, so the size and type belong to the file that
    // will be read even if the name is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0) {
        return failed("read", relative, errno);
    }
    // Opening a folder with O_RDONLY succeeds, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        return failed("read", relative, EISDIR);
    }
    return OpenedFile{std::move(file), static_cast<std::size_t>(info.st_size)};
}

// Reads until the end of the file, using the size from fstat only as a first guess. A file of 100
// bytes fills the buffer, which then grows to 65636 so that one more read can return 0 and confirm
// the end; the last resize cuts it back to 100. A file that shrank simply ends sooner. Cutting the
// size does not give up capacity, so the spare room remains.
template <class Buffer> Expected<Buffer> readAll(const fs::path& source, std::string_view relative)
{
    auto opened = openForReading(source, relative);
    if (!opened) {
        return Failure{opened.error()};
    }
    const Descriptor& file = opened->file;
    Buffer out;
    // Room past the end lets a JSON reader parse the text in place instead of copying it.
    out.reserve(opened->size + 64);
    out.resize(opened->size);
    std::size_t filled = 0;
    for (;;) {
        if (filled == out.size()) {
            // The file may have grown since fstat; keep reading until the end.
            out.resize(out.size() + 65536);
        }
        const ssize_t got = ::read(file.get(), out.data() + filled, out.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed("read", relative, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    out.resize(filled);
    return out;
}

} // namespace

LocalFileAccess::LocalFileAccess(fs::path folder, FolderOpener opener)
    : folder_(std::move(folder)), opener_(std::move(opener))
{
}

std::string LocalFileAccess::folderPath() const
{
    return folder_.string();
}

// Checks the text of the path first, then the links on the disk. The result names no link that
// existed during the walk, and it need not exist itself, so callers can create what it names.
Expected<fs::path> LocalFileAccess::resolve(std::string_view relative) const
{
    // The length 3 is given because the set contains a NUL, at which a plain C string would end.
    if (relative.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos ||
        (!relative.empty() && relative.front() == '/')) {
        return refused(relative);
    }
    std::vector<std::string_view> parts;
    // Splits at slashes and drops empty and "." parts: "a//./b/" gives "a" and "b". The <= lets
    // the round after a trailing slash run with an empty part, and an empty path yields no parts,
    // so the result is the root.
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const auto part = relative.substr(start, end - start);
        if (part == "..") {
            return refused(relative);
        }
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }

    std::error_code ec;
    // The root is made canonical because link targets are compared with it in canonical form; the
    // weak variant also accepts a folder that has not been created yet.
    const fs::path root = fs::weakly_canonical(folder_, ec);
    if (ec) {
        return Failure{"Could not locate the data folder: " + ec.message()};
    }
    // Walk the existing part of the path: a symbolic link is followed only when everything it
    // leads to stays inside the folder. Below the first missing part there is nothing to follow.
    fs::path current = root;
    bool missing = false;
    for (const auto part : parts) {
        current /= fs::path(part);
        if (missing) {
            continue;
        }
        struct stat info {
        };
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                return failed("reach", relative, errno);
            }
            // ENOTDIR counts as missing too: a part below a plain file cannot exist, and the
            // operation that uses the path reports the error.
            missing = true;
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            // canonical follows the whole chain of links and fails on a dangling one, which is
            // therefore refused.
            fs::path target = fs::canonical(current, ec);
            if (ec || !isWithin(target, root)) {
                return refused(relative);
            }
            // The walk goes on from the real location, so later parts are looked up, and their
            // links checked, beneath the target.
            current = std::move(target);
        }
    }
    return current;
}

Expected<bool> LocalFileAccess::exists(std::string_view path)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    struct stat info {
    };
    if (::stat(target->c_str(), &info) == 0) {
        return true;
    }
    // Only these two errors prove absence; others, such as a denied permission, are reported as
    // failures so that a caller does not take an unreachable file for a missing one.
    if (errno == ENOENT || errno == ENOTDIR) {
        return false;
    }
    return failed("check", path, errno);
}

Expected<std::string> LocalFileAccess::readTextFile(std::string_view path)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    return readAll<std::string>(*target, path);
}

Expected<void> LocalFileAccess::readTextFileInPieces(std::string_view path,
                                                     const std::function<void(std::string_view)>& piece,
                                                     std::size_t pieceSize)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    auto opened = openForReading(*target, path);
    if (!opened) {
        return Failure{opened.error()};
    }
    const Descriptor& file = opened->file;
    // At least one byte, since a read into an empty buffer returns 0 and would look like the end
    // of the file.
    std::string buffer(std::max<std::size_t>(pieceSize, 1), '\0');
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed("read", path, errno);
        }
        if (got == 0) {
            return {};
        }
        // The view points into a buffer that the next read overwrites, so the receiver must copy
        // what it wants to keep. Pieces end at byte counts, possibly inside a multi-byte
        // character, and an empty file yields none.
        piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

Expected<std::string> LocalFileAccess::readTextFileStart(std::string_view path, std::size_t maxBytes)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    Descriptor file(::open(target->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0) {
        return failed("read", path, errno);
    }
    std::string out(maxBytes, '\0');
    std::size_t filled = 0;
    // Repeats because one read may return fewer bytes than asked for. It stops at maxBytes or at
    // the end of the file, whichever comes first, and the resize below removes the unused zero
    // bytes.
    while (filled < maxBytes) {
        const ssize_t got = ::read(file.get(), out.data() + filled, maxBytes - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed("read", path, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    out.resize(filled);
    return out;
}

Expected<Bytes> LocalFileAccess::readFile(std::string_view path)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    return readAll<Bytes>(*target, path);
}

Expected<void> LocalFileAccess::writeTextFile(std::string_view path, std::string_view text)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    return writeAll(*target, path, text.data(), text.size());
}

Expected<void> LocalFileAccess::writeFile(std::string_view path, const Bytes& bytes)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    return writeAll(*target, path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Expected<void> LocalFileAccess::writeTextFileWith(std::string_view path, const TextPieces& pieces)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    return writeAll(*target, path, pieces);
}

Expected<void> LocalFileAccess::replaceFile(std::string_view path, std::string_view temp,
                                            std::string_view text)
{
    return replaceFileWith(path, temp, [text](const PieceSink& put) { return put(text); });
}

Expected<void> LocalFileAccess::replaceFileWith(std::string_view path, std::string_view temp,
                                                const TextPieces& pieces)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    // The temporary file's folder is resolved, its own name is not: a link planted under that
    // name is removed and the file created afresh in its place, never written through.
    const std::size_t slash = temp.find_last_of('/');
    // For "backups/x.tmp" the folder is "backups" and the name "x.tmp"; without a slash the folder
    // is empty, which resolve turns into the data folder.
    const std::string_view tempFolder =
        slash == std::string_view::npos ? std::string_view() : temp.substr(0, slash);
    const std::string_view tempName = slash == std::string_view::npos ? temp : temp.substr(slash + 1);
    auto folder = resolve(tempFolder);
    if (!folder) {
        return Failure{folder.error()};
    }
    // resolve saw only the folder part, so the name needs its own check: it must be a single plain
    // component, or the joined path could lead elsewhere.
    if (tempName.empty() || tempName == "." || tempName == ".." ||
        tempName.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
        return refused(temp);
    }
    // The path as the caller wrote it goes along beside the resolved target.
    auto written = writeAtomically(*target, pieces, *folder / std::string(tempName), path);
    if (!written) {
        return Failure{written.error()};
    }
    return {};
}

Expected<void> LocalFileAccess::rename(std::string_view from, std::string_view to)
{
    auto source = resolve(from);
    if (!source) {
        return Failure{source.error()};
    }
    auto target = resolve(to);
    if (!target) {
        return Failure{target.error()};
    }
    if (::rename(source->c_str(), target->c_str()) != 0) {
        return failed("move", from, errno);
    }
    // The target's folder is flushed first so that the new name is on the disk before the removal
    // of the old one is forced out. A failure from here on concerns the flush only; the move has
    // already been made.
    if (const int code = syncFolder(target->parent_path())) {
        return failed("flush the folder of", to, code);
    }
    // Within one folder a single flush covers both names.
    if (source->parent_path() != target->parent_path()) {
        if (const int code = syncFolder(source->parent_path())) {
            return failed("flush the folder of", from, code);
        }
    }
    return {};
}

Expected<void> LocalFileAccess::makeFolder(std::string_view path, bool recursive)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    std::vector<fs::path> chain{*target};
    if (recursive) {
        // Collects from the target upwards and stops below the root: "/data/qm/backups" gives
        // backups, qm, data. The parents of the data folder are included, so makeFolder("", true)
        // can create the folder from nothing.
        for (fs::path parent = target->parent_path(); parent != parent.root_path() && !parent.empty();
             parent = parent.parent_path()) {
            chain.push_back(parent);
        }
    }
    // Parents first; each either exists as a folder or is made private to the user.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0) {
            continue;
        }
        // Saved before stat can overwrite it.
        const int code = errno;
        struct stat info {
        };
        // Looks at what is there instead of relying on EEXIST, because mkdir on an existing folder
        // may fail with another error, for instance on a read-only file system.
        if (::stat(it->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            continue;
        }
        // EEXIST at this point means that something other than a folder holds the name, which
        // ENOTDIR describes better.
        return failed("create", path, code == EEXIST ? ENOTDIR : code);
    }
    return {};
}

Expected<std::vector<std::string>> LocalFileAccess::listFolder(std::string_view path)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    DIR* dir = ::opendir(target->c_str());
    if (!dir) {
        return failed("list", path, errno);
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only an errno that was zero beforehand
    // tells them apart. It is saved before closedir, which may change it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int code = errno;
    ::closedir(dir);
    if (code != 0) {
        return failed("list", path, code);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Expected<void> LocalFileAccess::remove(std::string_view path)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    // unlink does not remove folders, so naming one ends in a failure.
    if (::unlink(target->c_str()) != 0) {
        return failed("delete", path, errno);
    }
    return {};
}

Expected<std::uint64_t> LocalFileAccess::fileSize(std::string_view path)
{
    auto target = resolve(path);
    if (!target) {
        return Failure{target.error()};
    }
    struct stat info {
    };
    if (::stat(target->c_str(), &info) != 0) {
        return failed("measure", path, errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Expected<void> LocalFileAccess::openFolder(std::string_view absolutePath)
{
    std::error_code ec;
    const auto asked = fs::weakly_canonical(fs::path(absolutePath), ec);
    const auto root = fs::weakly_canonical(folder_, ec);
    // The canonical forms must be equal, so a subfolder is refused as well, while another spelling
    // of the data folder, such as one through a link, is accepted.
    if (ec || !fs::path(absolutePath).is_absolute() || asked != root) {
        return refused(absolutePath);
    }
    // Calling an empty std::function would throw, so an absent opener becomes an ordinary failure.
    if (!opener_) {
        return Failure{"Opening folders is not available in this environment."};
    }
    return opener_(root.string());
}

Expected<std::string> LocalFileAccess::imageLocation(std::string_view absolutePath)
{
    std::error_code ec;
    const fs::path asked(absolutePath);
    // The weak form is used because the screenshots folder may not exist yet, whereas the image
    // below must exist for canonical to succeed.
    const auto screenshots = fs::weakly_canonical(folder_ / "screenshots", ec);
    if (ec || !asked.is_absolute()) {
        return refused(absolutePath);
    }
    const auto target = fs::canonical(asked, ec);
    if (ec) {
        return Failure{"Could not find the image " + std::string(absolutePath) + ": " + ec.message()};
    }
    // Checked after links are resolved, so a link in screenshots that leads out is refused. The
    // folder itself is excluded separately because isWithin accepts equal paths.
    if (target == screenshots || !isWithin(target, screenshots)) {
        return refused(absolutePath);
    }
    return target.string();
}

// Fails only when the folder's path cannot be determined; it creates nothing on the disk, which is
// left to makeFolder.
Expected<std::shared_ptr<FileAccess>> obtainDataFolderAccess(FolderOpener opener)
{
    auto folder = dataFolderPath();
    if (!folder) {
        return Failure{folder.error()};
    }
    return std::shared_ptr<FileAccess>(std::make_shared<LocalFileAccess>(*folder, std::move(opener)));
}

} // namespace qm
