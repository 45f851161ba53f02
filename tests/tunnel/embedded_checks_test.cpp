/*
 * Checks how a tunnel configuration's keys, relay endpoint and adapter addresses are read and
 * refused. Most tests walk a table and compare whole error texts, so rewording a message breaks
 * them just as a change of behaviour does. The relay address test also goes through
 * embedded_start, to show that the refusal reaches the caller and leaves no tunnel running.
 */
#include <gtest/gtest.h>

#include <string>

#include "tunnel/embedded/config_checks.h"
#include "tunnel/embedded/embedded.h"
#include "tunnel/relay_address.h"

namespace ostrel {
namespace {

// 32 bytes 0x00..0x1f.
const std::string KEY = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

TEST(DecodeKey, DecodesTrimmedCanonicalBase64) {
    // Whitespace around the key is accepted; the error cases below show that a space inside it is
    // not.
    for (const std::string& text : {KEY, " \t" + KEY + "\n"}) {
        const auto key = decode_key(text, "private");
        ASSERT_TRUE(key.ok()) << key.error();
        // Each byte equals its own index, so a shifted or swapped byte fails as well as a wrong
        // one.
        for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ((*key)[i], i);
    }
}

TEST(DecodeKey, ErrorTexts) {
    struct Case {
        std::string text;
        std::string role;
        std::string error;
    };
    // Symbol errors give the character's ASCII code and its offset from zero: 61 is '=', 32 a
    // space, 45 a '-'. In the "last symbol" case '9' stands for 61, 0b111101, but the final
    // character before one '=' carries only four data bits, so its two low bits must be zero. Text
    // that decodes properly to the wrong number of bytes, none included, gets the "expected 32
    // bytes" error instead.
    const Case cases[] = {
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8", "private", "unreadable private key: Invalid padding"},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8==", "private",
         "unreadable private key: Invalid symbol 61, offset 44."},
        {"AAECAwQFBgcICQoLDA0O DxAREhMUFRYXGBkaGxwdHh8=", "relay public",
         "unreadable relay public key: Invalid symbol 32, offset 20."},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8-", "private",
         "unreadable private key: Invalid symbol 45, offset 43."},
        {"AA=A", "private", "unreadable private key: Invalid symbol 65, offset 3."},
        {"=AAA", "private", "unreadable private key: Invalid symbol 61, offset 0."},
        {"AAAAA", "private", "unreadable private key: Invalid input length: 5"},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9=", "relay public",
         "unreadable relay public key: Invalid last symbol 0x39 ('9') at offset 42, decoded as 0b00111101."},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==", "private", "private key: expected 32 bytes"},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g", "relay public", "relay public key: expected 32 bytes"},
        {"", "private", "private key: expected 32 bytes"},
    };
    for (const auto& c : cases) {
        const auto key = decode_key(c.text, c.role);
        ASSERT_FALSE(key.ok()) << c.text;
        EXPECT_EQ(key.error(), c.error) << c.text;
    }
}

TEST(ResolveRelay, AcceptsLiteralsAndRejectsBadValues) {
    struct Case {
        std::string endpoint;
        std::string result;  // the socket address, or the error
    };
    // A port may carry a plus sign but must lie in 1 to 65535. An IPv6 address without brackets is
    // refused because its last group cannot be told from a port. The "localhost" case depends on
    // the machine's name resolution giving 127.0.0.1. The control character error is the one that
    // does not repeat the endpoint, which keeps line breaks out of the message.
    const Case cases[] = {
        {"203.0.113.1:51820", "203.0.113.1:51820"},
        {"203.0.113.1:+443", "203.0.113.1:443"},
        {"[2001:db8::1]:51820", "[2001:db8::1]:51820"},
        {"localhost:7", "127.0.0.1:7"},
        {"203.0.113.1", "relay address 203.0.113.1: invalid socket address"},
        {"203.0.113.1:0", "relay address 203.0.113.1:0: invalid port value"},
        {"203.0.113.1:65536", "relay address 203.0.113.1:65536: invalid port value"},
        {"203.0.113.1:51x", "relay address 203.0.113.1:51x: invalid port value"},
        {"203.0.113.1:", "relay address 203.0.113.1:: invalid port value"},
        {"2001:db8::1:51820", "relay address 2001:db8::1:51820: an IPv6 address must be written in square brackets"},
        {"[203.0.113.1]:51820", "relay address [203.0.113.1]:51820: invalid IPv6 address"},
        {"bad host:51820", "relay address bad host:51820: invalid host name"},
        {"-x;rm:51820", "relay address -x;rm:51820: invalid host name"},
        {"relay\r\n.example:51820", "relay address contains control characters"},
    };
    for (const auto& c : cases) {
        const auto relay = resolve_relay(c.endpoint);
        EXPECT_EQ(relay ? relay->text() : relay.error(), c.result) << c.endpoint;
    }
}

// A relay gets a host route through the gateway: this machine's own addresses and group
// addresses never do, and a start with one fails before anything is created.
TEST(RelayAddress, LoopbackUnspecifiedAndMulticastAreRefused) {
    const struct {
        const char* address;
        const char* error;  // empty: usable
    } cases[] = {
        {"203.0.113.1", ""},
        {"2001:db8::1", ""},
        {"126.255.255.255", ""},
        {"239.255.255.255", "the relay address 239.255.255.255 is a multicast address: a relay must be another host"},
        {"240.0.0.1", ""},
        {"127.0.0.1", "the relay address 127.0.0.1 is a loopback address: a relay must be another host"},
        {"127.8.9.10", "the relay address 127.8.9.10 is a loopback address: a relay must be another host"},
        {"0.0.0.0", "the relay address 0.0.0.0 is an unspecified address: a relay must be another host"},
        {"224.0.0.1", "the relay address 224.0.0.1 is a multicast address: a relay must be another host"},
        {"::1", "the relay address ::1 is a loopback address: a relay must be another host"},
        {"::", "the relay address :: is an unspecified address: a relay must be another host"},
        {"ff02::1", "the relay address ff02::1 is a multicast address: a relay must be another host"},
        {"::2", ""},
    };
    for (const auto& c : cases) {
        // The parse result is dereferenced unchecked, so every row must be a valid literal.
        const auto checked = check_relay_address(*IpAddress::parse(c.address));
        EXPECT_EQ(checked ? "" : checked.error(), c.error) << c.address;
    }
    // Only the endpoint varies from here on, so the three starts differ in nothing but the relay.
    // "localhost" shows that a name is judged by the address it resolves to.
    TunnelConfig config;
    config.private_key = "cGsAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    config.peer_public_key = "cHViAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    config.addresses = {"10.64.0.2/32"};
    for (const char* endpoint : {"127.0.0.1:51820", "localhost:51820", "[ff02::1]:51820"}) {
        config.endpoint = endpoint;
        const auto started = embedded_start(config);
        ASSERT_FALSE(started) << endpoint;
        // Looks for a part of the text, so the start may put its own words around the message.
        EXPECT_NE(started.error().find("a relay must be another host"), std::string::npos) << started.error();
        EXPECT_FALSE(embedded_running());
    }
}

TEST(AdapterSpec, AddressesAndPrefixes) {
    // An entry without a prefix covers just the one address: fc00::2 becomes /128. IPv6 entries
    // are all kept, in order, while IPv4 has a single slot.
    const auto spec = adapter_spec({"10.1.0.2", "fc00::2", "10.64.1.7/32", "fc00:bbbb::1/+64"});
    ASSERT_TRUE(spec.ok()) << spec.error();
    // The end-to-end fixture looks for the adapter under this same name, so the two must change
    // together.
    EXPECT_EQ(spec->name, "ostrel");
    EXPECT_EQ(spec->mtu, 1420);
    ASSERT_TRUE(spec->ipv4.has_value());
    EXPECT_EQ(spec->ipv4->address, "10.64.1.7");  // a later IPv4 entry replaces an earlier one
    EXPECT_EQ(spec->ipv4->prefix, 32);
    ASSERT_EQ(spec->ipv6.size(), 2u);
    EXPECT_EQ(spec->ipv6[0].address, "fc00::2");
    EXPECT_EQ(spec->ipv6[0].prefix, 128);
    EXPECT_EQ(spec->ipv6[1].prefix, 64);

    struct Case {
        std::string entry;
        std::string error;
    };
    // A slash with nothing after it is an error and does not fall back to the default prefix. In
    // "10.0.0/24" the prefix is fine and the address is blamed, for having three parts.
    const Case bad[] = {
        {"10.0.0.1/", "unreadable prefix in 10.0.0.1/"},
        {"10.0.0.1/ab", "unreadable prefix in 10.0.0.1/ab"},
        {"10.0.0.1/256", "unreadable prefix in 10.0.0.1/256"},
        {"10.0.0/24", "unreadable address: 10.0.0/24"},
        {"host.example", "unreadable address: host.example"},
    };
    for (const auto& c : bad) {
        const auto failed = adapter_spec({c.entry});
        ASSERT_FALSE(failed.ok()) << c.entry;
        EXPECT_EQ(failed.error(), c.error);
    }
}

}  // namespace
}  // namespace ostrel
