/*
 * Keeps one process-wide set-up pointer; the release store and acquire load make the installer's
 * earlier writes visible to the thread running it.
 */
#include "common/thread_start.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<void (*)()> thread_setup{nullptr};

}  // namespace

void set_thread_setup(void (*setup)()) { thread_setup.store(setup, std::memory_order_release); }

void prepare_this_thread() {
    if (auto* setup = thread_setup.load(std::memory_order_acquire)) setup();
}

}  // namespace ostrel
