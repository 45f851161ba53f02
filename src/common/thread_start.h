#pragma once
// Every thread of ours starts through here, so that the set-up each thread needs runs first on
// it: the crash path's own stack, without which a stack overflow on that thread ends the process
// with the tunnel up. The set-up comes from the layer that owns it, installed once.

#include <functional>
#include <thread>
#include <type_traits>
#include <utility>

namespace ostrel {

// The set-up run first on each thread of ours (null: none). Installed before the threads it must
// reach start; threads that began before keep what they had.
void set_thread_setup(void (*setup)());

// Runs the installed set-up on the calling thread. For work of ours on a thread someone else
// started (a pool's): the set-up is cheap when it ran on this thread before.
void prepare_this_thread();

// std::thread, with the set-up run on the new thread before `body`.
template <class F, class... Args>
std::thread start_thread(F&& body, Args&&... args) {
    return std::thread(
        [](std::decay_t<F> run, std::decay_t<Args>... values) {
            prepare_this_thread();
            std::invoke(std::move(run), std::move(values)...);
        },
        std::forward<F>(body), std::forward<Args>(args)...);
}

}  // namespace ostrel
