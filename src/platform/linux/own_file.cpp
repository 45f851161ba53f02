#include "platform/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/fd.h"
#include "platform/os_error.h"

namespace ostrel {
namespace {

class LinuxOwnFile final : public OwnFile {
public:
    explicit LinuxOwnFile(Fd fd) : fd_(std::move(fd)) {}
    Status<> write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(last_os_error_text());
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return ok_status();
    }

private:
    Fd fd_;
};

}  // namespace

Result<std::unique_ptr<OwnFile>> OwnFile::open_empty(const std::filesystem::path& path) {
    // O_NOFOLLOW: a link fails with ELOOP. O_NONBLOCK: a planted FIFO cannot hold the open up.
    // No O_TRUNC: nothing is emptied before it is known to be ours.
    Fd owned(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!owned.valid()) return fail(last_os_error_text());
    const int fd = owned.get();
    auto file = std::make_unique<LinuxOwnFile>(std::move(owned));
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(last_os_error_text());
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) return fail(NOT_OWN_FILE);
    if (::ftruncate(fd, 0) != 0 || ::fchmod(fd, 0600) != 0) return fail(last_os_error_text());
    return std::unique_ptr<OwnFile>(std::move(file));
}

}  // namespace ostrel
