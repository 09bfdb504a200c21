#pragma once
// Files the command line writes at the trader's request (a backup, a report): resolved to one
// spelling, kept away from the files the application owns, and written whole or not at all.

#include <filesystem>
#include <string>

namespace qm::cli {

// The same file, whichever way its path is written; for a path that does not exist yet, its
// folder resolved and the name appended.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

// Throws Failure for the live journal, its temporary file, the backup manifest and anything in
// the automatic backups folder.
void refuseDataFolderFiles(const std::filesystem::path& target);

// Written beside the target and renamed over it, so that a failed write leaves no half file; a
// pipe or a standard stream is written to directly, a device refused (see writeAtomically).
// False when the text went to a pipe or a standard stream rather than into a file.
bool writeFileAtomically(const std::filesystem::path& target, const std::string& text);

// `output` itself, or `defaultName` inside it when it names an existing folder; resolved and
// checked against the application's own files.
std::filesystem::path outputTarget(const std::string& output, const std::string& defaultName);

} // namespace qm::cli
