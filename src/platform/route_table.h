#pragma once
// What the system's routing table holds.

#include <cstdint>
#include <vector>

#include "common/result.h"
#include "platform/ip_address.h"

namespace ostrel {

struct RoutePrefix {
    IpAddress address;
    unsigned length = 0;
    bool operator==(const RoutePrefix&) const = default;
};

// The destinations of the routes (IPv4 and IPv6) that lead out through the interface. Fails with
// the system's error text when the table cannot be read.
Result<std::vector<RoutePrefix>> interface_routes(std::uint32_t if_index);

}  // namespace ostrel
