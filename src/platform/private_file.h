#pragma once
// The user's own files that hold secrets (the session file, the data-protection key) or that
// steer what the program does (the service path's configuration file, the route records).
// Reading: without following a link and without blocking on a pipe or device; only a regular
// file of this process's user (Linux), in a folder of that user's that is closed to others, is
// read. Writing: into a new file of a unique name beside the target, created exclusively and
// readable by the owner only, flushed, then renamed over the target, so that neither a link
// planted in either place nor a crash while writing can take the content elsewhere or leave a
// half-written file behind.

#include <cstddef>
#include <filesystem>
#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace ostrel {

// The whole content of a regular file of at most `limit` bytes; none for anything else (missing,
// a link, a folder, a pipe, a device, too long, unreadable, another user's file, a folder that
// others may enter or that is a link).
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

// Creates or replaces the file with the content (Linux: mode 0600). Fails with the system's
// error text; the target is then left as it was.
Status<> replace_private_file(const std::filesystem::path& path, std::string_view content);

// Removes what `replace_private_file` left beside `path` when its process was killed while
// writing: the temporary files of that name. Only to be called while no other copy of the
// program can be writing there.
void remove_stale_temp_files(const std::filesystem::path& path);

// Creates the folders `parts` one inside the other under `base` (made first when missing, with
// its missing parents, the way the user's path leads) and returns
// the innermost. Each part is entered without following a link: a link, a junction or anything
// but a folder in a part's place fails the call. The folders this call creates are the owner's
// only (Linux: mode 0700); an existing one of this process's user is narrowed to that, another
// user's is left as it is. Fails with the system's error text.
Result<std::filesystem::path> create_private_dir(const std::filesystem::path& base,
                                                 std::span<const std::string_view> parts);

// `base` with `parts` appended.
inline std::filesystem::path path_under(std::filesystem::path base, std::span<const std::string_view> parts) {
    for (const auto part : parts) base /= part;
    return base;
}

}  // namespace ostrel
