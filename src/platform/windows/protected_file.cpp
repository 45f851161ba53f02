/*
 * Creates folders and writes files that only Administrators and LocalSystem may access. Both
 * operations build the same security descriptor from one access string, pass it along at creation,
 * and then set its access list again on the result, because creation leaves the list of an
 * existing object alone. Links are refused before the access list is touched. For a file, the
 * access list is in place before the first byte of content is written.
 */
#include "platform/protected_file.h"

#include <windows.h>
// windows.h first
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>

#include "platform/os_error.h"
#include "platform/windows/handle.h"

namespace ostrel {
namespace {

// Full access for Administrators (BA) and LocalSystem (SY), inherited by what the folder holds;
// "P" keeps the access of the folders above from flowing in.
constexpr wchar_t PROTECTED_ACL[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

// Owns the descriptor parsed from PROTECTED_ACL. If parsing fails get() returns null, so callers
// check it before they use dacl().
class SecurityDescriptor {
public:
    SecurityDescriptor() {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(PROTECTED_ACL, SDDL_REVISION_1, &sd_, nullptr)) {
            sd_ = nullptr;
        }
    }
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;
    ~SecurityDescriptor() {
        if (sd_ != nullptr) LocalFree(sd_);
    }
    PSECURITY_DESCRIPTOR get() const { return sd_; }
    PACL dacl() const {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL acl = nullptr;
        GetSecurityDescriptorDacl(sd_, &present, &acl, &defaulted);
        // The list points into the descriptor and is valid only as long as this object lives.
        return acl;
    }

private:
    PSECURITY_DESCRIPTOR sd_ = nullptr;
};

// The second flag marks the list as protected, so that setting it does not merge in entries
// inherited from the parent folder.
constexpr SECURITY_INFORMATION DACL_ONLY = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;

// A path whose attributes cannot be read passes here, which lets write_protected_file create a
// file that does not exist yet.
Status<> refuse_link(DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return fail(os_error_text(ERROR_CANT_ACCESS_FILE));
    }
    return ok_status();
}

}  // namespace

Status<> create_protected_dir(const std::filesystem::path& dir) {
    const SecurityDescriptor sd;
    if (sd.get() == nullptr) return fail(last_os_error_text());
    SECURITY_ATTRIBUTES sa{sizeof(sa), sd.get(), FALSE};
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        if (partial == partial.root_name() || partial == partial.root_path()) continue;  // drive, root
        // For C:\a\b the loop skips C: and C:\, creates C:\a with default access and gives the
        // protected list to C:\a\b alone.
        const bool last = partial == dir;
        if (!CreateDirectoryW(partial.c_str(), last ? &sa : nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return fail(last_os_error_text());
        }
    }
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail(last_os_error_text());
    if (auto refused = refuse_link(attributes); !refused) return refused;
    // CreateDirectoryW also reports ERROR_ALREADY_EXISTS when a plain file has the name, so the
    // kind is checked here.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return fail(os_error_text(ERROR_DIRECTORY));
    // A folder that already existed may carry any access list: it gets ours.
    const DWORD rc = SetNamedSecurityInfoW(const_cast<wchar_t*>(dir.c_str()), SE_FILE_OBJECT, DACL_ONLY, nullptr,
                                           nullptr, sd.dacl(), nullptr);
    if (rc != ERROR_SUCCESS) return fail(os_error_text(static_cast<int>(rc)));
    return ok_status();
}

Status<> write_protected_file(const std::filesystem::path& file, std::string_view content) {
    if (auto refused = refuse_link(GetFileAttributesW(file.c_str())); !refused) return refused;
    const SecurityDescriptor sd;
    if (sd.get() == nullptr) return fail(last_os_error_text());
    SECURITY_ATTRIBUTES sa{sizeof(sa), sd.get(), FALSE};
    // FILE_FLAG_OPEN_REPARSE_POINT: a link put there meanwhile is opened itself, not followed.
    win::Handle h(CreateFileW(file.c_str(), GENERIC_WRITE | WRITE_DAC, 0, &sa, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h) return fail(last_os_error_text());
    BY_HANDLE_FILE_INFORMATION info{};
    // Attributes read through the handle describe the object that was opened, whatever the path
    // names by now.
    if (!GetFileInformationByHandle(h.get(), &info)) return fail(last_os_error_text());
    if (auto refused = refuse_link(info.dwFileAttributes); !refused) return refused;
    // The access list of the creation applies to a new file only; a replaced one gets it here.
    const DWORD rc = SetSecurityInfo(h.get(), SE_FILE_OBJECT, DACL_ONLY, nullptr, nullptr, sd.dacl(), nullptr);
    if (rc != ERROR_SUCCESS) return fail(os_error_text(static_cast<int>(rc)));
    // WriteFile takes a 32-bit count, so content goes out in pieces of at most 1 MiB: 3,000,000
    // bytes become 1,048,576 twice and then 902,848. Adding the count actually written keeps a
    // short write correct, and empty content leaves an empty file.
    for (std::size_t done = 0; done < content.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(h.get(), content.data() + done, chunk, &written, nullptr)) return fail(last_os_error_text());
        done += written;
    }
    return ok_status();
}

}  // namespace ostrel
