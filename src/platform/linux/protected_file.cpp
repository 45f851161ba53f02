/*
 * Creates directories and files with access for their owner alone, modes 0700 and 0600. Both
 * functions set the mode again after creation, because the mode given to mkdir or open has no
 * effect on something that exists already. Missing parent directories get the default permissions.
 */
#include "platform/protected_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/fd.h"
#include "platform/os_error.h"

namespace ostrel {

Status<> create_protected_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) return fail(os_error_text(ec.value()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(last_os_error_text());
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return fail(last_os_error_text());
    // An EEXIST from mkdir does not tell what is there. lstat looks at the entry itself, so even a
    // link to a directory is refused, before chmod could follow it.
    if (!S_ISDIR(st.st_mode)) return fail(os_error_text(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR));
    if (::chmod(dir.c_str(), 0700) != 0) return fail(last_os_error_text());
    return ok_status();
}

Status<> write_protected_file(const std::filesystem::path& file, std::string_view content) {
    // O_NOFOLLOW: a link in the file's place fails with ELOOP instead of being followed.
    Fd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return fail(last_os_error_text());
    Status<> result = ok_status();
    if (::fchmod(fd.get(), 0600) != 0) result = fail(last_os_error_text());
    for (std::size_t done = 0; result && done < content.size();) {
        const ssize_t n = ::write(fd.get(), content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = fail(last_os_error_text());
        else done += static_cast<std::size_t>(n);
    }
    // An error reported at close counts too, but does not replace an earlier one.
    if (!fd.close() && result) result = fail(last_os_error_text());
    return result;
}

}  // namespace ostrel
