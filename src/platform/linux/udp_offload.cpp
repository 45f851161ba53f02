/*
 * Groups outgoing datagrams into runs that fit one segmented send, and takes received runs apart
 * again. On the receiving side, read fills fixed slots of one storage block with a batch of
 * messages, and deliver copies single datagrams out of them. The position in the batch is kept
 * between calls, so a batch can be delivered over several calls with few buffers.
 */
#include "platform/linux/udp_offload.h"

#include <netinet/udp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace ostrel::udp_offload {

// Counts the datagrams from `first` on that can go out together: sizes 1200, 1200, 500, 1200 give
// 3, as the 500 joins and then ends the run. The result is 0 only when `first` is past the end.
std::size_t run_length(std::span<const std::span<const std::uint8_t>> datagrams, std::size_t first) {
    if (first >= datagrams.size()) return 0;
    const std::size_t segment = datagrams[first].size();
    if (segment == 0) return 1;
    std::size_t count = 1;
    std::size_t bytes = segment;
    while (first + count < datagrams.size() && count < MAX_SEGMENTS) {
        const std::size_t next = datagrams[first + count].size();
        // A longer one cannot join; an empty one goes alone.
        if (next > segment || next == 0 || bytes + next > MAX_RUN_BYTES) break;
        bytes += next;
        ++count;
        if (next < segment) break;  // only the last may be shorter
    }
    return count;
}

CoalescedReads::CoalescedReads() : storage_(new std::uint8_t[READS * READ_BYTES]) {}

int CoalescedReads::read(int fd, int flags) {
    // Whatever was not delivered from the batch before is lost here, so deliver has to empty it
    // first.
    count_ = next_ = offset_ = 0;
    mmsghdr messages[READS]{};
    iovec parts[READS];
    // Room for the segment size of each read.
    alignas(cmsghdr) char controls[READS][CMSG_SPACE(sizeof(int))];
    for (std::size_t i = 0; i < READS; ++i) {
        parts[i] = {storage_.get() + i * READ_BYTES, READ_BYTES};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_control = controls[i];
        messages[i].msg_hdr.msg_controllen = sizeof(controls[i]);
    }
    const int n = ::recvmmsg(fd, messages, READS, flags, nullptr);
    for (int i = 0; i < n; ++i) {
        const msghdr& header = messages[i].msg_hdr;
        Read& read = reads_[i];
        // Without a UDP_GRO control message the whole read is one datagram, so the segment size
        // starts as the full length.
        read = {messages[i].msg_len, messages[i].msg_len, (header.msg_flags & MSG_TRUNC) != 0};
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(const_cast<msghdr*>(&header), c)) {
            if (c->cmsg_level != SOL_UDP || c->cmsg_type != UDP_GRO || c->cmsg_len < CMSG_LEN(sizeof(int))) continue;
            int segment = 0;
            std::memcpy(&segment, CMSG_DATA(c), sizeof(segment));
            if (segment > 0) read.segment = static_cast<std::size_t>(segment);
        }
    }
    // A failed call leaves an empty batch, while the caller still gets the negative result.
    count_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n;
}

std::size_t CoalescedReads::deliver(std::span<const std::span<std::uint8_t>> buffers, std::span<PacketIo> results) {
    const std::size_t room = std::min(buffers.size(), results.size());
    std::size_t out = 0;
    while (out < room && pending()) {
        const Read& read = reads_[next_];
        // A truncated read is given up as a whole and takes up one result.
        if (read.cut) {
            results[out++] = PacketIo::dropped();
            ++next_;
            continue;
        }
        // A read of 3000 bytes with segment size 1200 comes out as 1200, 1200 and 600.
        const std::size_t length = std::min(read.segment, read.length - offset_);
        if (length > buffers[out].size()) {
            results[out] = PacketIo::dropped();
        } else {
            if (length > 0) std::memcpy(buffers[out].data(), storage_.get() + next_ * READ_BYTES + offset_, length);
            results[out] = PacketIo::packet(length);
        }
        ++out;
        // The offset moves on past a piece too large for its buffer as well, so the pieces behind
        // it are still delivered.
        offset_ += length;
        if (offset_ >= read.length) {  // an empty datagram is handed out once, too
            ++next_;
            offset_ = 0;
        }
    }
    return out;
}

}  // namespace ostrel::udp_offload
