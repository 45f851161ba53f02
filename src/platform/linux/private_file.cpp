#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os_error.h"

namespace ostrel {
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, so that a failing close can be reported.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool write_all(int fd, std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO for reading never waits for a writer; O_NOFOLLOW: a link fails.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > limit) {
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
    if (fd.get() < 0) return fail(last_os_error_text());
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

Status<> create_private_dir(const std::filesystem::path& dir) {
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
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return fail(last_os_error_text());
    if (!S_ISDIR(st.st_mode)) return fail(os_error_text(ENOTDIR));
    // A folder made by an earlier version with a wider mode is narrowed; one that is not ours is
    // left as it is (its owner decides).
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) (void)::chmod(dir.c_str(), 0700);
    return ok_status();
}

}  // namespace ostrel
