/*
 * Gathers packet handling times and ICMP echo round trips in one process-wide table and appends a
 * row of them to a log file at a fixed interval. The recording functions without a table argument
 * lock the shared mutex and work on that table; the writer thread takes the same mutex to format a
 * row and empty the round-trip samples. Only start_trace looks at whether the trace is enabled;
 * the recording functions do not.
 */
#include "tunnel/trace.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <mutex>

#include "common/thread_start.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/own_file.h"

namespace ostrel {
namespace {

struct SharedTraceStats {
    std::mutex mutex;
    TraceStats stats;
};

// Never destroyed: the pumps of a tunnel still up when the process ends go on recording into it.
SharedTraceStats& trace_stats() {
    static SharedTraceStats* const shared = new SharedTraceStats;
    return *shared;
}

// The key is the echo identifier and sequence number. A reply repeats both, which is how it finds
// its request.
struct Echo {
    std::uint8_t type = 0;
    std::pair<std::uint16_t, std::uint16_t> key;
};

// An IPv4 ICMP packet long enough for its echo header.
std::optional<Echo> echo_header(std::span<const std::uint8_t> p) {
    if (p.size() < 20 || (p[0] >> 4) != 4 || p[9] != 1) return std::nullopt;
    // The low four bits give the header length in 32-bit words, so options are skipped: 0x45 means
    // 5 * 4 = 20 bytes.
    const std::size_t icmp = static_cast<std::size_t>(p[0] & 0x0F) * 4;
    if (p.size() < icmp + 8) return std::nullopt;
    const auto be16 = [&](std::size_t at) { return static_cast<std::uint16_t>((p[at] << 8) | p[at + 1]); };
    // The ICMP type is passed on unchecked, so other ICMP messages also get this far; callers have
    // to compare it with 8 (request) or 0 (reply).
    return Echo{p[icmp], {be16(icmp + 4), be16(icmp + 6)}};
}

double millis(TraceClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Right-aligned in at least `width` characters; a longer value is written in full.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Formatted with to_chars: the C library's rounding differs between platforms.
std::string field(double value, std::size_t width, int decimals) {
    // The largest double has 309 digits before the point and callers ask for at most three
    // decimals, so the conversion always fits and its error code is not examined.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    return padded(std::string(buffer, r.ptr), width);
}

std::string field(std::uint64_t value, std::size_t width) { return padded(std::to_string(value), width); }

std::string timing_fields(const PumpTiming& t) {
    // Without packets the average is written as 0 instead of dividing by zero. Four packets taking
    // 2 ms in total give 0.500.
    const double average = t.packets == 0 ? 0.0 : millis(t.total_time) / static_cast<double>(t.packets);
    return field(t.packets, 4) + " " + field(average, 5, 3) + " " + field(millis(t.worst_time), 5, 3);
}

}  // namespace

bool trace_enabled() {
    // Read once, at the first call; changing the environment afterwards has no effect.
    static const bool enabled = env_present("OSTREL_TUNNEL_TRACE");
    return enabled;
}

std::optional<std::thread> start_trace(std::shared_ptr<std::atomic<bool>> stop) {
    if (!trace_enabled()) return std::nullopt;
    auto folder = temp_dir();
    // Without a temporary folder the writer cannot create its file: it ends at once.
    std::filesystem::path path = folder ? *folder / TRACE_FILE_NAME : std::filesystem::path{};
    return start_thread(trace_writer, std::move(path), std::move(stop));
}

void trace_writer(std::filesystem::path path, std::shared_ptr<std::atomic<bool>> stop) {
    const auto started = TraceClock::now();
    if (path.empty()) return;
    // The temporary folder may be shared: a name planted there is refused, not written through.
    auto file = OwnFile::open_empty(path);
    if (!file) return;
    (void)(*file)->write(std::string(TRACE_HEADING_1) + "\n" + std::string(TRACE_HEADING_2) + "\n");
    // The flag is looked at only between rows. After it is set, a sleeping writer finishes its
    // interval and writes one more row, so joining the thread can take about TRACE_INTERVAL.
    while (!stop->load()) {
        std::this_thread::sleep_for(TRACE_INTERVAL);
        auto& shared = trace_stats();
        // Held until the row is written, so recording threads wait during the file write as well.
        std::lock_guard lock(shared.mutex);
        // A write error is ignored and the next row is tried.
        (void)(*file)->write(take_trace_row(shared.stats, TraceClock::now() - started));
    }
}

void note_echo_request(TraceStats& stats, std::span<const std::uint8_t> packet, TraceClock::time_point now) {
    const auto echo = echo_header(packet);
    if (!echo || echo->type != 8) return;
    // Unanswered requests would otherwise pile up without limit. The size is tested before
    // inserting, so the table reaches 4097 entries and the next request empties it; replies to the
    // dropped requests are then ignored.
    if (stats.pending_echoes.size() > MAX_PENDING_ECHOES) stats.pending_echoes.clear();
    // A repeated key overwrites the earlier time, so the round trip is measured from the latest
    // request.
    stats.pending_echoes[echo->key] = now;
}

void note_echo_reply(TraceStats& stats, std::span<const std::uint8_t> packet, TraceClock::time_point now) {
    const auto echo = echo_header(packet);
    if (!echo || echo->type != 0) return;
    const auto found = stats.pending_echoes.find(echo->key);
    if (found == stats.pending_echoes.end()) return;
    stats.rtt_samples.push_back(now - found->second);
    // Removing the entry makes a duplicate reply find nothing, so each request yields at most one
    // sample.
    stats.pending_echoes.erase(found);
}

void note_echo_request(std::span<const std::uint8_t> packet) {
    if (!echo_header(packet)) return;  // most packets: no lock
    auto& shared = trace_stats();
    std::lock_guard lock(shared.mutex);
    note_echo_request(shared.stats, packet, TraceClock::now());
}

void note_echo_reply(std::span<const std::uint8_t> packet) {
    if (!echo_header(packet)) return;
    auto& shared = trace_stats();
    std::lock_guard lock(shared.mutex);
    note_echo_reply(shared.stats, packet, TraceClock::now());
}

void note_pump_timing(PumpDirection direction, TraceClock::time_point began) {
    // Taken before the lock, so that waiting for the mutex does not count as packet handling time.
    const auto elapsed = TraceClock::now() - began;
    auto& shared = trace_stats();
    std::lock_guard lock(shared.mutex);
    PumpTiming& t = direction == PumpDirection::Outbound ? shared.stats.outbound : shared.stats.inbound;
    ++t.packets;
    t.total_time += elapsed;
    t.worst_time = std::max(t.worst_time, elapsed);
}

std::string take_trace_row(TraceStats& stats, TraceClock::duration since_start) {
    // Moving the samples out leaves an empty list, so round trips cover one row only. Pump timings
    // and pending echoes are not reset: their columns show totals, the worst time since recording
    // began and the requests still open.
    const std::vector<TraceClock::duration> samples = std::exchange(stats.rtt_samples, {});
    double mean = 0.0;
    double worst = 0.0;
    for (const auto s : samples) {
        mean += millis(s);
        worst = std::max(worst, millis(s));
    }
    // Up to here the mean holds the sum: samples of 10 ms and 30 ms give 20.0, with 30.0 as the
    // worst. Without samples both stay 0.
    if (!samples.empty()) mean /= static_cast<double>(samples.size());
    const double seconds = std::chrono::duration<double>(since_start).count();
    return field(seconds, 5, 0) + "s | " + timing_fields(stats.outbound) + " | " + timing_fields(stats.inbound) +
           " | " + field(static_cast<std::uint64_t>(samples.size()), 3) + " " + field(mean, 8, 1) + " " +
           field(worst, 8, 1) + " " + field(static_cast<std::uint64_t>(stats.pending_echoes.size()), 6) + "\n";
}

}  // namespace ostrel
