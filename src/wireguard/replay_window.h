#pragma once
// The sliding window of received transport counters: a ring of 64-bit words, so that a counter
// far ahead clears only the words it passes.

#include <array>
#include <cstdint>

namespace ostrel::wg {

class ReplayWindow {
public:
    static constexpr std::uint64_t WORDS = 32;
    // How far behind the greatest counter seen a counter may still arrive.
    static constexpr std::uint64_t SIZE = (WORDS - 1) * 64;

    enum class Verdict { Fresh, Duplicate, OutOfWindow };

    // Whether the counter could be accepted; nothing changes (checked before decryption).
    Verdict check(std::uint64_t counter) const;
    // Marks an authenticated counter as seen; Fresh when it had not been.
    Verdict accept(std::uint64_t counter);
    void reset();

private:
    std::uint64_t greatest_ = 0;
    std::array<std::uint64_t, WORDS> words_{};
};

}  // namespace ostrel::wg
