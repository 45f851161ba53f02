#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/linux/fd.h"
#include "platform/os_error.h"

namespace ostrel {
namespace {

bool write_all(int fd, std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// mkostemp's names: the target's name, ".", then six letters or digits.
bool is_temp_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The missing folders of a path the user chose (links in it are the user's own), mode 0700.
Status<> create_missing_folders(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> missing;
    for (auto p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) break;
        if (errno != ENOENT) return fail(last_os_error_text());
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return fail(last_os_error_text());
    }
    return ok_status();
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
    // The folder itself must not be a link, and no one else may change what it holds.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Fd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid() || ::fstat(dir.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        return std::nullopt;
    }
    // O_NONBLOCK: opening a FIFO for reading never waits for a writer; O_NOFOLLOW: a link fails.
    Fd fd(::openat(dir.get(), path.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return std::nullopt;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        static_cast<std::uintmax_t>(st.st_size) > limit) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;  // it grew meanwhile
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

Status<> replace_private_file(const std::filesystem::path& path, std::string_view content) {
    // mkostemp creates exclusively (O_EXCL): a link or file planted under the name is never used.
    std::string temp = path.string() + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid()) return fail(last_os_error_text());
    bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), content) && ::fsync(fd.get()) == 0;
    std::string cause = written ? std::string() : last_os_error_text();
    if (written && !fd.close()) {
        written = false;
        cause = last_os_error_text();
    }
    if (!written) {
        ::unlink(temp.c_str());
        return fail(cause);
    }
    // rename replaces a link in the target's place with the file itself; it never writes through it.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string text = last_os_error_text();
        ::unlink(temp.c_str());
        return fail(text);
    }
    return ok_status();
}

void remove_stale_temp_files(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!is_temp_name(name, prefix)) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            ::unlink(entry.path().c_str());
        }
    }
}

Result<std::filesystem::path> create_private_dir(const std::filesystem::path& base,
                                                 std::span<const std::string_view> parts) {
    if (auto made = create_missing_folders(base); !made) return fail(std::move(made).error());
    Fd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));  // the user's own folder, links and all
    if (!dir.valid()) return fail(last_os_error_text());
    std::filesystem::path path = base;
    for (const std::string_view part : parts) {
        const std::string name(part);
        path /= name;
        const bool made = ::mkdirat(dir.get(), name.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) return fail(last_os_error_text());
        // Entered without following a link: a link planted here could send the files, and a
        // change of mode, to any folder.
        Fd next(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const std::string cause = last_os_error_text();
            struct stat st {};
            if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                return fail(path.string() + " is a link; a link is not followed here");
            }
            return fail(cause);
        }
        struct stat st {};
        if (::fstat(next.get(), &st) != 0) return fail(last_os_error_text());
        // A folder of ours made wider by an earlier version is narrowed; another user's is left
        // as it is (its owner decides).
        if (!made && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) (void)::fchmod(next.get(), 0700);
        dir.reset(next.release());
    }
    return path;
}

}  // namespace ostrel
