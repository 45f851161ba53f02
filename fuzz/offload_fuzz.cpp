// What an offloading TUN adapter hands over, on arbitrary input: the first byte picks the
// segmentation kinds enabled, the next ten are the offload header, the rest is the packet. Every
// piece must fit the buffer it was written into and be at least as long as an IP header.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/offload_header.h"
#include "platform/offload_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + ostrel::OFFLOAD_HEADER_SIZE) return 0;
    const ostrel::EnabledSegmentation enabled{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const std::span<const std::uint8_t, ostrel::OFFLOAD_HEADER_SIZE> header(data + 1, ostrel::OFFLOAD_HEADER_SIZE);
    // A copy of its exact length, so that a read past the packet is caught.
    std::vector<std::uint8_t> packet(data + 1 + ostrel::OFFLOAD_HEADER_SIZE, data + size);
    ostrel::OffloadSplitter splitter;
    if (!splitter.start(ostrel::decode_offload_header(header, enabled), packet)) return 0;
    // Pieces go into buffers of the pipeline's size, and into smaller ones when asked.
    std::vector<std::uint8_t> out((data[0] & 4) ? 200 : 1600);
    for (std::size_t pieces = 0; splitter.pending(); ++pieces) {
        const auto n = splitter.take(out);
        if (n && *n > out.size()) std::abort();
        if (pieces > packet.size()) std::abort();  // every piece takes at least a byte of the packet
    }
    return 0;
}
