// The TUN adapter's offloads on arbitrary input. The first byte picks the way. Reading (bit 3
// clear): bits 0 and 1 the segmentation kinds enabled, the next ten bytes the offload header,
// the rest the packet handed over; every piece must fit the buffer it was written into. Writing
// (bit 3 set): the rest is a list of packets, each behind a one-byte length; every write must
// split back into as many segments as went into it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/offload/offload_header.h"
#include "platform/offload/offload_splitter.h"
#include "platform/offload/tcp_coalescer.h"

namespace {

using ostrel::OFFLOAD_HEADER_SIZE;

void read_side(std::uint8_t mode, const std::uint8_t* data, std::size_t size) {
    if (size < OFFLOAD_HEADER_SIZE) return;
    const ostrel::EnabledSegmentation enabled{(mode & 1) != 0, (mode & 2) != 0};
    const std::span<const std::uint8_t, OFFLOAD_HEADER_SIZE> header(data, OFFLOAD_HEADER_SIZE);
    // A copy of its exact length, so that a read past the packet is caught.
    std::vector<std::uint8_t> packet(data + OFFLOAD_HEADER_SIZE, data + size);
    ostrel::OffloadSplitter splitter;
    if (!splitter.start(ostrel::decode_offload_header(header, enabled), packet)) return;
    // Pieces go into buffers of the pipeline's size, and into smaller ones when asked.
    std::vector<std::uint8_t> out((mode & 4) ? 200 : 1600);
    for (std::size_t pieces = 0; splitter.pending(); ++pieces) {
        const auto n = splitter.take(out);
        if (n && *n > out.size()) std::abort();
        if (pieces > packet.size()) std::abort();  // every piece takes at least a byte of the packet
    }
}

void write_side(const std::uint8_t* data, std::size_t size) {
    // Lengths below 40 are scaled up, so that whole TCP packets are common.
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(std::size_t{data[at]} * 8, size - at - 1);
        packets.emplace_back(data + at + 1, data + at + 1 + length);
        at += 1 + length;
    }
    const std::vector<std::span<const std::uint8_t>> spans(packets.begin(), packets.end());
    std::size_t segments = 0;
    ostrel::TcpCoalescer().write_all(spans, [&](std::span<const std::uint8_t> header, std::span<const std::uint8_t> packet) {
        if (header.size() != OFFLOAD_HEADER_SIZE || packet.size() > 65535) std::abort();
        std::vector<std::uint8_t> copy(packet.begin(), packet.end());
        ostrel::OffloadSplitter splitter;
        if (!splitter.start(ostrel::decode_offload_header(header.first<OFFLOAD_HEADER_SIZE>(), {true, true}), copy)) {
            if (header[1] != 0) std::abort();  // a joined packet that the system would refuse
            ++segments;                       // a plain one goes as it is
            return;
        }
        std::vector<std::uint8_t> out(65535);
        while (splitter.pending()) {
            if (!splitter.take(out)) std::abort();
            ++segments;
        }
    });
    if (segments != packets.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (data[0] & 8) {
        write_side(data + 1, size - 1);
    } else {
        read_side(data[0], data + 1, size - 1);
    }
    return 0;
}
