/*
 * Holds what the service sends as plain values with member-wise equality and no checks of their
 * own. Numbers and flags outside an optional start at zero or false, so a default looks the same
 * as a zero that was read, while an optional keeps absence apart.
 */
#pragma once
// Wire records of the service API, as plain values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// Optional map position; the two axes are independent.
struct Coords {
    std::optional<double> latitude;
    std::optional<double> longitude;
    // Doubles compare exactly, and a NaN axis makes a position unequal even to itself; Exit and
    // Relay inherit this through their coords.
    bool operator==(const Coords&) const = default;
};

struct Exit {
    std::int64_t id = 0;
    std::string country;
    std::string country_code;
    std::string city;
    std::string moniker;
    std::string state;
    std::int64_t peers = 0;
    std::optional<bool> residential;
    std::optional<std::string> asn;
    Coords coords;
    bool operator==(const Exit&) const = default;
};

struct Relay {
    std::string country;
    std::string city;
    std::string endpoint;
    std::uint16_t port = 0;
    std::string public_key;
    Coords coords;
    bool operator==(const Relay&) const = default;
};

struct Device {
    std::int64_t id = 0;
    std::string name;
    std::string public_key;
    std::string tunnel_ip;
    std::string tunnel_ip6;
    bool operator==(const Device&) const = default;
};

struct Granted {
    std::string token;
    Device device;
    bool operator==(const Granted&) const = default;
};

struct Account {
    std::string expires_at;
    bool active = false;
    std::int64_t devices = 0;
    std::int64_t max_devices = 0;
    bool operator==(const Account&) const = default;
};

struct Refusal {
    std::optional<std::string> error;
    // No list and an empty list are different values and compare unequal.
    std::optional<std::vector<Device>> devices;
    bool operator==(const Refusal&) const = default;
};

}  // namespace ostrel
