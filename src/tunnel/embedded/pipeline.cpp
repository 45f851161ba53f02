#include "tunnel/embedded/pipeline.h"

#include <algorithm>

namespace ostrel {

PacketPipeline::PacketPipeline(std::size_t capacity, unsigned workers, HandOn hand_on)
    : slots_(std::max<std::size_t>(capacity, 1)),
      ring_(slots_.size()),
      hand_on_(std::move(hand_on)),
      reserved_(slots_.size()),
      draining_(slots_.size()) {
    for (unsigned i = 0; i < std::max(workers, 1u); ++i) workers_.emplace_back([this] { work(); });
}

PacketPipeline::~PacketPipeline() {
    ring_.close();
    for (auto& worker : workers_) worker.join();
}

PacketPipeline::Slots PacketPipeline::reserve(std::size_t max) { return gather(ring_.reserve(max), reserved_); }

void PacketPipeline::publish(std::size_t count) { ring_.publish(count); }

void PacketPipeline::work() {
    while (const auto sequence = ring_.take()) {
        PacketSlot& slot = slots_[*sequence % slots_.size()];
        wg::run_crypto_job(slot.job, slot.input(), slot.out);
        for (auto run = ring_.complete(*sequence); run.count > 0; run = ring_.handed_on(run)) {
            hand_on_(gather(run, draining_));
        }
    }
}

PacketPipeline::Slots PacketPipeline::gather(OrderedRing::Run run, std::vector<PacketSlot*>& into) {
    for (std::size_t i = 0; i < run.count; ++i) into[i] = &slots_[(run.first + i) % slots_.size()];
    return Slots(into.data(), run.count);
}

}  // namespace ostrel
