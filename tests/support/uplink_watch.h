/*
 * Captures outgoing packets on one interface through a packet socket and keeps a text line for
 * each that should not be there. The constructor opens and binds the socket and starts a thread;
 * that thread filters packets by direction, has describe() classify them, and appends under a
 * mutex what it reports. Callers check ok() first, then take copies through leaks() while the
 * capture goes on.
 */
#pragma once
// For tests of the tunnel in network namespaces (Linux): watches what this namespace sends on
// one interface, to find packets that leave in the clear.
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/ip6.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::test {

// Watches the packets this namespace sends on its uplink and keeps every IP packet to an address
// beyond the link that is not the tunnel's own UDP to the relay: what would leave in the clear.
class UplinkWatch {
public:
    // Each relay endpoint must be spelled as describe() builds it: address, space, udp, space,
    // decimal port.
    UplinkWatch(const std::string& uplink, std::vector<std::string> relay_endpoints)
        : relays_(std::move(relay_endpoints)) {
        // SOCK_DGRAM strips the link header, so each packet starts at its IP header, as describe()
        // expects.
        fd_ = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ALL));
        sockaddr_ll where{};
        where.sll_family = AF_PACKET;
        where.sll_protocol = htons(ETH_P_ALL);
        where.sll_ifindex = static_cast<int>(::if_nametoindex(uplink.c_str()));
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0;
        if (ok_) reader_ = std::thread([this] { read(); });
    }
    ~UplinkWatch() {
        // The flag and the join come before the close because the thread still uses the
        // descriptor; the poll timeout bounds the wait to about 50 ms.
        done_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    // When false no thread runs, so an empty leaks() proves nothing.
    bool ok() const { return ok_; }
    std::vector<std::string> leaks() {
        std::lock_guard lock(mutex_);
        return leaks_;
    }

private:
    void read() {
        std::uint8_t packet[2048];
        while (!done_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            sockaddr_ll from{};
            socklen_t length = sizeof(from);
            const ssize_t n = ::recvfrom(fd_, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // The socket also sees arriving packets; only those sent count.
            if (n <= 0 || from.sll_pkttype != PACKET_OUTGOING) continue;
            if (auto leak = describe(packet, static_cast<std::size_t>(n), ntohs(from.sll_protocol))) {
                std::lock_guard lock(mutex_);
                leaks_.push_back(*leak);
            }
        }
    }

    std::optional<std::string> describe(const std::uint8_t* p, std::size_t n, unsigned protocol) const {
        char text[INET6_ADDRSTRLEN] = {};
        unsigned next = 0;
        const std::uint8_t* payload = nullptr;
        if (protocol == ETH_P_IP && n >= sizeof(iphdr)) {
            iphdr ip;
            std::memcpy(&ip, p, sizeof(ip));
            const std::uint32_t dst = ntohl(ip.daddr);
            if ((dst >> 28) == 0xE || dst == 0xFFFFFFFF) return std::nullopt;  // multicast, broadcast
            ::inet_ntop(AF_INET, &ip.daddr, text, sizeof(text));
            next = ip.protocol;
            // ihl counts 32-bit words: 5 gives a 20-byte header, so at least 28 bytes are needed
            // before the UDP header can be read.
            payload = n >= ip.ihl * 4u + sizeof(udphdr) ? p + ip.ihl * 4u : nullptr;
        } else if (protocol == ETH_P_IPV6 && n >= sizeof(ip6_hdr)) {
            ip6_hdr ip;
            std::memcpy(&ip, p, sizeof(ip));
            const std::uint8_t* dst = ip.ip6_dst.s6_addr;
            // Skips multicast (first byte FF) and link-local fe80::/10: the mask keeps the top two
            // bits, so FE BF is skipped and FE C0 is not.
            if (dst[0] == 0xFF || (dst[0] == 0xFE && (dst[1] & 0xC0) == 0x80)) return std::nullopt;
            ::inet_ntop(AF_INET6, &ip.ip6_dst, text, sizeof(text));
            next = ip.ip6_nxt;
            payload = n >= sizeof(ip6_hdr) + sizeof(udphdr) ? p + sizeof(ip6_hdr) : nullptr;
        } else {
            return std::nullopt;  // ARP and the like
        }
        std::string where(text);
        if (where.starts_with("10.99.1.") || where.starts_with("fd99:1::")) return std::nullopt;  // the link itself
        if (next == IPPROTO_UDP && payload != nullptr) {
            udphdr udp;
            std::memcpy(&udp, payload, sizeof(udp));
            const std::string endpoint = where + " udp " + std::to_string(ntohs(udp.dest));
            for (const auto& relay : relays_) {
                if (endpoint == relay) return std::nullopt;
            }
            return endpoint;
        }
        // Also reached by UDP too short to hold its header, which is therefore reported rather
        // than dropped.
        return where + " protocol " + std::to_string(next);
    }

    std::vector<std::string> relays_;
    int fd_ = -1;
    bool ok_ = false;
    std::atomic<bool> done_{false};
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> leaks_;
};

}  // namespace ostrel::test
