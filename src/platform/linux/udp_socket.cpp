#include "platform/linux/linux_udp_socket.h"

#include <netinet/udp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/os_error.h"
#include "platform/socket_convert.h"

namespace ostrel {
namespace {

// Messages per system call of the batched calls: their headers live on the stack.
constexpr std::size_t kMaxBatch = 64;
// Datagrams per sendmmsg when runs are segmented: each is one part of a message.
constexpr std::size_t kMaxParts = 256;

// What a failed receive means, from errno.
PacketIo receive_error() {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return PacketIo::nothing();
    // An ICMP error about an earlier datagram: the peer may come back, the socket is fine.
    if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH) return PacketIo::dropped();
    return PacketIo::failed(last_os_error_text());
}

// The segment size of a run, as the control message of its send.
struct SegmentControl {
    alignas(cmsghdr) char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
};

void set_segment_size(msghdr& header, SegmentControl& control, std::size_t size) {
    header.msg_control = control.bytes;
    header.msg_controllen = sizeof(control.bytes);
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_UDP;
    c->cmsg_type = UDP_SEGMENT;
    c->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
    const auto value = static_cast<std::uint16_t>(size);
    std::memcpy(CMSG_DATA(c), &value, sizeof(value));
}

}  // namespace

Status<> LinuxUdpSocket::connect(const SocketAddress& peer) {
    sockaddr_storage storage{};
    const socklen_t length = to_sockaddr(peer, storage);
    if (::connect(fd_.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return fail(last_os_error_text());
    return ok_status();
}

Status<> LinuxUdpSocket::set_read_timeout(std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) return fail(last_os_error_text());
    return ok_status();
}

Status<> LinuxUdpSocket::send(std::span<const std::uint8_t> datagram) {
    if (::send(fd_.get(), datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0) return fail(last_os_error_text());
    return ok_status();
}

// Segmented sends are tried until the system refuses one; coalesced receives where the system
// offers them (a read must then take a whole run: see CoalescedReads).
void LinuxUdpSocket::use_offloads() {
    segmenting_.store(true, std::memory_order_relaxed);
    std::lock_guard lock(read_mutex_);
    const int on = 1;
    if (!reads_ && ::setsockopt(fd_.get(), SOL_UDP, UDP_GRO, &on, sizeof(on)) == 0) {
        reads_ = std::make_unique<udp_offload::CoalescedReads>();
    }
}

PacketIo LinuxUdpSocket::receive(std::span<std::uint8_t> buffer) {
    if (coalescing()) {
        PacketIo result;
        const std::span<std::uint8_t> one[] = {buffer};
        (void)receive_coalesced(one, std::span(&result, 1));
        return result;
    }
    const ssize_t n = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_TRUNC);
    if (n < 0) return receive_error();
    if (static_cast<std::size_t>(n) > buffer.size()) return PacketIo::dropped();
    return PacketIo::packet(static_cast<std::size_t>(n));
}

// recvmmsg: the read time-out applies to the wait for the first datagram only
// (MSG_WAITFORONE); an error after some datagrams is reported by the next call.
std::size_t LinuxUdpSocket::receive_batch(std::span<const std::span<std::uint8_t>> buffers,
                                          std::span<PacketIo> results) {
    if (coalescing()) return receive_coalesced(buffers, results);
    const std::size_t count = std::min({buffers.size(), results.size(), kMaxBatch});
    if (count <= 1) return UdpSocket::receive_batch(buffers, results);
    std::array<mmsghdr, kMaxBatch> messages{};
    std::array<iovec, kMaxBatch> parts{};
    for (std::size_t i = 0; i < count; ++i) {
        parts[i] = {buffers[i].data(), buffers[i].size()};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = ::recvmmsg(fd_.get(), messages.data(), static_cast<unsigned>(count), MSG_WAITFORONE, nullptr);
    if (n <= 0) {
        results[0] = n == 0 ? PacketIo::nothing() : receive_error();
        return 1;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const bool cut = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0;
        results[i] = cut ? PacketIo::dropped() : PacketIo::packet(messages[i].msg_len);
    }
    return static_cast<std::size_t>(n);
}

// What was read before goes out first; a new read waits as recvmmsg does above.
std::size_t LinuxUdpSocket::receive_coalesced(std::span<const std::span<std::uint8_t>> buffers,
                                              std::span<PacketIo> results) {
    if (buffers.empty() || results.empty()) return 0;
    std::lock_guard lock(read_mutex_);
    if (!reads_->pending()) {
        const int n = reads_->read(fd_.get(), MSG_WAITFORONE);
        if (n <= 0) {
            results[0] = n == 0 ? PacketIo::nothing() : receive_error();
            return 1;
        }
    }
    return reads_->deliver(buffers, results);
}

std::size_t LinuxUdpSocket::send_batch(std::span<const std::span<const std::uint8_t>> datagrams) {
    if (datagrams.size() <= 1) return UdpSocket::send_batch(datagrams);
    return send_messages(datagrams, segmenting());
}

// sendmmsg stops at the first message that fails: a datagram alone is dropped, and the call goes
// on with the next. A run that fails goes again one datagram to a message; when the system
// refuses segmented sends as such (EIO, EINVAL), it is not asked again.
std::size_t LinuxUdpSocket::send_messages(std::span<const std::span<const std::uint8_t>> datagrams, bool segment) {
    std::size_t sent = 0;
    std::size_t next = 0;
    while (next < datagrams.size()) {
        const bool runs = segment && segmenting();
        std::array<mmsghdr, kMaxBatch> messages{};
        std::array<iovec, kMaxParts> parts{};
        std::array<SegmentControl, kMaxBatch> controls;
        std::array<std::size_t, kMaxBatch> lengths{};  // datagrams of each message
        std::size_t count = 0;
        std::size_t used = 0;
        for (std::size_t at = next; at < datagrams.size() && count < kMaxBatch;) {
            const std::size_t run = runs ? udp_offload::run_length(datagrams, at) : 1;
            if (used + run > kMaxParts) break;
            for (std::size_t i = 0; i < run; ++i) {
                const auto& datagram = datagrams[at + i];
                parts[used + i] = {const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
            }
            msghdr& header = messages[count].msg_hdr;
            header.msg_iov = &parts[used];
            header.msg_iovlen = run;
            if (run > 1) set_segment_size(header, controls[count], datagrams[at].size());
            lengths[count++] = run;
            used += run;
            at += run;
        }
        const int n = ::sendmmsg(fd_.get(), messages.data(), static_cast<unsigned>(count), MSG_NOSIGNAL);
        if (n > 0) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) next += lengths[i];
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) sent += lengths[i];
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (lengths[0] > 1) {
            if (errno == EIO || errno == EINVAL) segmenting_.store(false, std::memory_order_relaxed);
            sent += send_messages(datagrams.subspan(next, lengths[0]), false);
            next += lengths[0];
        } else {
            ++next;  // the datagram failed: dropped
        }
    }
    return sent;
}

Result<std::unique_ptr<UdpSocket>> UdpSocket::bind_any(bool v6) {
    Fd fd(::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return fail(last_os_error_text());
    sockaddr_storage storage{};
    const socklen_t length = any_sockaddr(v6, storage);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&storage), length) != 0) return fail(last_os_error_text());
    return std::unique_ptr<UdpSocket>(std::make_unique<LinuxUdpSocket>(std::move(fd)));
}

}  // namespace ostrel
