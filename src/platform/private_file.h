#pragma once
// The user's own files that hold secrets (the session file) or that steer what the program does
// (the service path's configuration file).
// Reading: without following a link and without blocking on a pipe or device; only a regular
// file is read. Writing: into a new file of a unique name beside the target, created exclusively
// and readable by the owner only, flushed, then renamed over the target, so that neither a link
// planted in either place nor a crash while writing can take the content elsewhere or leave a
// half-written file behind.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ostrel {

// The whole content of a regular file of at most `limit` bytes; none for anything else (missing,
// a link, a folder, a pipe, a device, too long, unreadable).
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Creates or replaces the file with the content (Linux: mode 0600). Fails with the system's
// error text; the target is then left as it was.
Status<> replace_private_file(const std::filesystem::path& path, std::string_view content);

// Creates the folder and its missing parents; the folders this call creates, and the folder
// itself, are the owner's only (Linux: mode 0700). Fails with the system's error text.
Status<> create_private_dir(const std::filesystem::path& dir);

}  // namespace ostrel
