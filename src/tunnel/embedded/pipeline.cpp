#include "tunnel/embedded/pipeline.h"

#include <algorithm>

#include "common/thread_start.h"

namespace ostrel {
namespace {

// Slots a worker takes at once: fewer hand-offs than one at a time, and still a share of a
// burst for each worker.
constexpr std::size_t CHUNK = 8;

}  // namespace

PacketPipeline::PacketPipeline(std::size_t capacity, unsigned workers, HandOn hand_on)
    : slots_(std::max<std::size_t>(capacity, 1)),
      ring_(slots_.size(), CHUNK),
      hand_on_(std::move(hand_on)),
      reserved_(slots_.size()),
      draining_(slots_.size()) {
    for (unsigned i = 0; i < workers; ++i) workers_.push_back(start_thread([this] { work(); }));
}

PacketPipeline::~PacketPipeline() {
    ring_.close();
    for (auto& worker : workers_) worker.join();
}

PacketPipeline::Slots PacketPipeline::reserve(std::size_t max) { return gather(ring_.reserve(max), reserved_); }

void PacketPipeline::publish(std::size_t count) {
    ring_.publish(count);
    // Without workers the reader does the work itself, at once: nothing else would.
    if (workers_.empty() && count > 0) process(ring_.take(count));
}

void PacketPipeline::work() {
    for (;;) {
        const OrderedRing::Run taken = ring_.take(CHUNK);
        if (taken.count == 0) return;  // closed
        process(taken);
    }
}

void PacketPipeline::process(OrderedRing::Run taken) {
    for (std::size_t i = 0; i < taken.count; ++i) {
        PacketSlot& slot = slots_[(taken.first + i) % slots_.size()];
        wg::run_crypto_job(slot.job, slot.input(), slot.out);
    }
    for (auto run = ring_.complete(taken); run.count > 0; run = ring_.handed_on(run)) hand_on_(gather(run, draining_));
}

PacketPipeline::Slots PacketPipeline::gather(OrderedRing::Run run, std::vector<PacketSlot*>& into) {
    for (std::size_t i = 0; i < run.count; ++i) into[i] = &slots_[(run.first + i) % slots_.size()];
    return Slots(into.data(), run.count);
}

}  // namespace ostrel
