#pragma once
// The one way this program replaces a file: journal.json in the data folder and the files the
// command line writes at the trader's request.

#include "store/expected.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

// A text handed over in pieces, for files too large to be held whole a second time: `pieces(put)`
// gives each piece to `put` in order and stops, returning false, at the first one `put` refuses.
using PieceSink = std::function<bool(std::string_view piece)>;
using TextPieces = std::function<bool(const PieceSink& put)>;

enum class WriteKind {
    Replaced, // a regular file (or nothing) at the target, replaced whole
    Streamed, // a pipe or a standard stream at the target, written to directly
};

// Writes `text` to `target` whole or not at all. The text goes to a temporary file beside the
// target, created exclusively (never through a link, never over a file that is already there,
// readable by the user alone), flushed, and renamed over the target; the folder is then flushed.
// `temp` names that file (a leftover from an earlier crash is removed first); when empty, a
// name that no file has yet is made up beside the target.
//
// A target that exists and is not a regular file is never replaced: a FIFO and the program's
// own standard output or error are written to directly; a folder or any other device is refused.
// `shown` names the target in messages (the path itself when empty).
Expected<WriteKind> writeAtomically(const std::filesystem::path& target, std::string_view text,
                                    const std::filesystem::path& temp = {}, std::string_view shown = {});
// The same with the text written piece by piece as it is made. When `pieces` stops short (returns
// false) the write fails and the target is left as it was.
Expected<WriteKind> writeAtomically(const std::filesystem::path& target, const TextPieces& pieces,
                                    const std::filesystem::path& temp = {}, std::string_view shown = {});

} // namespace qm
