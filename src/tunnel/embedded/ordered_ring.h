#pragma once
// The bookkeeping of a ring of slots that one reader fills in order, several workers process in
// any order, and that are handed on in the reader's order again. Slots are named by sequence
// numbers (slot = sequence % capacity); the slots themselves belong to the caller.
//
// Handing on needs no thread of its own: the worker that completes the oldest slots becomes the
// one drainer and hands on every run that is complete in order, until none is; the others go
// back to work meanwhile. Every change and every wait happens under one mutex, so that no
// wake-up is lost; the slots' contents are touched outside it, by one thread at a time.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace ostrel {

class OrderedRing {
public:
    // The slots [first, first + count), in sequence.
    struct Run {
        std::uint64_t first = 0;
        std::size_t count = 0;
    };

    explicit OrderedRing(std::size_t capacity);
    std::size_t capacity() const { return done_.size(); }

    // The reader: up to `max` free slots that follow the last one published, waiting while every
    // slot is in use; none once closed.
    Run reserve(std::size_t max);
    // The reader: the first `count` slots of its last reservation are ready for the workers.
    void publish(std::size_t count);

    // A worker: the next published slot that no worker has taken, waiting while there is none;
    // none once closed.
    std::optional<std::uint64_t> take();
    // A worker: its slot is processed. When that completes a run of the oldest slots and nobody
    // drains, the caller becomes the drainer and gets the run to hand on; otherwise an empty run.
    Run complete(std::uint64_t sequence);
    // The drainer: `run` is handed on and its slots are free again. The next run that became
    // complete meanwhile, to hand on as well; an empty run ends the drainer's turn.
    Run handed_on(Run run);

    // Ends every wait and every later call; what is published and not handed on is dropped.
    void close();

private:
    // The oldest slots that are done, in sequence; the caller holds the mutex.
    Run complete_run() const;

    std::mutex mutex_;
    std::condition_variable space_;  // the reader waits here for free slots
    std::condition_variable work_;   // the workers wait here for published slots
    std::vector<std::uint8_t> done_;
    std::uint64_t published_ = 0;  // every slot before it is published
    std::uint64_t taken_ = 0;      // every slot before it was taken by a worker
    std::uint64_t released_ = 0;   // every slot before it was handed on (free again)
    bool draining_ = false;
    bool closed_ = false;
    bool reader_waits_ = false;
    std::size_t idle_workers_ = 0;
};

}  // namespace ostrel
