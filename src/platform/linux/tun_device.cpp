#include "platform/tun_device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
// After <net/if.h>, which declares the interface request structures the TUN ioctls use.
#include <linux/if_tun.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/linux/fd.h"
#include "platform/offload_header.h"
#include "platform/offload_splitter.h"
#include "platform/tcp_coalescer.h"
#include "platform/os_error.h"

namespace ostrel {
namespace {

// The largest packet an offloading device hands over: a segmentation offload packet is at most
// 64 KiB.
constexpr std::size_t LARGEST_OFFLOAD_PACKET = 65536;

struct ParsedAddress {
    int family = AF_INET;
    std::uint8_t bytes[16]{};
    std::uint8_t prefix = 0;
};

Result<ParsedAddress> parse_address(const TunAddress& address, int family) {
    ParsedAddress parsed;
    parsed.family = family;
    parsed.prefix = address.prefix;
    if (address.prefix > (family == AF_INET ? 32 : 128)) return fail("invalid IP prefix length");
    if (inet_pton(family, address.address.c_str(), parsed.bytes) != 1) {
        return fail("invalid IP address " + address.address);
    }
    return parsed;
}

// Appends one route attribute to a netlink request built in `buffer`.
void add_attribute(nlmsghdr* header, std::size_t capacity, unsigned short type, const void* data,
                   std::size_t length) {
    const std::size_t at = NLMSG_ALIGN(header->nlmsg_len);
    const std::size_t size = RTA_LENGTH(length);
    if (at + RTA_ALIGN(size) > capacity) return;  // the request buffers are sized for the largest case
    auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(header) + at);
    attribute->rta_type = type;
    attribute->rta_len = static_cast<unsigned short>(size);
    std::memcpy(RTA_DATA(attribute), data, length);
    header->nlmsg_len = static_cast<std::uint32_t>(at + RTA_ALIGN(size));
}

// Adds one address to the interface through rtnetlink and waits for the kernel's answer.
Status<> add_address(unsigned index, const ParsedAddress& address) {
    Fd sock(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!sock.valid()) return fail("netlink socket: " + last_os_error_text());

    alignas(nlmsghdr) char request[256]{};
    auto* header = reinterpret_cast<nlmsghdr*>(request);
    header->nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    header->nlmsg_type = RTM_NEWADDR;
    header->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_REPLACE;
    header->nlmsg_seq = 1;
    auto* message = static_cast<ifaddrmsg*>(NLMSG_DATA(header));
    message->ifa_family = static_cast<unsigned char>(address.family);
    message->ifa_prefixlen = address.prefix;
    message->ifa_index = index;
    // The tunnel has no neighbours to collide with: an IPv6 address is usable at once.
    message->ifa_flags = address.family == AF_INET6 ? IFA_F_NODAD : 0;
    const std::size_t length = address.family == AF_INET ? 4 : 16;
    add_attribute(header, sizeof(request), IFA_LOCAL, address.bytes, length);
    add_attribute(header, sizeof(request), IFA_ADDRESS, address.bytes, length);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(sock.get(), request, header->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof(kernel)) < 0) {
        return fail("netlink: " + last_os_error_text());
    }
    alignas(nlmsghdr) char reply[1024];
    const ssize_t n = ::recv(sock.get(), reply, sizeof(reply), 0);
    if (n < 0) return fail("netlink: " + last_os_error_text());
    const auto* answer = reinterpret_cast<const nlmsghdr*>(reply);
    if (!NLMSG_OK(answer, static_cast<unsigned>(n)) || answer->nlmsg_type != NLMSG_ERROR) {
        return fail("netlink: unexpected answer");
    }
    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(answer));
    if (error->error != 0) return fail(os_error_text(-error->error));
    return ok_status();
}

// MTU and the up flag through the classic interface ioctls.
Status<> set_mtu_and_up(const std::string& name, int mtu) {
    Fd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!sock.valid()) return fail("socket: " + last_os_error_text());
    ifreq request{};
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    request.ifr_mtu = mtu;
    if (::ioctl(sock.get(), SIOCSIFMTU, &request) < 0) return fail("MTU: " + last_os_error_text());
    if (::ioctl(sock.get(), SIOCGIFFLAGS, &request) < 0) return fail("flags: " + last_os_error_text());
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (::ioctl(sock.get(), SIOCSIFFLAGS, &request) < 0) return fail("flags: " + last_os_error_text());
    return ok_status();
}

// What an offloading device needs beyond a plain one: the header before every packet, room for
// a 64 KiB packet, the splitter that hands it out in wire-sized pieces (the reader's), and the
// coalescer that joins segments on their way in (the writer's).
struct Offload {
    explicit Offload(EnabledSegmentation kinds) : enabled(kinds), packet(LARGEST_OFFLOAD_PACKET) {}
    EnabledSegmentation enabled;
    std::vector<std::uint8_t> packet;
    OffloadSplitter splitter;
    TcpCoalescer coalescer;
};

// The device's descriptor as opened, with its offloads when the kernel took them.
struct OpenedTun {
    Fd fd;
    std::string name;
    std::unique_ptr<Offload> offload;
};

class LinuxTunDevice final : public TunDevice {
public:
    LinuxTunDevice(OpenedTun tun, Fd wake, unsigned index)
        : tun_(std::move(tun.fd)),
          wake_(std::move(wake)),
          name_(std::move(tun.name)),
          index_(index),
          offload_(std::move(tun.offload)) {}

    Result<std::string> interface_name() const override { return name_; }
    Result<std::uint32_t> interface_index() const override { return std::uint32_t{index_}; }

    WaitResult wait_readable() override {
        pollfd fds[2] = {{tun_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        // Pieces of a packet read before are waiting already: only the wake event is looked at.
        const bool pieces_left = offload_ && offload_->splitter.pending();
        for (;;) {
            const int n = ::poll(fds, 2, pieces_left ? 0 : -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return {Wait::Failed, last_os_error_text()};
            // The wake event wins: a stop must not wait behind a stream of packets.
            if (fds[1].revents & POLLIN) return Wait::Woken;
            if (pieces_left || (fds[0].revents & POLLIN)) return Wait::Readable;
            // POLLERR or POLLHUP: the interface went away under the device.
            return {Wait::Failed, os_error_text(EBADFD)};
        }
    }

    void wake() override {
        const std::uint64_t one = 1;
        // The counter stays non-zero (nobody reads it), so the event stays signalled.
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof(one));
    }

    PacketIo read_packet(std::span<std::uint8_t> buffer) override {
        if (offload_) return read_offloaded(buffer);
        // One spare byte tells a packet that filled the buffer from one that did not fit.
        std::uint8_t spare = 0;
        iovec parts[2] = {{buffer.data(), buffer.size()}, {&spare, 1}};
        const PacketIo read = read_parts(parts);
        if (read.kind == PacketIo::Kind::Packet && read.length > buffer.size()) return PacketIo::dropped();
        return read;
    }

    Status<> write_packet(std::span<const std::uint8_t> packet) override {
        // An offloading device takes a header before each packet: here one that asks for nothing.
        return offload_ ? write_parts(PLAIN_OFFLOAD_HEADER, packet) : write_parts(packet, {});
    }

    Status<> write_packets(std::span<const std::span<const std::uint8_t>> packets) override {
        if (!offload_) return TunDevice::write_packets(packets);
        Status<> result = ok_status();
        offload_->coalescer.write_all(packets, [&](std::span<const std::uint8_t> header, std::span<const std::uint8_t> packet) {
            if (auto written = write_parts(header, packet); !written && result) result = std::move(written);
        });
        return result;
    }

private:
    template <std::size_t N>
    PacketIo read_parts(iovec (&parts)[N]) {
        const ssize_t n = ::readv(tun_.get(), parts, static_cast<int>(N));
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return PacketIo::nothing();
            return PacketIo::failed(last_os_error_text());
        }
        if (n == 0) return PacketIo::nothing();
        return PacketIo::packet(static_cast<std::size_t>(n));
    }

    // One write of up to two parts, the second possibly empty.
    Status<> write_parts(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
        iovec parts[2] = {{const_cast<std::uint8_t*>(first.data()), first.size()},
                          {const_cast<std::uint8_t*>(second.data()), second.size()}};
        const ssize_t n = ::writev(tun_.get(), parts, second.empty() ? 1 : 2);
        if (n < 0) return fail(last_os_error_text());
        if (static_cast<std::size_t>(n) != first.size() + second.size()) return fail("short write to the TUN device");
        return ok_status();
    }

    // The next piece of the packet read before, or else a new packet, its header read apart.
    PacketIo read_offloaded(std::span<std::uint8_t> buffer) {
        Offload& offload = *offload_;
        if (!offload.splitter.pending()) {
            std::array<std::uint8_t, OFFLOAD_HEADER_SIZE> header{};
            std::uint8_t spare = 0;
            iovec parts[3] = {{header.data(), header.size()}, {offload.packet.data(), offload.packet.size()}, {&spare, 1}};
            const PacketIo read = read_parts(parts);
            if (read.kind != PacketIo::Kind::Packet) return read;
            if (read.length < header.size() || read.length - header.size() > offload.packet.size()) {
                return PacketIo::dropped();
            }
            const auto packet = std::span(offload.packet).first(read.length - header.size());
            if (!offload.splitter.start(decode_offload_header(header, offload.enabled), packet)) return PacketIo::dropped();
        }
        const auto piece = offload.splitter.take(buffer);
        return piece ? PacketIo::packet(*piece) : PacketIo::dropped();
    }

    Fd tun_;
    Fd wake_;
    std::string name_;
    unsigned index_;
    std::unique_ptr<Offload> offload_;  // none on a plain device
};

// Opens the device named `name`; with `offload`, asks for the offload header and TCP
// segmentation and checksum offloads, and falls back to a plain device when the kernel refuses.
Result<OpenedTun> open_tun(const std::string& name, bool offload) {
    Fd tun(::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!tun.valid()) return fail("/dev/net/tun: " + last_os_error_text());
    ifreq request{};
    request.ifr_flags = static_cast<short>(IFF_TUN | IFF_NO_PI | (offload ? IFF_VNET_HDR : 0));
    std::memcpy(request.ifr_name, name.c_str(), name.size());
    // Not made persistent: the interface goes away when this descriptor is closed.
    if (::ioctl(tun.get(), TUNSETIFF, &request) < 0) {
        if (offload) return open_tun(name, false);
        return fail("TUNSETIFF: " + last_os_error_text());
    }
    OpenedTun opened{std::move(tun), std::string(request.ifr_name, strnlen(request.ifr_name, IFNAMSIZ)), nullptr};
    if (!offload) return opened;
    const unsigned wanted = TUN_F_CSUM | TUN_F_TSO4 | TUN_F_TSO6;
    if (::ioctl(opened.fd.get(), TUNSETOFFLOAD, wanted) < 0) {
        opened.fd = Fd();  // the interface goes with it, so that the name is free again
        return open_tun(name, false);
    }
    opened.offload = std::make_unique<Offload>(EnabledSegmentation{true, true});
    return opened;
}

}  // namespace

Result<std::unique_ptr<TunDevice>> TunDevice::create(const TunSpec& spec) {
    if (spec.name.empty() || spec.name.size() >= IFNAMSIZ) return fail("invalid interface name");
    std::vector<ParsedAddress> addresses;
    if (spec.ipv4) {
        auto parsed = parse_address(*spec.ipv4, AF_INET);
        if (!parsed) return fail(parsed.error());
        addresses.push_back(*parsed);
    }
    for (const TunAddress& address : spec.ipv6) {
        auto parsed = parse_address(address, AF_INET6);
        if (!parsed) return fail(parsed.error());
        addresses.push_back(*parsed);
    }

    auto opened = open_tun(spec.name, spec.offload);
    if (!opened) return fail(opened.error());
    const std::string name = opened->name;
    const unsigned index = if_nametoindex(name.c_str());
    if (index == 0) return fail("interface index: " + last_os_error_text());

    if (auto done = set_mtu_and_up(name, spec.mtu); !done) return fail(done.error());
    for (const ParsedAddress& address : addresses) {
        if (auto done = add_address(index, address); !done) return fail("address: " + done.error());
    }

    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) return fail("eventfd: " + last_os_error_text());
    return std::unique_ptr<TunDevice>(new LinuxTunDevice(std::move(*opened), std::move(wake), index));
}

}  // namespace ostrel
