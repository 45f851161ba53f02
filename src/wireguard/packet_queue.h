#pragma once
// Packets waiting for a session: a ring of fixed slots allocated once. When it is full, the
// oldest packet makes room for the newest.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrel::wg {

class PacketQueue {
public:
    PacketQueue(std::size_t capacity, std::size_t slot_size);
    ~PacketQueue();

    // False when the packet is larger than a slot (it is not kept).
    bool push(std::span<const std::uint8_t> packet);
    // The oldest packet, valid until the next push or pop; empty when none waits.
    std::span<const std::uint8_t> front() const;
    void pop();
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void clear();

private:
    std::size_t slot_size_;
    std::vector<std::uint8_t> storage_;
    std::vector<std::size_t> lengths_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace ostrel::wg
