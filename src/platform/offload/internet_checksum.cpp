#include "platform/offload/internet_checksum.h"

#include <bit>
#include <cstring>

namespace ostrel {
namespace {

std::uint64_t fold64(std::uint64_t x) {
    while (x >> 16) x = (x & 0xffff) + (x >> 16);
    return x;
}

// The sum of 16-bit words of memory as the machine reads them. One's-complement addition does
// not care about byte order as long as all words are read alike, so the sum of machine-order
// words is the network-order sum with its two bytes swapped on a little-endian machine. Reading
// four bytes at a time into a 64-bit total cannot overflow for any packet.
std::uint64_t machine_order_sum(const std::uint8_t* p, std::size_t n) {
    std::uint64_t total = 0;
    for (; n >= 4; p += 4, n -= 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        total += word;
    }
    if (n >= 2) {
        std::uint16_t half;
        std::memcpy(&half, p, 2);
        total += half;
        p += 2;
        n -= 2;
    }
    if (n == 1) {
        // The odd byte is the high byte of a word whose low byte is zero.
        const std::uint8_t last[2] = {*p, 0};
        std::uint16_t half;
        std::memcpy(&half, last, 2);
        total += half;
    }
    return fold64(total);
}

std::uint16_t to_network_order(std::uint16_t machine) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::uint16_t>(machine << 8 | machine >> 8);
    } else {
        return machine;
    }
}

}  // namespace

InternetChecksum& InternetChecksum::add(std::span<const std::uint8_t> bytes) {
    total_ += to_network_order(static_cast<std::uint16_t>(machine_order_sum(bytes.data(), bytes.size())));
    return *this;
}

InternetChecksum& InternetChecksum::add_word(std::uint16_t word) {
    total_ += word;
    return *this;
}

std::uint16_t InternetChecksum::sum() const { return static_cast<std::uint16_t>(fold64(total_)); }

}  // namespace ostrel
