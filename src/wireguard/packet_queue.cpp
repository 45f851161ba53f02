/*
 * Keeps packets in arrival order in a ring and wipes each one's bytes as it leaves, whether
 * popped, pushed out by a newer one or cleared by the destructor.
 */
#include "wireguard/packet_queue.h"

#include <cstring>

#include "wireguard/crypto.h"

namespace ostrel::wg {

PacketQueue::PacketQueue(std::size_t capacity, std::size_t slot_size)
    : slot_size_(slot_size), storage_(capacity * slot_size), lengths_(capacity) {}

PacketQueue::~PacketQueue() { clear(); }

bool PacketQueue::push(std::span<const std::uint8_t> packet) {
    if (packet.size() > slot_size_ || lengths_.empty()) return false;
    if (count_ == lengths_.size()) pop();
    // Popping first guarantees a free slot. With capacity 4, head 3 and count 2, the next slot is
    // 5 % 4 = 1.
    const std::size_t slot = (head_ + count_) % lengths_.size();
    std::memcpy(&storage_[slot * slot_size_], packet.data(), packet.size());
    lengths_[slot] = packet.size();
    ++count_;
    return true;
}

std::span<const std::uint8_t> PacketQueue::front() const {
    if (count_ == 0) return {};
    return {&storage_[head_ * slot_size_], lengths_[head_]};
}

void PacketQueue::pop() {
    if (count_ == 0) return;
    // Wiping needs the old head, so it comes before the advance.
    wipe_bytes(std::span(&storage_[head_ * slot_size_], lengths_[head_]));
    head_ = (head_ + 1) % lengths_.size();
    --count_;
}

void PacketQueue::clear() {
    while (count_ > 0) pop();
    head_ = 0;
}

}  // namespace ostrel::wg
