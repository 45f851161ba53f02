#pragma once
// The relay addresses that a host route may be set for.

#include "common/result.h"
#include "platform/ip_address.h"

namespace ostrel {

// A relay address that can carry a host route through a gateway: never a loopback, unspecified
// or multicast address (such a route would take this machine's own or group traffic off its
// way). Fails with the reason.
Status<> check_relay_address(const IpAddress& relay);

}  // namespace ostrel
