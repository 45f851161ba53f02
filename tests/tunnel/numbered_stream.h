#pragma once
// Numbered UDP streams for end-to-end tests: every datagram carries its stream's tag and its
// number, and the receiving end checks that each one arrives once, whole and in order. The sizes
// vary from one datagram to the next, so that in any stage that works on several at once a short
// one could overtake a long one.

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// A socket of the family and type (SOCK_DGRAM, SOCK_STREAM) in the named network namespace (as
// `ip netns` names them), or in this thread's own when netns is empty. -1 with `error` set on
// failure.
int socket_in_namespace(const std::string& netns, int family, int type, std::string& error);

// A UDP socket bound to address:port (IPv4) in the named network namespace (as `ip netns`
// names them), or in this thread's own when netns is empty. -1 with `error` set on failure.
// The receive buffer is made large, so that a stream's window always fits into it.
int bound_udp_socket(const std::string& netns, const std::string& address, std::uint16_t port, std::string& error);

struct NumberedStream {
    std::string name;         // for the report
    int send_fd = -1;         // the sending end
    sockaddr_in to{};         // where it sends
    int receive_fd = -1;      // the receiving end, which only this stream's datagrams reach
};

struct StreamReport {
    std::uint32_t sent = 0;
    std::uint32_t received = 0;      // distinct, whole datagrams of the stream
    std::uint32_t out_of_order = 0;  // of them, the ones that came after one of a higher number
    std::uint32_t duplicates = 0;
    std::uint32_t damaged = 0;       // a wrong tag, size or content
    // The first datagram that came late, and the highest number that came before it.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> first_out_of_order;
    std::optional<std::uint32_t> first_missing;
    std::string send_error;
    std::chrono::milliseconds elapsed{0};

    bool perfect(std::uint32_t count) const {
        return sent == count && received == count && out_of_order == 0 && duplicates == 0 && damaged == 0 &&
               send_error.empty();
    }
    std::string describe() const;
};

struct StreamPacing {
    std::uint32_t count = 0;   // datagrams per stream
    std::uint32_t window = 0;  // at most this many sent and not yet received, per stream
    // A stream whose window is half empty is filled again at once: the datagrams go out in bursts.
    std::chrono::milliseconds stall_limit{10000};  // no datagram received for this long: give up
};

// Runs all streams at once from this thread and reports each, in the order given.
std::vector<StreamReport> run_numbered_streams(const std::vector<NumberedStream>& streams, const StreamPacing& pacing);

}  // namespace ostrel::test
