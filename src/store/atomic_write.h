#pragma once
// The one way this program replaces a file: journal.json in the data folder and the files the
// command line writes at the trader's request.

#include "store/expected.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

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

} // namespace qm
