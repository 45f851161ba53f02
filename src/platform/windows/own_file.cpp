/*
 * Opens or creates a file for writing, proves that it is a plain file with a single name, and only
 * then empties it. The checks run on the open handle, so they concern the very file that is
 * written later.
 */
#include "platform/own_file.h"

#include <windows.h>

#include "platform/os_error.h"
#include "platform/windows/handle.h"

namespace ostrel {
namespace {

class WindowsOwnFile final : public OwnFile {
public:
    explicit WindowsOwnFile(win::Handle file) : file_(std::move(file)) {}
    Status<> write(std::string_view bytes) override {
        // One WriteFile may take fewer bytes than offered, so the loop goes on with the rest.
        while (!bytes.empty()) {
            DWORD done = 0;
            if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) {
                return fail(last_os_error_text());
            }
            bytes.remove_prefix(done);
        }
        return ok_status();
    }

private:
    win::Handle file_;
};

}  // namespace

Result<std::unique_ptr<OwnFile>> OwnFile::open_empty(const std::filesystem::path& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT: a link or junction is opened itself, not followed, and then
    // refused below. The user's temporary folder is the user's own; its access list is inherited.
    win::Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return fail(last_os_error_text());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return fail(last_os_error_text());
    const DWORD not_plain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    // A second hard link would mean that emptying this file also empties one known under another
    // name.
    if ((info.dwFileAttributes & not_plain) != 0 || info.nNumberOfLinks != 1 ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
        return fail(NOT_OWN_FILE);
    }
    // The file pointer is still at 0 after opening, so this cuts the length to zero.
    if (!SetEndOfFile(file.get())) return fail(last_os_error_text());
    return std::unique_ptr<OwnFile>(std::make_unique<WindowsOwnFile>(std::move(file)));
}

}  // namespace ostrel
