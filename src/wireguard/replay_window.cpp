/*
 * Remembers received counters as bits in a ring: check only reads, accept marks and moves the
 * window.
 */
#include "wireguard/replay_window.h"

namespace ostrel::wg {
namespace {

std::uint64_t bit_of(std::uint64_t counter) { return std::uint64_t{1} << (counter & 63); }

}  // namespace

ReplayWindow::Verdict ReplayWindow::check(std::uint64_t counter) const {
    if (counter > greatest_) return Verdict::Fresh;
    // The window is one word short of the ring, so two counters inside it never share a bit.
    if (greatest_ - counter > SIZE) return Verdict::OutOfWindow;
    return (words_[(counter >> 6) % WORDS] & bit_of(counter)) ? Verdict::Duplicate : Verdict::Fresh;
}

ReplayWindow::Verdict ReplayWindow::accept(std::uint64_t counter) {
    if (counter > greatest_) {
        const std::uint64_t current = greatest_ >> 6;
        std::uint64_t ahead = (counter >> 6) - current;
        if (ahead > WORDS) ahead = WORDS;
        // Stale bits from a turn earlier would read as duplicates; moving from 100 to 200 clears
        // words 2 and 3.
        for (std::uint64_t i = 1; i <= ahead; ++i) words_[(current + i) % WORDS] = 0;
        greatest_ = counter;
    } else if (greatest_ - counter > SIZE) {
        return Verdict::OutOfWindow;
    }
    std::uint64_t& word = words_[(counter >> 6) % WORDS];
    const bool seen = word & bit_of(counter);
    word |= bit_of(counter);
    return seen ? Verdict::Duplicate : Verdict::Fresh;
}

void ReplayWindow::reset() {
    greatest_ = 0;
    words_.fill(0);
}

}  // namespace ostrel::wg
