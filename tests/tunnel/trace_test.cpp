/*
 * Feeds hand-built packets and made-up clock times to the trace code, so the timing figures are
 * exact and nothing has to sleep. Requests and replies meet in a shared TraceStats: a request
 * leaves a pending entry, a matching reply turns it into a round-trip sample, and take_trace_row
 * formats the figures and uses up the samples. The last test works on real files in a temporary
 * directory instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tunnel/trace.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// An IPv4 ICMP packet: header length `ihl` words, then type, code, checksum, id, sequence.
std::vector<std::uint8_t> icmp(std::uint8_t type, std::uint16_t id, std::uint16_t seq, int ihl = 5,
                               std::size_t size = 0) {
    // The length defaults to header plus 8 bytes. A given size is applied last, after the fields
    // are written, so 31 with a 6-word header cuts just the final sequence byte.
    std::vector<std::uint8_t> p(static_cast<std::size_t>(ihl) * 4 + 8, 0);
    p[0] = static_cast<std::uint8_t>(0x40 | ihl);
    p[9] = 1;
    const std::size_t h = static_cast<std::size_t>(ihl) * 4;
    p[h] = type;
    p[h + 4] = static_cast<std::uint8_t>(id >> 8);
    p[h + 5] = static_cast<std::uint8_t>(id);
    p[h + 6] = static_cast<std::uint8_t>(seq >> 8);
    p[h + 7] = static_cast<std::uint8_t>(seq);
    if (size) p.resize(size);
    return p;
}

TEST(Trace, HeadingsHaveTheirWidths) {
    EXPECT_EQ(std::string(TRACE_HEADING_1).size(), 73u);
    EXPECT_EQ(std::string(TRACE_HEADING_2).size(), 80u);
}

TEST(Trace, EmptyRow) {
    TraceStats stats;
    EXPECT_EQ(take_trace_row(stats, 2s),
              "    2s |    0 0.000 0.000 |    0 0.000 0.000 |   0      0.0      0.0      0\n");
}

TEST(Trace, RowFromTimingsAndMatchedEchoes) {
    TraceStats stats;
    // Count, total and longest: 10 ms over 4 gives the mean 2.500, and 4500us prints as 4.500. The
    // inbound maximum is wider than its column and must come out whole.
    stats.outbound = {4, 10ms, 4500us};
    stats.inbound = {12345, 1s, 123456ms};
    const auto t0 = TraceClock::time_point{} + 1h;
    note_echo_request(stats, icmp(8, 7, 1), t0);
    note_echo_request(stats, icmp(8, 7, 2), t0);
    note_echo_request(stats, icmp(8, 7, 3), t0);
    note_echo_reply(stats, icmp(0, 7, 1), t0 + 10ms);
    note_echo_reply(stats, icmp(0, 7, 2), t0 + 31ms);
    note_echo_reply(stats, icmp(0, 9, 9), t0 + 31ms);  // no request: not counted
    // Echoes of 10 and 31 ms give mean 20.5 and maximum 31.0; three requests less two matched
    // replies leave 1 pending. 4.6 s shows as 5s, so the time is not cut down.
    EXPECT_EQ(take_trace_row(stats, 4s + 600ms),
              "    5s |    4 2.500 4.500 | 12345 0.081 123456.000 |   2     20.5     31.0      1\n");
    // Samples belong to one row only; the timings are cumulative.
    EXPECT_EQ(take_trace_row(stats, 6s),
              "    6s |    4 2.500 4.500 | 12345 0.081 123456.000 |   0      0.0      0.0      1\n");
}

TEST(Trace, EchoRecognition) {
    const auto t0 = TraceClock::time_point{} + 1h;
    struct Case {
        std::vector<std::uint8_t> packet;
        std::size_t pending;
    };
    auto ipv6 = icmp(8, 1, 1);
    // Version 6 with the length nibble still 5, so the version alone disqualifies it.
    ipv6[0] = 0x65;
    auto udp = icmp(8, 1, 1);
    udp[9] = 17;
    const Case cases[] = {
        {icmp(8, 1, 1), 1},          // 28 bytes: qualifies
        {icmp(8, 1, 1, 6, 31), 0},   // IHL 6 needs 32 bytes
        {icmp(8, 1, 1, 6, 32), 1},
        {icmp(0, 1, 1), 0},          // a reply is not a request
        {ipv6, 0},
        {udp, 0},
        {std::vector<std::uint8_t>(19, 0x45), 0},
    };
    for (const auto& c : cases) {
        TraceStats stats;
        note_echo_request(stats, c.packet, t0);
        EXPECT_EQ(stats.pending_echoes.size(), c.pending);
    }
}

TEST(Trace, PendingTableIsEmptiedWhenOverfull) {
    TraceStats stats;
    const auto t0 = TraceClock::time_point{} + 1h;
    // The bound is inclusive, so the table ends one over the limit; emptying happens on the next
    // request, which is then stored alone. The distinct sequence numbers keep entries from
    // replacing each other.
    for (std::uint16_t i = 0; i <= MAX_PENDING_ECHOES; ++i) note_echo_request(stats, icmp(8, 1, i), t0);
    EXPECT_EQ(stats.pending_echoes.size(), MAX_PENDING_ECHOES + 1);
    note_echo_request(stats, icmp(8, 2, 0), t0);
    EXPECT_EQ(stats.pending_echoes.size(), 1u);
}

// The trace goes to a shared folder: whatever someone planted under its name stays untouched.
TEST(TraceFile, APlantedNameIsNotWrittenThrough) {
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("ostrel-trace-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path trace = dir / "ostrel-tunnel-trace.log";
    const fs::path victim = dir / "victim";
    const auto content = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto write_trace = [&] {
        trace_writer(trace, std::make_shared<std::atomic<bool>>(true));  // the headings only
    };

    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, trace);
    write_trace();
    EXPECT_EQ(content(victim), "precious") << "a link is not followed";
    fs::remove(trace);

    fs::create_hard_link(victim, trace);
    write_trace();
    EXPECT_EQ(content(victim), "precious") << "a second name of another file is refused";
    fs::remove(trace);

    // Giving a file away needs root. Root could also write to it regardless of its mode, so only
    // an ownership check leaves it intact.
    if (::geteuid() == 0) {
        std::ofstream(trace) << "theirs";
        ASSERT_EQ(::chown(trace.c_str(), 65534, 65534), 0);
        write_trace();
        EXPECT_EQ(content(trace), "theirs") << "another user's file is refused";
        fs::remove(trace);
    }

    // A file of our own is emptied and written, for the owner only.
    std::ofstream(trace) << std::string(500, 'x');
    write_trace();
    // The headings take 155 bytes with their newlines, so any of the 500 old bytes left behind
    // would show.
    EXPECT_EQ(content(trace), std::string(TRACE_HEADING_1) + "\n" + TRACE_HEADING_2 + "\n");
    EXPECT_EQ(fs::status(trace).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ostrel
