/*
 * Keeps three counters in the order released_ <= taken_ <= published_: publish advances the last,
 * take the middle one and handed_on the first. A done_ flag per slot lets workers finish in any
 * order, while draining_ keeps the hand-on to one thread at a time.
 */
#include "tunnel/embedded/ordered_ring.h"

#include <algorithm>

namespace ostrel {

OrderedRing::OrderedRing(std::size_t capacity) : done_(std::max<std::size_t>(capacity, 1), 0) {}

OrderedRing::Run OrderedRing::reserve(std::size_t max) {
    std::unique_lock lock(mutex_);
    while (!closed_ && published_ - released_ >= capacity()) {
        reader_waits_ = true;
        space_.wait(lock);
    }
    reader_waits_ = false;
    if (closed_) return {};
    const std::size_t free = capacity() - static_cast<std::size_t>(published_ - released_);
    return {published_, std::min(max, free)};
}

void OrderedRing::publish(std::size_t count) {
    if (count == 0) return;
    std::lock_guard lock(mutex_);
    published_ += count;
    // One wake-up per slot at most: a worker woken for nothing would only go back to sleep.
    for (std::size_t i = 0; i < std::min(count, idle_workers_); ++i) work_.notify_one();
}

std::optional<std::uint64_t> OrderedRing::take() {
    std::unique_lock lock(mutex_);
    while (!closed_ && taken_ == published_) {
        ++idle_workers_;
        work_.wait(lock);
        --idle_workers_;
    }
    if (closed_) return std::nullopt;
    return taken_++;
}

OrderedRing::Run OrderedRing::complete(std::uint64_t sequence) {
    std::lock_guard lock(mutex_);
    // Marked even while another worker drains: that worker's next handed_on call finds the flag,
    // so this one can leave.
    done_[sequence % capacity()] = 1;
    if (draining_ || closed_) return {};
    const Run run = complete_run();
    draining_ = run.count > 0;
    return run;
}

OrderedRing::Run OrderedRing::handed_on(Run run) {
    std::lock_guard lock(mutex_);
    // Cleared as the slots are freed, or their next use would count as done as soon as it is
    // taken.
    for (std::size_t i = 0; i < run.count; ++i) done_[(run.first + i) % capacity()] = 0;
    released_ += run.count;
    if (reader_waits_) space_.notify_one();
    const Run next = closed_ ? Run{} : complete_run();
    draining_ = next.count > 0;
    return next;
}

void OrderedRing::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    space_.notify_all();
    work_.notify_all();
}

// With released_ 4, taken_ 8 and slots 4, 5 and 7 done, the run is {4, 2}: 7 waits for 6. The
// bound taken_ ends the loop when every slot is done.
OrderedRing::Run OrderedRing::complete_run() const {
    std::uint64_t end = released_;
    while (end < taken_ && done_[end % capacity()]) ++end;
    return {released_, static_cast<std::size_t>(end - released_)};
}

}  // namespace ostrel
