#pragma once
// Faults for the crash-path tests, kept from the optimiser's sight.

#include "common/thread_start.h"

namespace ostrel::test {

inline volatile int never_reached = -1;

// Recurses until the stack is exhausted; the volatile bound keeps the compiler from seeing an
// endless recursion.
[[gnu::noinline]] inline int recurse_without_end(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == never_reached) return 0;
    return recurse_without_end(depth + 1) + frame[0];
}

// The same on a thread started as the program starts its own.
inline void overflow_stack_on_thread() {
    start_thread([] { (void)recurse_without_end(0); }).join();
}

inline void write_through_null() { *static_cast<volatile int*>(nullptr) = 1; }

// Every operand and the quotient volatile: the compiler drops an unused division or turns 1 / x
// into a comparison otherwise.
inline void divide_by_zero() {
    volatile int one = 1;
    volatile int zero = 0;
    volatile int quotient = one / zero;
    (void)quotient;
}

}  // namespace ostrel::test
