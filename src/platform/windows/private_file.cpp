/*
 * Reads size-limited files, replaces files in one step and makes folders without following links
 * below the base. A replacement is written to a randomly named neighbour and then moved over the
 * target, so the target's name does not show half-written content. Neighbours left by an
 * interrupted run are found again by their name pattern, so the code that makes the names and the
 * code that recognises them must change together.
 */
#include "platform/private_file.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <system_error>

#include "common/path_text.h"
#include "platform/os_error.h"
#include "platform/random_bytes.h"
#include "platform/windows/handle.h"

namespace ostrel {
namespace {

// A name beside the target that no other file has: random, and created with CREATE_NEW.
std::filesystem::path temp_name(const std::filesystem::path& path) {
    std::array<std::uint8_t, 8> random{};
    (void)os_random_bytes(random);
    static const char digits[] = "0123456789abcdef";
    std::wstring suffix = L".";
    for (const auto b : random) {
        // High half first: the byte 0x3f becomes "3f". Eight bytes give sixteen digits, in the
        // lower case that is_temp_name expects.
        suffix += static_cast<wchar_t>(digits[b >> 4]);
        suffix += static_cast<wchar_t>(digits[b & 15]);
    }
    std::filesystem::path temp = path;
    temp += suffix;
    return temp;
}

bool write_all(HANDLE file, std::string_view content) {
    for (std::size_t done = 0; done < content.size();) {
        // Pieces of at most 1 MiB keep the length within a DWORD; done advances by what was really
        // written, so a short write is continued.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, content.data() + done, chunk, &written, nullptr)) return false;
        done += written;
    }
    return true;
}

// temp_name's names: the target's name, ".", then sixteen hexadecimal digits.
bool is_temp_name(const std::wstring& name, const std::wstring& prefix) {
    // The prefix already ends with the dot: for the target "a.json" it has 7 characters, so a
    // match has 23.
    if (name.size() != prefix.size() + 16 || !name.starts_with(prefix)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); });
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused below.
    win::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return std::nullopt;
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // An oversized file is turned away before any of it is read; a file of exactly the limit
    // passes.
    if (size > limit) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof(buffer), &n, nullptr)) return std::nullopt;
        if (n == 0) break;
        // Checked again on the bytes that really arrive, so the result cannot outgrow the limit
        // whatever size was reported.
        if (text.size() + n > limit) return std::nullopt;
        text.append(buffer, n);
    }
    return text;
}

Status<> replace_private_file(const std::filesystem::path& path, std::string_view content) {
    const auto temp = temp_name(path);
    // CREATE_NEW fails on a name that exists instead of overwriting it, and share mode 0 keeps
    // others out while the content is incomplete.
    win::Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return fail(last_os_error_text());
    // Flushed before the move, so that the target's name is not given to content still waiting in
    // the cache.
    const bool written = write_all(file.get(), content) && FlushFileBuffers(file.get());
    // Taken now, because closing and deleting below can replace the thread's error code.
    const std::string cause = written ? std::string() : last_os_error_text();
    // The handle shares nothing, so while it is open the file can be neither deleted nor moved by
    // name.
    file.reset();
    if (!written) {
        DeleteFileW(temp.c_str());
        return fail(cause);
    }
    // Until this succeeds the target keeps its old content. Both names lie in one folder, so no
    // copy between volumes is needed.
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string text = last_os_error_text();
        DeleteFileW(temp.c_str());
        return fail(text);
    }
    return ok_status();
}

void remove_stale_temp_files(const std::filesystem::path& path) {
    const std::wstring prefix = path.filename().wstring() + L".";
    std::error_code ec;
    // If the folder cannot be opened, the iterator starts at its end and nothing is removed.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        if (!is_temp_name(entry.path().filename().wstring(), prefix)) continue;
        const DWORD attributes = GetFileAttributesW(entry.path().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            continue;
        }
        DeleteFileW(entry.path().c_str());
    }
}

// The roaming application-data folder is the user's own already; what is made in it inherits that.
Result<std::filesystem::path> create_private_dir(const std::filesystem::path& base,
                                                 std::span<const std::string_view> parts) {
    std::error_code ec;
    std::filesystem::create_directories(base, ec);  // a path the user chose, links and all
    if (ec) return fail(os_error_text(ec.value()));
    std::filesystem::path path = base;
    // One level at a time, so that each folder is checked before anything is made inside it.
    for (const std::string_view part : parts) {
        // The parts are UTF-8; a path built from plain char would be read in the system's code
        // page.
        path /= std::filesystem::path(std::u8string(part.begin(), part.end()));
        // An existing entry is accepted for now, whatever it is; the checks below decide whether
        // it is a real folder.
        if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return fail(last_os_error_text());
        }
        // A junction or link planted here could send the files to any folder: refused. The
        // folder itself is looked at, through a handle that does not follow a link.
        constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        // FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened at all.
        win::Handle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!folder || !GetFileInformationByHandle(folder.get(), &info)) return fail(last_os_error_text());
        const DWORD by_name = GetFileAttributesW(path.c_str());
        // A link seen by either look is enough to refuse. If the look by name fails it adds no
        // bits, and the handle's attributes decide alone.
        const DWORD attributes = info.dwFileAttributes | (by_name == INVALID_FILE_ATTRIBUTES ? 0 : by_name);
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return fail(path_to_utf8(path) + " is a link; a link is not followed here");
        }
        // Reached when a plain file already has the folder's name.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return fail(os_error_text(ERROR_DIRECTORY));
    }
    return path;
}

}  // namespace ostrel
