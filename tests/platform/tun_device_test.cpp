// The Linux TUN device: made inside a network namespace of the test's own, never the root one.
#include "platform/tun_device.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

// stat follows the link to the namespace itself, whose inode number identifies it, so equal
// numbers mean the same namespace. Empty when the path cannot be examined, as may happen for
// another user's process.
std::optional<ino_t> namespace_of(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return std::nullopt;
    return info.st_ino;
}

// Moves the calling thread into a new network namespace and checks that it is neither the one
// it came from nor the first process's (when that one can be read at all).
bool enter_own_namespace() {
    // unshare moves only the calling thread, so the path goes through thread-self; /proc/self
    // would show the main thread's namespace.
    const auto before = namespace_of("/proc/thread-self/ns/net");
    if (!before || ::unshare(CLONE_NEWNET) != 0) return false;
    const auto now = namespace_of("/proc/thread-self/ns/net");
    const auto init = namespace_of("/proc/1/ns/net");
    return now && *now != *before && (!init || *now != *init);
}

// The Internet checksum: big-endian words are added, carries folded back in and the result
// inverted, so 45 00 00 54 gives 0xbaab. An odd last byte counts as the high half of a word.
std::uint16_t checksum(const std::uint8_t* data, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (length % 2) sum += static_cast<std::uint32_t>(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// An ICMP echo request from `from` to `to` with `payload` bytes of data.
std::vector<std::uint8_t> echo_request(const char* from, const char* to, std::size_t payload, std::uint16_t seq) {
    // The 0xab fill is meant for the payload alone, so each of the 28 header bytes has to be set
    // below.
    std::vector<std::uint8_t> p(20 + 8 + payload, 0xab);
    p[0] = 0x45;
    p[1] = 0;
    p[2] = static_cast<std::uint8_t>(p.size() >> 8);
    p[3] = static_cast<std::uint8_t>(p.size());
    p[4] = p[5] = p[6] = p[7] = 0;
    p[8] = 64;
    p[9] = 1;
    p[10] = p[11] = 0;
    inet_pton(AF_INET, from, &p[12]);
    inet_pton(AF_INET, to, &p[16]);
    // The checksum field lies inside the summed bytes and must be zero until the sum is taken. The
    // first byte, 0x45, declares five 32-bit words, hence 20 bytes.
    const std::uint16_t header_sum = checksum(p.data(), 20);
    p[10] = static_cast<std::uint8_t>(header_sum >> 8);
    p[11] = static_cast<std::uint8_t>(header_sum);
    std::uint8_t* icmp = &p[20];
    icmp[0] = 8;
    icmp[1] = 0;
    icmp[2] = icmp[3] = 0;
    icmp[4] = 0x12;
    icmp[5] = 0x34;
    icmp[6] = static_cast<std::uint8_t>(seq >> 8);
    icmp[7] = static_cast<std::uint8_t>(seq);
    // ICMP over IPv4 has no pseudo-header: the sum covers just its own header and data.
    const std::uint16_t icmp_sum = checksum(icmp, 8 + payload);
    icmp[2] = static_cast<std::uint8_t>(icmp_sum >> 8);
    icmp[3] = static_cast<std::uint8_t>(icmp_sum);
    return p;
}

// Reads the next packet, waiting a bounded time for it.
std::size_t read_within(TunDevice& tun, std::span<std::uint8_t> buffer) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        // A dropped packet is passed over like an empty queue, and 0 comes back when three seconds
        // bring none that fits.
        if (const PacketIo read = tun.read_packet(buffer); read.kind == PacketIo::Kind::Packet) return read.length;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// The suite shares one network namespace, entered once by the thread that runs the tests and not
// left afterwards. Each device made in it has a name of its own, so tests do not collide.
class TunDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        namespace_ready_ = enter_own_namespace();
    }
    void SetUp() override {
        // Without the new namespace the tests would make devices in the one the process started
        // in, so they are skipped.
        if (!namespace_ready_) GTEST_SKIP() << "needs root to make a network namespace";
    }
    static TunSpec spec(const char* name) {
        TunSpec s;
        s.name = name;
        s.mtu = 1420;
        s.ipv4 = TunAddress{"10.91.0.1", 24};
        s.ipv6 = {TunAddress{"fd91::1", 64}};
        return s;
    }
    // IPv4 only, IPv6 switched off: the kernel would send its own solicitations and listener
    // reports through the device.
    static std::unique_ptr<TunDevice> quiet_device(const char* name, bool offload = true) {
        TunSpec s = spec(name);
        s.ipv6.clear();
        s.offload = offload;
        auto made = TunDevice::create(s);
        if (!made) return nullptr;
        // This knob exists only once the interface does, so the kernel may already have sent
        // packets before it is written; the loop below removes them.
        const std::string knob = std::string("/proc/sys/net/ipv6/conf/") + name + "/disable_ipv6";
        if (FILE* f = std::fopen(knob.c_str(), "w")) {
            std::fputs("1", f);
            std::fclose(f);
        }
        // Reading until nothing waits leaves a test with only the packets it causes itself.
        std::array<std::uint8_t, 1600> drain{};
        while ((*made)->read_packet(drain).kind != PacketIo::Kind::Nothing) {
        }
        return std::move(made.value());
    }
    // Set once by SetUpTestSuite before the first test runs; static because that function has no
    // fixture object.
    static inline bool namespace_ready_ = false;
};

TEST_F(TunDeviceTest, MadeWithItsNameMtuAndAddressesAndGoneWhenClosed) {
    auto made = TunDevice::create(spec("ostreltest0"));
    ASSERT_TRUE(made) << made.error();
    auto& tun = **made;
    EXPECT_EQ(*tun.interface_name(), "ostreltest0");
    EXPECT_EQ(*tun.interface_index(), if_nametoindex("ostreltest0"));

    // The settings are read back from the kernel rather than from the device object. One request
    // serves all three calls, as each overwrites the union behind the name and leaves ifr_name in
    // place.
    const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "ostreltest0");
    ASSERT_EQ(::ioctl(sock, SIOCGIFMTU, &request), 0);
    EXPECT_EQ(request.ifr_mtu, 1420);
    ASSERT_EQ(::ioctl(sock, SIOCGIFFLAGS, &request), 0);
    EXPECT_TRUE(request.ifr_flags & IFF_UP);
    ASSERT_EQ(::ioctl(sock, SIOCGIFADDR, &request), 0);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&request.ifr_addr)->sin_addr, text, sizeof(text));
    EXPECT_STREQ(text, "10.91.0.1");
    ::close(sock);

    // Destroying the object has to take the interface with it; if_nametoindex gives 0 for a name
    // that does not exist.
    made.value().reset();
    EXPECT_EQ(if_nametoindex("ostreltest0"), 0u);
}

// With the offload header before each packet and without it.
TEST_F(TunDeviceTest, PacketsGoBothWaysAndOversizedOnesAreDropped) {
    for (const bool offload : {true, false}) {
        SCOPED_TRACE(offload ? "offloads" : "plain");
        auto device = quiet_device(offload ? "ostreltest1" : "ostreltest4", offload);
        ASSERT_TRUE(device);
        auto& tun = *device;
        std::array<std::uint8_t, 1600> buffer{};

        // The kernel answers an echo request to its own address back through the device.
        ASSERT_TRUE(tun.write_packet(echo_request("10.91.0.2", "10.91.0.1", 1200, 1)));
        EXPECT_EQ(tun.wait_readable(), TunDevice::Wait::Readable);
        // The reply is 20 + 8 + 1200 = 1228 bytes, too large for 100. The failed read must still
        // consume it, or the next read would return sequence 1 instead of 2.
        std::span<std::uint8_t> small(buffer.data(), 100);
        EXPECT_EQ(tun.read_packet(small).kind, PacketIo::Kind::Dropped) << "a packet larger than the buffer is dropped";

        ASSERT_TRUE(tun.write_packet(echo_request("10.91.0.2", "10.91.0.1", 56, 2)));
        const std::size_t n = read_within(tun, buffer);
        // 20 bytes of IPv4 header, 8 of ICMP header and 56 of data.
        ASSERT_EQ(n, 84u);
        EXPECT_EQ(buffer[20], 0) << "echo reply";
        EXPECT_EQ(buffer[27], 2) << "sequence of the second request";
        // The reply's destination must be the request's source; the second packet is built only to
        // get that address in binary form.
        EXPECT_EQ(std::memcmp(&buffer[16], &echo_request("10.91.0.2", "10.91.0.1", 0, 0)[12], 4), 0);
        EXPECT_EQ(tun.read_packet(buffer).kind, PacketIo::Kind::Nothing) << "nothing more is waiting";
    }
}

// The pause gives the main thread time to be blocked in the wait when the wake comes. A quiet
// device matters here, since a stray packet could end the wait as Readable. The second wait, after
// the join, shows that the first did not use up the signal.
TEST_F(TunDeviceTest, WakeEndsAWaitAndStaysSignalled) {
    auto device = quiet_device("ostreltest2");
    ASSERT_TRUE(device);
    auto& tun = *device;
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tun.wake();
    });
    EXPECT_EQ(tun.wait_readable(), TunDevice::Wait::Woken);
    waker.join();
    EXPECT_EQ(tun.wait_readable(), TunDevice::Wait::Woken);
}

TEST_F(TunDeviceTest, RefusesBadAdapterDescriptions) {
    struct Case {
        TunSpec spec;
        const char* error;
    };
    // Each case spoils one field of a valid description: a prefix one past the limit of 32 or 128
    // bits, or an address with only three parts.
    TunSpec v4 = spec("ostreltest3");
    v4.ipv4->prefix = 33;
    TunSpec v6 = spec("ostreltest3");
    v6.ipv6[0].prefix = 129;
    TunSpec unreadable = spec("ostreltest3");
    unreadable.ipv4->address = "10.91.0";
    for (const Case& c : {Case{v4, "invalid IP prefix length"}, Case{v6, "invalid IP prefix length"},
                          Case{unreadable, "invalid IP address 10.91.0"}}) {
        auto made = TunDevice::create(c.spec);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), c.error);
        EXPECT_EQ(if_nametoindex("ostreltest3"), 0u) << "nothing is left behind";
    }
}

}  // namespace
}  // namespace ostrel
