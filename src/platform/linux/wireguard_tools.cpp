#include "platform/wireguard_tools.h"

#include <sys/stat.h>

#include <system_error>

#include "common/path_text.h"
#include "platform/os_error.h"

namespace ostrel {

std::string wg_tool_program(const std::filesystem::path&) { return "wg"; }

Status<> check_wireguard_location(const std::filesystem::path& wireguard_exe) {
    namespace fs = std::filesystem;
    if (!wireguard_exe.is_absolute()) return fail("is not an absolute path");
    // The deepest part of the path that exists, links resolved, is checked up to the root: what
    // does not exist yet can only be made by whoever may change the folder above it.
    fs::path existing = wireguard_exe.lexically_normal();
    std::error_code ec;
    while (fs::symlink_status(existing, ec).type() == fs::file_type::not_found && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    const fs::path real = fs::canonical(existing, ec);
    if (ec) return fail(os_error_text(ec.value()));
    for (fs::path at = real;; at = at.parent_path()) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0) return fail(last_os_error_text());
        const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // A sticky folder (like /tmp) above the deepest part is fine: what lies in it was
        // checked to be root's, and others cannot rename or remove it.
        const bool sticky_above = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0 && at != real;
        if (st.st_uid != 0 || (others_write && !sticky_above)) {
            return fail("is not in folders that only root can change (" + path_to_utf8(at) + ")");
        }
        if (at == at.parent_path()) return ok_status();
    }
}

}  // namespace ostrel
