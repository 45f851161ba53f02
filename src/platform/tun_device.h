#pragma once
// A layer-3 TUN adapter. Windows: Wintun ("wintun.dll" loaded at run time) with a wake event.
// Linux: /dev/net/tun (IFF_TUN | IFF_NO_PI, not persistent, with offloads unless turned off) with
// an eventfd; poll on both.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/packet_io.h"

namespace ostrel {

struct TunAddress {
    std::string address;  // IPv4 or IPv6 literal
    std::uint8_t prefix = 0;
};

struct TunSpec {
    std::string name;
    int mtu = 1420;
    std::optional<TunAddress> ipv4;
    std::vector<TunAddress> ipv6;
    // Linux: open the device with TCP segmentation and checksum offloads where the kernel
    // allows (reads then hand large TCP packets out in wire-sized pieces). Windows: unused.
    bool offload = true;
};

class TunDevice {
public:
    enum class Wait { Readable, Woken, Failed };
    // A wait's outcome; `error` says why it failed.
    struct WaitResult {
        WaitResult(Wait w, std::string why = {}) : kind(w), error(std::move(why)) {}
        bool operator==(Wait w) const { return kind == w; }
        Wait kind;
        std::string error;
    };

    // Creates (or reopens) the adapter with its MTU and addresses.
    static Result<std::unique_ptr<TunDevice>> create(const TunSpec& spec);
    virtual ~TunDevice() = default;

    virtual Result<std::string> interface_name() const = 0;
    virtual Result<std::uint32_t> interface_index() const = 0;

    // Waits, with no time-out, until a packet can be read or the wake event is signalled.
    virtual WaitResult wait_readable() = 0;
    // Signals the wake event (it stays signalled).
    virtual void wake() = 0;
    // Reads one packet without blocking. A packet that does not fit the buffer is dropped. With
    // offloads, one large packet the system handed over comes out in pieces, one a call.
    virtual PacketIo read_packet(std::span<std::uint8_t> buffer) = 0;
    virtual Status<> write_packet(std::span<const std::uint8_t> packet) = 0;
    // Writes packets in their order; a failed one does not stop the rest, the first failure is
    // returned. Linux with offloads: runs of TCP segments of one flow go to the system as one.
    virtual Status<> write_packets(std::span<const std::span<const std::uint8_t>> packets) {
        Status<> result = ok_status();
        for (const auto packet : packets) {
            if (auto written = write_packet(packet); !written && result) result = std::move(written);
        }
        return result;
    }
};

}  // namespace ostrel
