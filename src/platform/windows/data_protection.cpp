/*
 * Encrypts and decrypts bytes with the Windows data protection API, tied to the current user. Both
 * directions share one routine that differs in the system call and the error prefix.
 */
#include "platform/data_protection.h"

#include <windows.h>
// windows.h first
#include <dpapi.h>

#include "platform/os_error.h"

namespace ostrel {
namespace {

// Both calls work in the current user's scope, with no prompt and no extra entropy.
Result<std::vector<std::uint8_t>> transform(std::span<const std::uint8_t> input, bool protect) {
    // The API's blob has no const form; the input is only read, so the cast changes nothing for
    // the caller.
    DATA_BLOB in{static_cast<DWORD>(input.size()), const_cast<BYTE*>(input.data())};
    DATA_BLOB out{};
    const BOOL done = protect ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                              : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!done) return fail((protect ? "protecting data: " : "unprotecting data: ") + last_os_error_text());
    std::vector<std::uint8_t> result(out.pbData, out.pbData + out.cbData);
    // After decryption this buffer holds the plain bytes, so it is wiped before the memory goes
    // back.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

}  // namespace

Result<std::vector<std::uint8_t>> protect_for_user(std::span<const std::uint8_t> plain) {
    return transform(plain, true);
}

Result<std::vector<std::uint8_t>> unprotect_for_user(std::span<const std::uint8_t> protected_bytes) {
    return transform(protected_bytes, false);
}

}  // namespace ostrel
