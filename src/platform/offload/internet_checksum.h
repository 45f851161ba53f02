#pragma once
// The Internet checksum: the one's-complement sum of 16-bit words in network byte order. Kept
// as a running sum, so that a pseudo-header, a header and a payload can be added in pieces.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrel {

class InternetChecksum {
public:
    // Adds bytes as if they followed what was added before. Every piece but the last must have
    // an even length (an odd byte is padded with zero).
    InternetChecksum& add(std::span<const std::uint8_t> bytes);
    InternetChecksum& add_word(std::uint16_t word);
    // The 16-bit sum, folded, not complemented.
    std::uint16_t sum() const;
    // The value for a checksum field: the complemented sum.
    std::uint16_t finish() const { return static_cast<std::uint16_t>(~sum()); }

private:
    std::uint64_t total_ = 0;  // network-order words, unfolded
};

}  // namespace ostrel
