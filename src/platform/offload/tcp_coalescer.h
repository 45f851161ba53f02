#pragma once
// The way back to an offloading TUN adapter: runs of consecutive TCP segments of one flow are
// joined into one large packet whose offload header tells the system to take it as those
// segments, so that its network stack handles them once instead of one by one. A segment joins
// only when the result means exactly the same: same flow and headers, sequence numbers that
// follow on, only the last segment shorter or pushed, and checksums that hold (the system does
// not check a joined packet's checksum again). Everything else goes as it is. Order is kept.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ostrel {

class TcpCoalescer {
public:
    // One write to the adapter: the offload header and the packet.
    using Write = std::function<void(std::span<const std::uint8_t> header, std::span<const std::uint8_t> packet)>;
    using Packets = std::span<const std::span<const std::uint8_t>>;

    // Writes `packets` in their order, joining what can be joined.
    void write_all(Packets packets, const Write& write);

private:
    std::size_t run_end(Packets packets, std::size_t first) const;
    std::span<const std::uint8_t> join(Packets run);

    std::vector<std::uint8_t> joined_ = std::vector<std::uint8_t>(65535);
};

}  // namespace ostrel
