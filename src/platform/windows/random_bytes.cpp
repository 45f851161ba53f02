/*
 * Fills a buffer with random bytes from the system's preferred generator, piece by piece, and
 * stops at the first failure.
 */
#include "platform/random_bytes.h"

#include <windows.h>
// windows.h first
#include <bcrypt.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace ostrel {

Status<> os_random_bytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // The length parameter is a 32-bit ULONG, so larger buffers are filled in steps of at most
        // 1 GiB.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 1u << 30));
        const NTSTATUS status =
            BCryptGenRandom(nullptr, out.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        // Negative NTSTATUS values are errors.
        if (status < 0) {
            char code[16];
            const auto end = std::to_chars(code, code + sizeof(code), static_cast<unsigned long>(status), 16).ptr;
            return fail("random bytes: the system generator failed with status 0x" + std::string(code, end));
        }
        done += chunk;
    }
    return ok_status();
}

}  // namespace ostrel
