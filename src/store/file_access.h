#pragma once
// File operations on the data folder, and nothing outside it.
//
// Paths are relative to the data folder and written with forward slashes; the empty path is the
// folder itself. A path that is absolute, holds a ".." part, a backslash, a colon or a NUL, or
// that reaches outside the folder through a symbolic link is refused like a failed operation,
// before anything on the disk is touched.

#include "store/atomic_write.h"
#include "store/expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

using Bytes = std::vector<std::uint8_t>;

class FileAccess
{
public:
    virtual ~FileAccess() = default;

    // Absolute path of the data folder.
    virtual std::string folderPath() const = 0;

    virtual Expected<bool> exists(std::string_view path) = 0;
    virtual Expected<std::string> readTextFile(std::string_view path) = 0;
    // At most the first `maxBytes` bytes of the file (all of it when shorter).
    virtual Expected<std::string> readTextFileStart(std::string_view path, std::size_t maxBytes)
    {
        auto text = readTextFile(path);
        if (text && text->size() > maxBytes) {
            (*text).resize(maxBytes);
        }
        return text;
    }
    // The file handed to `piece` a piece at a time, in order, none longer than `pieceSize`, so that
    // a long file is read without being held whole (the plain form reads it whole first).
    virtual Expected<void> readTextFileInPieces(std::string_view path,
                                                const std::function<void(std::string_view)>& piece,
                                                std::size_t pieceSize = std::size_t{1} << 20)
    {
        auto text = readTextFile(path);
        if (!text) {
            return Failure{text.error()};
        }
        for (std::size_t at = 0; at < text->size(); at += pieceSize) {
            piece(std::string_view(*text).substr(at, pieceSize));
        }
        return {};
    }
    virtual Expected<Bytes> readFile(std::string_view path) = 0;
    // Creates or replaces the file. The content is on the disk (flushed) when this returns.
    virtual Expected<void> writeTextFile(std::string_view path, std::string_view text) = 0;
    virtual Expected<void> writeFile(std::string_view path, const Bytes& bytes) = 0;
    // Replaces the file whole or not at all, through the temporary file `temp` beside it (see
    // writeAtomically). The plain form writes `temp` and moves it over the file.
    virtual Expected<void> replaceFile(std::string_view path, std::string_view temp, std::string_view text)
    {
        auto written = writeTextFile(temp, text);
        if (written) {
            written = rename(temp, path);
        }
        if (!written) {
            (void)remove(temp);
        }
        return written;
    }
    // The same two with the text made piece by piece while it is written (a journal file, whose
    // whole text would double the memory a long journal takes). The plain forms gather the pieces.
    virtual Expected<void> writeTextFileWith(std::string_view path, const TextPieces& pieces)
    {
        return writeTextFile(path, gathered(pieces));
    }
    virtual Expected<void> replaceFileWith(std::string_view path, std::string_view temp, const TextPieces& pieces)
    {
        return replaceFile(path, temp, gathered(pieces));
    }
    // Moves the file, replacing an existing target; the move itself is flushed to the disk.
    virtual Expected<void> rename(std::string_view from, std::string_view to) = 0;
    // Creates the folder (and, when recursive, any missing parents); an existing folder is fine.
    virtual Expected<void> makeFolder(std::string_view path, bool recursive) = 0;
    // The names of the folder's entries, sorted.
    virtual Expected<std::vector<std::string>> listFolder(std::string_view path) = 0;
    // Deletes the file (not a folder).
    virtual Expected<void> remove(std::string_view path) = 0;
    virtual Expected<std::uint64_t> fileSize(std::string_view path) = 0;

    // Shows the data folder (and only it) in the system file manager.
    virtual Expected<void> openFolder(std::string_view absolutePath) = 0;
    // A location the window can show as an image: only for files beneath `screenshots`.
    virtual Expected<std::string> imageLocation(std::string_view absolutePath) = 0;

protected:
    static std::string gathered(const TextPieces& pieces)
    {
        std::string text;
        pieces([&text](std::string_view piece) {
            text += piece;
            return true;
        });
        return text;
    }
};

// Shows a folder in the system file manager; the desktop layer provides it.
using FolderOpener = std::function<Expected<void>(const std::string& absolutePath)>;

// The access object of the running program, on the real disk.
class LocalFileAccess final : public FileAccess
{
public:
    explicit LocalFileAccess(std::filesystem::path folder, FolderOpener opener = {});

    std::string folderPath() const override;
    Expected<bool> exists(std::string_view path) override;
    Expected<std::string> readTextFile(std::string_view path) override;
    Expected<std::string> readTextFileStart(std::string_view path, std::size_t maxBytes) override;
    Expected<void> readTextFileInPieces(std::string_view path, const std::function<void(std::string_view)>& piece,
                                        std::size_t pieceSize) override;
    Expected<Bytes> readFile(std::string_view path) override;
    Expected<void> writeTextFile(std::string_view path, std::string_view text) override;
    Expected<void> writeFile(std::string_view path, const Bytes& bytes) override;
    Expected<void> replaceFile(std::string_view path, std::string_view temp, std::string_view text) override;
    Expected<void> writeTextFileWith(std::string_view path, const TextPieces& pieces) override;
    Expected<void> replaceFileWith(std::string_view path, std::string_view temp, const TextPieces& pieces) override;
    Expected<void> rename(std::string_view from, std::string_view to) override;
    Expected<void> makeFolder(std::string_view path, bool recursive) override;
    Expected<std::vector<std::string>> listFolder(std::string_view path) override;
    Expected<void> remove(std::string_view path) override;
    Expected<std::uint64_t> fileSize(std::string_view path) override;
    Expected<void> openFolder(std::string_view absolutePath) override;
    Expected<std::string> imageLocation(std::string_view absolutePath) override;

    // The absolute path a relative path stands for, or the reason it is refused.
    Expected<std::filesystem::path> resolve(std::string_view path) const;

private:
    std::filesystem::path folder_;
    FolderOpener opener_;
};

// The access object for "Quellmark" under the per-user roaming data directory; fails when that
// directory cannot be determined.
Expected<std::shared_ptr<FileAccess>> obtainDataFolderAccess(FolderOpener opener = {});

} // namespace qm
