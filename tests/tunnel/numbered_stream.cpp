/*
 * Sends numbered datagrams on one or more UDP sockets at once and judges, from what comes out at
 * the receiving sockets, what the path between did to them. A datagram's size and filler follow
 * from its number alone, so the receiver can check each one without a copy. One thread runs the
 * loop: each round tops up the streams, polls and drains the receiving sockets, until every stream
 * is finished or nothing has come for the stall limit.
 */
#include "tunnel/numbered_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace ostrel::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t HEADER = 8;  // tag, number: 32 bits each, big-endian
// 8 to 1368 bytes: with the IPv4 and UDP headers every datagram fits a 1420-byte tunnel MTU.
constexpr std::size_t SIZE_SPREAD = 1361;
// Larger than any window of datagrams the tests keep in flight.
constexpr int RECEIVE_BUFFER = 8 << 20;

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// Multiplying by 7919 scatters neighbouring numbers over the sizes: #0 has 8 bytes, #1 has 1122,
// #2 has 875. The ull makes the product 64 bits wide, so that high numbers can't wrap it.
std::size_t datagram_size(std::uint32_t number) { return HEADER + (number * 7919ull) % SIZE_SPREAD; }

// Depends on number and position, so that shifted bytes or those of a neighbouring datagram don't
// match. Only the low eight bits are kept; byte 8 of #1 is 31 + 8 = 39.
std::uint8_t filler(std::uint32_t number, std::size_t at) { return static_cast<std::uint8_t>(number * 31u + at); }

std::size_t fill_datagram(std::uint32_t tag, std::uint32_t number, std::uint8_t* out) {
    const std::uint32_t header[2] = {htonl(tag), htonl(number)};
    std::memcpy(out, header, HEADER);
    const std::size_t size = datagram_size(number);
    for (std::size_t at = HEADER; at < size; ++at) out[at] = filler(number, at);
    return size;
}

// The number of a whole, undamaged datagram of stream `tag`.
std::optional<std::uint32_t> read_datagram(std::uint32_t tag, const std::uint8_t* data, std::size_t size) {
    if (size < HEADER) return std::nullopt;
    std::uint32_t header[2];
    std::memcpy(header, data, HEADER);
    const std::uint32_t number = ntohl(header[1]);
    if (ntohl(header[0]) != tag || size != datagram_size(number)) return std::nullopt;
    for (std::size_t at = HEADER; at < size; ++at) {
        if (data[at] != filler(number, at)) return std::nullopt;
    }
    return number;
}

// One stream while it runs.
struct Live {
    const NumberedStream& stream;
    std::uint32_t tag;
    StreamReport report;
    std::vector<bool> seen;
    std::uint32_t next = 0;  // one past the highest number come so far
    Clock::time_point last_arrival;

    // A lost datagram keeps `received` below `sent` for good, so such a stream never finishes and
    // only the stall limit ends it. After a send error only what did go out is waited for.
    bool finished(std::uint32_t count) const {
        const bool sending_ended = report.sent == count || !report.send_error.empty();
        return sending_ended && report.received >= report.sent;
    }

    void send_burst(const StreamPacing& pacing, std::uint8_t* buffer) {
        if (!report.send_error.empty() || report.sent == pacing.count) return;
        // With a window of 64 nothing is sent while more than 32 are in flight; at 32 the loop
        // below sends 32 more in one go.
        if (report.sent - report.received > pacing.window / 2) return;
        while (report.sent < pacing.count && report.sent - report.received < pacing.window) {
            const std::size_t size = fill_datagram(tag, report.sent, buffer);
            const auto* to = reinterpret_cast<const sockaddr*>(&stream.to);
            if (::sendto(stream.send_fd, buffer, size, 0, to, sizeof(stream.to)) != static_cast<ssize_t>(size)) {
                report.send_error = os_error("send");
                return;
            }
            ++report.sent;
        }
    }

    void arrived(const std::uint8_t* data, std::size_t size) {
        const auto number = read_datagram(tag, data, size);
        if (!number || *number >= seen.size()) {
            ++report.damaged;
            return;
        }
        if (seen[*number]) {
            ++report.duplicates;
            return;
        }
        seen[*number] = true;
        ++report.received;
        last_arrival = Clock::now();
        // Arrivals 0, 2, 1, 3 count one late datagram, recorded as {1, 2}. A gap alone is not
        // disorder: #2 straight after #0 only raises `next` to 3. Repeats have returned above and
        // can't count as late.
        if (*number < next) {
            if (report.out_of_order++ == 0) report.first_out_of_order = {*number, next - 1};
        }
        next = std::max(next, *number + 1);
    }

    // Reads everything waiting; whether anything came.
    bool drain(std::uint8_t* buffer, std::size_t capacity) {
        bool any = false;
        for (;;) {
            // MSG_TRUNC returns the datagram's real length even if the buffer was shorter, hence
            // the clamp below. An empty socket gives -1 and ends the loop; an empty datagram gives
            // 0 and is counted as damaged.
            const ssize_t n = ::recv(stream.receive_fd, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC);
            if (n < 0) return any;
            any = true;
            arrived(buffer, std::min(static_cast<std::size_t>(n), capacity));
        }
    }
};

}  // namespace

int socket_in_namespace(const std::string& netns, int family, int type, std::string& error) {
    int fd = -1;
    // A socket belongs to the namespace of the thread that made it: a thread of its own moves
    // there, so that this one stays where it is.
    const auto make = [&] {
        if (!netns.empty()) {
            const int ns = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
            if (ns < 0) {
                error = os_error("namespace " + netns);
                return;
            }
            // Moves only the calling thread, which ends once the socket is made, so nothing has to
            // be moved back.
            const int moved = ::setns(ns, CLONE_NEWNET);
            ::close(ns);
            if (moved != 0) {
                error = os_error("setns " + netns);
                return;
            }
        }
        fd = ::socket(family, type | SOCK_CLOEXEC, 0);
        if (fd < 0) error = os_error("socket");
    };
    if (netns.empty()) {
        make();
    } else {
        // Joined at once, because the thread writes this frame's `fd` and the caller's `error` by
        // reference.
        std::thread(make).join();
    }
    return fd;
}

// Port 0 lets the kernel pick a free port. The caller owns the descriptor returned.
int bound_udp_socket(const std::string& netns, const std::string& address, std::uint16_t port, std::string& error) {
    const int fd = socket_in_namespace(netns, AF_INET, SOCK_DGRAM, error);
    if (fd < 0) return -1;
    // Beyond the system's limit where the caller may (root); else up to it.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &RECEIVE_BUFFER, sizeof(RECEIVE_BUFFER)) != 0) {
        (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &RECEIVE_BUFFER, sizeof(RECEIVE_BUFFER));
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
    } else if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0) {
        error = os_error("bind " + address + ":" + std::to_string(port));
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

std::string StreamReport::describe() const {
    std::string text = "sent " + std::to_string(sent) + ", received " + std::to_string(received);
    text += ", out of order " + std::to_string(out_of_order);
    if (first_out_of_order) {
        text += " (the first: #" + std::to_string(first_out_of_order->first) + " came after #" +
                std::to_string(first_out_of_order->second) + ")";
    }
    text += ", duplicates " + std::to_string(duplicates) + ", damaged " + std::to_string(damaged);
    if (first_missing) text += ", the first missing #" + std::to_string(*first_missing);
    if (!send_error.empty()) text += ", " + send_error;
    return text + ", in " + std::to_string(elapsed.count()) + " ms";
}

std::vector<StreamReport> run_numbered_streams(const std::vector<NumberedStream>& streams, const StreamPacing& pacing) {
    const auto start = Clock::now();
    std::vector<Live> live;
    live.reserve(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // The low eight bits hold the stream's index, so up to 256 streams have different tags. A
        // datagram that strays into another stream's socket is then counted as damaged there.
        const auto tag = static_cast<std::uint32_t>(::getpid()) << 8 | static_cast<std::uint32_t>(i);
        live.push_back(Live{streams[i], tag, {}, std::vector<bool>(pacing.count), 0, start});
    }
    std::vector<std::uint8_t> buffer(65536);
    auto progress = start;
    for (;;) {
        std::vector<pollfd> waiting;
        for (auto& one : live) {
            one.send_burst(pacing, buffer.data());
            if (!one.finished(pacing.count)) waiting.push_back({one.stream.receive_fd, POLLIN, 0});
        }
        if (waiting.empty()) break;
        (void)::poll(waiting.data(), waiting.size(), 100);
        bool any = false;
        // The drain stands left of `||` so that it runs for every stream, whatever came before.
        // Finished streams are drained too, so their late duplicates still count while others run.
        for (auto& one : live) any = one.drain(buffer.data(), buffer.size()) || any;
        const auto now = Clock::now();
        if (any) {
            progress = now;
        } else if (now - progress > pacing.stall_limit) {
            // `progress` is shared: one stream that still receives keeps the stalled ones waiting
            // too.
            break;
        }
    }
    std::vector<StreamReport> reports;
    for (auto& one : live) {
        const auto missing = std::find(one.seen.begin(), one.seen.end(), false);
        if (missing != one.seen.end()) one.report.first_missing = static_cast<std::uint32_t>(missing - one.seen.begin());
        // Ends at the last distinct arrival, so the stall wait is left out; zero if none came.
        one.report.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(one.last_arrival - start);
        reports.push_back(one.report);
    }
    return reports;
}

}  // namespace ostrel::test
