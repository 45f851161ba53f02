// The numbered stream finds what a faulty path does to it: a relay on the loopback interface
// passes the stream on, or swaps, drops, repeats or damages datagrams.
#include "tunnel/numbered_stream.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Even, so that the swapping relay holds nothing back at the end.
constexpr std::uint32_t COUNT = 3000;

// The number sits in bytes 4 to 7, after the tag, in network order; the datagram must have at
// least 8 bytes.
std::uint32_t number_of(const std::vector<std::uint8_t>& datagram) {
    std::uint32_t number = 0;
    std::memcpy(&number, datagram.data() + 4, 4);
    return ntohl(number);
}

// What the relay does with each datagram: it forwards through `send` whatever it likes.
using Fault = std::function<void(std::vector<std::uint8_t>, const std::function<void(const std::vector<std::uint8_t>&)>&)>;

// A fault and the report it must produce; `sent` is COUNT in each case.
struct Case {
    const char* name;
    Fault fault;
    std::uint32_t received, out_of_order, duplicates, damaged;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> first_out_of_order;
    std::optional<std::uint32_t> first_missing;
};

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The sockets are bound to port 0, so the port the kernel picked has to be asked for.
std::uint16_t port_of(int fd) {
    sockaddr_in a{};
    socklen_t length = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

TEST(NumberedStream, FindsWhatThePathDoesToTheStream) {
    // Outlives the cases, as the swapping fault keeps a reference to it. Only the relay thread
    // touches it between that thread's start and join.
    std::vector<std::uint8_t> held;
    const Case cases[] = {
        {"passes", [](auto d, auto& send) { send(d); }, COUNT, 0, 0, 0, std::nullopt, std::nullopt},
        {"swaps each pair",
         [&held](auto d, auto& send) {
             // #0 waits for #1, then #1 goes out first: the order is 1, 0, 3, 2, so half the
             // datagrams are late and the first is #0 after #1.
             if (held.empty()) {
                 held = std::move(d);
                 return;
             }
             send(d);
             send(held);
             held.clear();
         },
         COUNT, COUNT / 2, 0, 0, std::pair<std::uint32_t, std::uint32_t>{0, 1}, std::nullopt},
        {"drops #100",
         [](auto d, auto& send) {
             // #101 then follows #99, which is a gap and not disorder. The stream can't finish, so
             // the run ends by the stall limit.
             if (number_of(d) != 100) send(d);
         },
         COUNT - 1, 0, 0, 0, std::nullopt, 100},
        {"repeats #50",
         [](auto d, auto& send) {
             send(d);
             if (number_of(d) == 50) send(d);
         },
         COUNT, 0, 1, 0, std::nullopt, std::nullopt},
        {"damages #7",
         [](auto d, auto& send) {
             // #7 is 1001 bytes long, so its last byte is filler: tag, number and size still fit
             // and only the content check fails. It counts as damaged and, never being received,
             // also as missing.
             if (number_of(d) == 7) d.back() ^= 1;
             send(d);
         },
         COUNT - 1, 0, 0, 1, std::nullopt, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        held.clear();
        std::string error;
        const int sender = bound_udp_socket("", "127.0.0.1", 0, error);
        const int relay = bound_udp_socket("", "127.0.0.1", 0, error);
        const int receiver = bound_udp_socket("", "127.0.0.1", 0, error);
        ASSERT_TRUE(sender >= 0 && relay >= 0 && receiver >= 0) << error;
        const sockaddr_in onward = loopback(port_of(receiver));
        const std::function<void(const std::vector<std::uint8_t>&)> send = [&](const std::vector<std::uint8_t>& d) {
            (void)::sendto(relay, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&onward), sizeof(onward));
        };
        std::atomic<bool> stop{false};
        std::thread relaying([&] {
            std::vector<std::uint8_t> buffer(2048);
            while (!stop) {
                pollfd p{relay, POLLIN, 0};
                // Wakes after 20 ms at the latest, so that `stop` is noticed when no datagram
                // comes.
                if (::poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = ::recv(relay, buffer.data(), buffer.size(), 0);
                if (n > 0) c.fault(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n), send);
            }
        });

        // The 300 ms limit is what ends the cases that lose or damage a datagram; the others
        // finish once all 3000 have come.
        const auto reports = run_numbered_streams({{"loopback", sender, loopback(port_of(relay)), receiver}},
                                                  {COUNT, 64, 300ms});
        stop = true;
        // Joined before the sockets are closed, as the thread may still be polling `relay`.
        relaying.join();
        for (const int fd : {sender, relay, receiver}) ::close(fd);

        ASSERT_EQ(reports.size(), 1u);
        const StreamReport& r = reports[0];
        EXPECT_EQ(r.sent, COUNT) << r.describe();
        EXPECT_EQ(r.received, c.received) << r.describe();
        EXPECT_EQ(r.out_of_order, c.out_of_order) << r.describe();
        EXPECT_EQ(r.duplicates, c.duplicates) << r.describe();
        EXPECT_EQ(r.damaged, c.damaged) << r.describe();
        EXPECT_EQ(r.first_out_of_order, c.first_out_of_order) << r.describe();
        EXPECT_EQ(r.first_missing, c.first_missing) << r.describe();
        EXPECT_EQ(r.perfect(COUNT), std::string(c.name) == "passes");
    }
}

// Opening the namespace's file fails before setns is tried, so the test needs no privileges.
TEST(NumberedStream, SocketInAnUnknownNamespaceIsAnError) {
    std::string error;
    EXPECT_EQ(bound_udp_socket("ostrel-no-such-namespace", "127.0.0.1", 0, error), -1);
    EXPECT_TRUE(error.starts_with("namespace ostrel-no-such-namespace: ")) << error;
}

}  // namespace
}  // namespace ostrel::test
