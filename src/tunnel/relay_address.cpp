/*
 * Sorts a relay address by its leading bytes and refuses the kinds that cannot name another host,
 * with the kind in the error text.
 */
#include "tunnel/relay_address.h"

#include <algorithm>

namespace ostrel {

Status<> check_relay_address(const IpAddress& relay) {
    const auto& b = relay.bytes;
    // An IPv4 address is judged by its first four bytes only.
    const bool zero = std::all_of(b.begin(), b.begin() + (relay.v6 ? 16 : 4), [](std::uint8_t x) { return x == 0; });
    const bool loopback = relay.v6 ? std::all_of(b.begin(), b.begin() + 15, [](std::uint8_t x) { return x == 0; }) &&
                                         b[15] == 1
                                   : b[0] == 127;
    // The IPv4 mask keeps the high four bits: 224 to 239 all give 0xE0, while 240 gives 0xF0 and
    // passes.
    const bool multicast = relay.v6 ? b[0] == 0xFF : (b[0] & 0xF0) == 0xE0;
    const char* kind = zero ? "an unspecified" : loopback ? "a loopback" : multicast ? "a multicast" : nullptr;
    if (kind == nullptr) return ok_status();
    return fail("the relay address " + relay.text() + " is " + kind + " address: a relay must be another host");
}

}  // namespace ostrel
