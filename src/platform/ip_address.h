#pragma once
// IP addresses: parsing and standard text forms, and host-name resolution.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace ostrel {

struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{};  // the first 4 for IPv4

    // A whole IPv4 (dotted decimal) or IPv6 literal, nothing around it; none otherwise.
    static std::optional<IpAddress> parse(std::string_view text);
    // Dotted decimal, or the usual compressed IPv6 form.
    std::string text() const;
    bool operator==(const IpAddress&) const = default;
};

struct SocketAddress {
    IpAddress ip;
    std::uint16_t port = 0;
    // "192.0.2.1:51820" or "[2001:db8::1]:51820".
    std::string text() const;
    bool operator==(const SocketAddress&) const = default;
};

// Looks the host up with the system resolver (UDP); fails with the resolver's error text.
Result<std::vector<SocketAddress>> resolve_host(const std::string& host, std::uint16_t port);

}  // namespace ostrel
