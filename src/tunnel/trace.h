#pragma once
// The statistics trace of the embedded tunnel: packet handling times and echo round trips,
// one row every 2 s in a file of the temporary folder, when OSTREL_TUNNEL_TRACE is present.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel {

using TraceClock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds TRACE_INTERVAL{2};
inline constexpr std::size_t MAX_PENDING_ECHOES = 4096;
inline constexpr const char* TRACE_FILE_NAME = "ostrel-tunnel-trace.log";
inline constexpr const char* TRACE_HEADING_1 = "temps  | sortants        | entrants        | aller-retour vu par la pompe";
inline constexpr const char* TRACE_HEADING_2 =
    "       | nb   moy   pire | nb   moy   pire | nb   moy      pire     sans reponse";

struct PumpTiming {
    std::uint64_t packets = 0;
    TraceClock::duration total_time{};
    TraceClock::duration worst_time{};
};

struct TraceStats {
    std::vector<TraceClock::duration> rtt_samples;
    PumpTiming outbound;
    PumpTiming inbound;
    std::map<std::pair<std::uint16_t, std::uint16_t>, TraceClock::time_point> pending_echoes;
};

enum class PumpDirection { Outbound, Inbound };

bool trace_enabled();
// The writer's thread when the trace is on.
std::optional<std::thread> start_trace(std::shared_ptr<std::atomic<bool>> stop);
void trace_writer(std::filesystem::path path, std::shared_ptr<std::atomic<bool>> stop);

void note_echo_request(std::span<const std::uint8_t> packet);
void note_echo_reply(std::span<const std::uint8_t> packet);
void note_pump_timing(PumpDirection direction, TraceClock::time_point began);

// The hooks on a given table (the process-wide one is used by the functions above).
void note_echo_request(TraceStats& stats, std::span<const std::uint8_t> packet, TraceClock::time_point now);
void note_echo_reply(TraceStats& stats, std::span<const std::uint8_t> packet, TraceClock::time_point now);

// One row of the file, with its line feed; takes the round-trip samples out of `stats`.
std::string take_trace_row(TraceStats& stats, TraceClock::duration since_start);

}  // namespace ostrel
