#pragma once
// TCP byte streams for tests of the tunnel in network namespaces (Linux): a connected pair across
// namespaces, and a transfer whose every byte says where it lies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tunnel/numbered_stream.h"

namespace ostrel::test {

// A byte stream in which every 4-byte word says where it lies, so that a lost, repeated or
// misplaced piece shows.
inline std::uint8_t stream_byte(std::size_t at) {
    const std::uint32_t word = static_cast<std::uint32_t>(at / 4) * 2654435761u;
    return static_cast<std::uint8_t>(word >> (8 * (at % 4)));
}

struct TcpTransfer {
    std::size_t received = 0;
    std::optional<std::size_t> first_wrong;  // where the first byte that differs lies
    std::string error;
};

// Sends `total` bytes of the stream on `from`, then ends it, and reads on `to` until its end.
inline TcpTransfer transfer(int from, int to, std::size_t total) {
    const timeval patience{30, 0};
    ::setsockopt(from, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    ::setsockopt(to, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    std::thread sender([from, total] {
        std::vector<std::uint8_t> chunk(256 * 1024);
        for (std::size_t sent = 0; sent < total;) {
            const std::size_t n = std::min(chunk.size(), total - sent);
            for (std::size_t i = 0; i < n; ++i) chunk[i] = stream_byte(sent + i);
            for (std::size_t done = 0; done < n;) {
                const ssize_t w = ::send(from, chunk.data() + done, n - done, MSG_NOSIGNAL);
                if (w <= 0) return;  // the receiver reports what is missing
                done += static_cast<std::size_t>(w);
            }
            sent += n;
        }
        ::shutdown(from, SHUT_WR);
    });
    TcpTransfer result;
    std::vector<std::uint8_t> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::recv(to, buffer.data(), buffer.size(), 0);
        if (n == 0) break;
        if (n < 0) {
            result.error = std::strerror(errno);
            break;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) && !result.first_wrong; ++i) {
            if (buffer[i] != stream_byte(result.received + i)) result.first_wrong = result.received + i;
        }
        result.received += static_cast<std::size_t>(n);
    }
    ::shutdown(from, SHUT_RDWR);  // a sender still waiting gives up
    sender.join();
    return result;
}

// A connected pair: the client end in this namespace, the other accepted in the relay's, on the
// relay's tunnel address.
struct TcpPair {
    int client = -1, relay = -1;
    ~TcpPair() {
        if (client >= 0) ::close(client);
        if (relay >= 0) ::close(relay);
    }
};

inline bool tcp_pair(const std::string& relay_netns, int family, const std::string& address, TcpPair& pair, std::string& error) {
    sockaddr_storage where{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&where);
        a->sin_family = AF_INET;
        a->sin_port = htons(40405);
        ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
        length = sizeof(sockaddr_in);
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&where);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(40405);
        ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
        length = sizeof(sockaddr_in6);
    }
    const int listener = test::socket_in_namespace(relay_netns, family, SOCK_STREAM, error);
    if (listener < 0) return false;
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    bool ok = ::bind(listener, reinterpret_cast<sockaddr*>(&where), length) == 0 && ::listen(listener, 1) == 0;
    if (ok) {
        pair.client = test::socket_in_namespace("", family, SOCK_STREAM, error);
        ok = pair.client >= 0 && ::connect(pair.client, reinterpret_cast<sockaddr*>(&where), length) == 0;
    }
    if (ok) {
        pair.relay = ::accept(listener, nullptr, nullptr);
        ok = pair.relay >= 0;
    }
    if (!ok && error.empty()) error = std::strerror(errno);
    ::close(listener);
    return ok;
}

}  // namespace ostrel::test
