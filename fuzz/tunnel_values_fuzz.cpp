// The checks of the values a tunnel is brought up with (keys, endpoint, addresses) and the
// trace's reading of packets, on arbitrary input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tunnel/embedded/config_checks.h"
#include "tunnel/embedded/embedded.h"
#include "tunnel/trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ostrel::decode_key(text, "private");
    (void)ostrel::parse_relay_endpoint(text);
    std::vector<std::string> entries;
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = text.find('\n', start);
        entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    (void)ostrel::adapter_spec(entries);

    ostrel::TraceStats stats;
    const auto now = ostrel::TraceClock::now();
    const std::span<const std::uint8_t> packet(data, size);
    ostrel::note_echo_request(stats, packet, now);
    ostrel::note_echo_reply(stats, packet, now);
    return 0;
}
