#pragma once
// A layer-3 TUN adapter. Windows: Wintun ("wintun.dll" loaded at run time) with a wake event.
// Linux: /dev/net/tun (IFF_TUN | IFF_NO_PI, not persistent) with an eventfd; poll on both.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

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
};

class TunDevice {
public:
    enum class Wait { Readable, Woken, Failed };

    // Creates (or reopens) the adapter with its MTU and addresses.
    static Result<std::unique_ptr<TunDevice>> create(const TunSpec& spec);
    virtual ~TunDevice() = default;

    virtual Result<std::string> interface_name() const = 0;
    virtual Result<std::uint32_t> interface_index() const = 0;

    // Waits, with no time-out, until a packet can be read or the wake event is signalled.
    virtual Wait wait_readable() = 0;
    // Signals the wake event (it stays signalled).
    virtual void wake() = 0;
    // Reads one packet without blocking; 0 when none is waiting or the packet did not fit.
    virtual std::size_t read_packet(std::span<std::uint8_t> buffer) = 0;
    virtual Status<> write_packet(std::span<const std::uint8_t> packet) = 0;
};

}  // namespace ostrel
