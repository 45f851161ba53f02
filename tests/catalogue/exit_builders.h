/*
 * Fills catalogue records from a handful of named values, so a test states only the fields it
 * depends on and the rest take fixed defaults.
 */
#pragma once
// Small builders of exits and relays for the catalogue tests.

#include <cstdint>
#include <optional>
#include <string>

#include "service/records.h"

namespace ostrel::test {

struct ExitFields {
    std::int64_t id = 0;
    std::string country_code = {};
    std::string country = {};
    std::string city = {};
    std::string moniker = {};
    // The default counts as in service; a test that needs an idle exit sets another text, such as
    // pending.
    std::string state = "provisioned";
    std::optional<bool> residential = {};
    std::optional<double> latitude = {};
    std::optional<double> longitude = {};
    std::optional<std::string> asn = {};
};

inline Exit make_exit(const ExitFields& s) {
    Exit e;
    e.id = s.id;
    e.country_code = s.country_code;
    e.country = s.country;
    e.city = s.city;
    // An exit without a moniker gets one from its id, node-7 for id 7, and a text search can match
    // it.
    e.moniker = s.moniker.empty() ? "node-" + std::to_string(s.id) : s.moniker;
    e.state = s.state;
    e.residential = s.residential;
    e.asn = s.asn;
    e.coords.latitude = s.latitude;
    e.coords.longitude = s.longitude;
    return e;
}

inline Relay make_relay(const std::string& country, const std::string& city, std::optional<double> latitude = {},
                        std::optional<double> longitude = {}) {
    Relay r;
    r.country = country;
    r.city = city;
    r.coords.latitude = latitude;
    r.coords.longitude = longitude;
    return r;
}

// Latitude and longitude that project to the map point (x, y).
inline double longitude_at(double x) { return x * 360.0 - 180.0; }
// Inverts y = (83 - latitude) / 139, so y 0 gives 83 and y 1 gives -56.
inline double latitude_at(double y) { return 83.0 - y * 139.0; }

}  // namespace ostrel::test
