/*
 * Fills the span from the kernel's random source, asking again for the rest after a short or
 * interrupted call; an empty span succeeds at once.
 */
#include "platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/os_error.h"

namespace ostrel {

Status<> os_random_bytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("random bytes: " + last_os_error_text());
        }
        done += static_cast<std::size_t>(n);
    }
    return ok_status();
}

}  // namespace ostrel
