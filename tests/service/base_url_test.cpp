/*
 * Runs check_api_base_url over a table of accepted and refused URLs, then pins the full error text
 * once, with the refused URL at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/base_url.h"

namespace ostrel {
namespace {

// Plain http would send the bearer token in the clear: only to this machine itself.
TEST(ApiBaseUrl, PlainHttpOnlyToALoopbackHost) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.ostrelvpn.net", true},
        {"HTTPS://api.example.net/v1/", true},
        {"http://127.0.0.1:8080", true},
        {"http://127.9.8.7", true},
        {"http://localhost:8000/", true},
        {"http://LocalHost", true},
        {"http://[::1]:8080/api", true},
        {"http://user@127.0.0.1/", true},
        {"http://api.example.net", false},
        {"http://10.0.0.1:8080", false},
        {"http://[::2]:8080", false},
        {"http://127.0.0.1.example.net/", false},
        {"http://localhost.example.net", false},
        {"http://127.0.0.1@evil.example.net/", false},  // the host is after the "@"
        {"http://evil.example.net/127.0.0.1", false},
        {"ftp://127.0.0.1", false},
        {"api.example.net", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(check_api_base_url(c.url).ok(), c.allowed) << c.url;
    EXPECT_EQ(check_api_base_url("http://api.example.net").error(),
              "OSTREL_API must be an https URL (plain http only to this machine, whose traffic does not leave it): "
              "http://api.example.net");
}

}  // namespace
}  // namespace ostrel
