#pragma once
// What one read of a packet or datagram gave. "Nothing to read" and "dropped" are kept apart
// from each other and from a failure, so that a reader can go on draining after a drop and
// back off only when the device or socket itself fails.

#include <cstddef>
#include <string>

namespace ostrel {

struct PacketIo {
    enum class Kind {
        Packet,   // `length` bytes were read
        Nothing,  // nothing was waiting (or the read time-out passed)
        Dropped,  // one packet was lost (it did not fit the buffer, or was refused on the way)
        Failed,   // the device or socket failed; `error` says why
    };
    Kind kind = Kind::Nothing;
    std::size_t length = 0;
    std::string error;

    static PacketIo packet(std::size_t n) { return {Kind::Packet, n, {}}; }
    static PacketIo nothing() { return {}; }
    static PacketIo dropped() { return {Kind::Dropped, 0, {}}; }
    static PacketIo failed(std::string why) { return {Kind::Failed, 0, std::move(why)}; }
};

}  // namespace ostrel
