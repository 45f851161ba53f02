/*
 * Builds an Exit in memory from a few values, deriving the moniker from the id (7 gives "node-7")
 * and leaving unnamed fields as Exit initialises them.
 */
#pragma once
// Small record builders for tests.

#include <string>

#include "service/records.h"

namespace ostrel::test {

inline Exit sample_exit(std::int64_t id, std::string country, std::string city, std::string state = "provisioned",
                        std::string country_code = "") {
    Exit e;
    e.id = id;
    e.country = std::move(country);
    e.country_code = std::move(country_code);
    e.city = std::move(city);
    e.moniker = "node-" + std::to_string(id);
    e.state = std::move(state);
    return e;
}

}  // namespace ostrel::test
