// Two engines talking through a test wire, driven by a fake clock.
#include <gtest/gtest.h>

#include "wireguard/engine_pair.h"
#include "wireguard/protocol.h"

namespace ostrel::wg::test {
namespace {

using Kind = EngineOutput::Kind;

// Both peers are built on the same clock, so one advance ages the sessions and timers of both ends
// together. Timers act only inside tick(), so a test that moves the clock must also tick the peer
// it wants to react.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.start(b.public_key());
        b.start(a.public_key());
    }

    // The initiator's packet starts a handshake; returns the packet as the responder sees it.
    Output connect(Peer& initiator, Peer& responder, const Packet& packet) {
        // Three messages cross the wire: initiation, response, and the first data message, which
        // carries the packet that was waiting. The value returned is the responder's output for
        // that third message. The checks are EXPECT because gtest's ASSERT macros only work in
        // functions returning void.
        const Output init = initiator.send(packet);
        EXPECT_TRUE(init.is_datagram());
        EXPECT_EQ(init.type(), HANDSHAKE_INITIATION);
        EXPECT_EQ(init.data.size(), initiation::SIZE);
        const Output reply = responder.receive(init.data);
        EXPECT_TRUE(reply.is_datagram());
        EXPECT_EQ(reply.type(), HANDSHAKE_RESPONSE);
        const Output first = initiator.receive(reply.data);
        EXPECT_TRUE(first.is_datagram());
        EXPECT_EQ(first.type(), TRANSPORT_DATA);
        return responder.receive(first.data);
    }

    // Runs the timers every 250 ms for `span`; returns the datagrams they produced.
    std::vector<Output> tick_for(Peer& peer, std::chrono::nanoseconds span) {
        std::vector<Output> produced;
        // The clock moves before each tick and the span is rounded up to whole steps: 5400 ms
        // gives 22 ticks and leaves the clock 5.5 s later.
        for (auto t = 0ns; t < span; t += 250ms) {
            clock.advance(250ms);
            Output o = peer.tick();
            // Done and Error outputs are dropped, so an empty result means only that nothing was
            // to be sent.
            if (o.is_datagram()) produced.push_back(std::move(o));
        }
        return produced;
    }

    // Must stay declared before the peers, since members are initialised in declaration order and
    // both constructors take the clock.
    Clock clock;
    Peer a{clock, 1};
    Peer b{clock, 2};
};

TEST_F(EngineTest, EitherSideStartsTheHandshakeAndDataFlowsBothWays) {
    for (bool a_starts : {true, false}) {
        SCOPED_TRACE(a_starts ? "a starts" : "b starts");
        // Starts both engines afresh for the second round. The exact byte totals at the end hold
        // only if the counters begin at zero.
        SetUp();
        Peer& initiator = a_starts ? a : b;
        Peer& responder = a_starts ? b : a;
        const Packet ping = ipv4_packet(84, 1, 0x11);
        const Output got = connect(initiator, responder, ping);
        ASSERT_EQ(got.kind, Kind::WriteToTunnelV4);
        EXPECT_EQ(got.data, ping);
        // The fourth byte of the IPv4 source address, which ipv4_packet takes as its second
        // argument.
        EXPECT_EQ(got.source[3], 1);

        const Packet pong = ipv4_packet(1420, 2, 0x22);
        const Output sealed = responder.send(pong);
        ASSERT_TRUE(sealed.is_datagram());
        // 16 bytes of header, 1420 bytes rounded up to 1424 (89 blocks of 16), and a 16-byte tag.
        EXPECT_EQ(sealed.data.size(), 16u + 1424u + 16u) << "padded to 16 bytes";
        const Output back = initiator.receive(sealed.data);
        ASSERT_EQ(back.kind, Kind::WriteToTunnelV4);
        EXPECT_EQ(back.data, pong);

        for (Peer* p : {&a, &b}) {
            const EngineStats s = p->engine->stats();
            // The clock has not moved since the handshake, so the age is exactly zero. The ASSERT
            // keeps the next line from reading an absent value.
            ASSERT_TRUE(s.since_last_handshake);
            EXPECT_EQ(*s.since_last_handshake, 0ns);
        }
        const EngineStats i = initiator.engine->stats(), r = responder.engine->stats();
        EXPECT_EQ(i.tx_bytes, r.rx_bytes);
        EXPECT_EQ(r.tx_bytes, i.rx_bytes);
        // Whole datagrams are counted, handshake included: one initiation, then the 84-byte ping
        // padded to 96 with its 16-byte header and 16-byte tag.
        EXPECT_EQ(i.tx_bytes, initiation::SIZE + 16u + 96u + 16u);
    }
}

TEST_F(EngineTest, IPv6PacketsCarryTheirSourceAndBrokenInnerPacketsAreRefused) {
    // A session has to exist first, otherwise a.send would return an initiation instead of the
    // sealed packet.
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    Packet v6(60, 0);
    // The high nibble holds the IP version, 6. The fixed header takes 40 bytes, so a payload of 20
    // matches the 60 bytes of the packet, and the source address occupies bytes 8 to 23.
    v6[0] = 0x60;
    v6[5] = 20;  // payload length
    v6[8] = 0xfd;
    v6[23] = 7;
    const Output got = b.receive(a.send(v6).data);
    ASSERT_EQ(got.kind, Kind::WriteToTunnelV6);
    EXPECT_EQ(got.data, v6);
    EXPECT_EQ(got.source[0], 0xfd);
    EXPECT_EQ(got.source[15], 7);

    Packet too_long = ipv4_packet(40, 1);
    too_long[3] = 200;  // claims more than it carries
    // Version nibble 5, which is neither IPv4 nor IPv6.
    Packet not_ip(40, 0x50);
    for (const Packet& p : {too_long, not_ip}) {
        // The sender seals both packets without complaint. The inner header is judged by the
        // receiver after decryption, so the error comes from b.
        const Output o = b.receive(a.send(p).data);
        EXPECT_EQ(o.kind, Kind::Error);
        EXPECT_EQ(o.error, EngineError::InvalidPacket);
    }
}

TEST_F(EngineTest, PacketsWaitForTheSessionAndAreHandedOutInOrder) {
    // The first packet is queued and the initiation goes out in its place. The last argument fills
    // the payload, so the final byte identifies each packet later on.
    const Output init = a.send(ipv4_packet(40, 1, 1));
    EXPECT_EQ(a.send(ipv4_packet(40, 1, 2)).kind, Kind::Done) << "no second initiation so soon";
    EXPECT_EQ(a.send(ipv4_packet(40, 1, 3)).kind, Kind::Done);
    const Output reply = b.receive(init.data);
    EXPECT_EQ(b.drain().kind, Kind::Done) << "the responder has nothing queued";

    // Receiving the response releases only the first queued packet. The caller has to drain until
    // something other than a datagram comes back to get the rest.
    std::vector<Output> sent = {a.receive(reply.data)};
    for (Output o = a.drain(); o.is_datagram(); o = a.drain()) sent.push_back(o);
    ASSERT_EQ(sent.size(), 3u);
    for (std::uint8_t tag = 1; tag <= 3; ++tag) {
        const Output got = b.receive(sent[tag - 1].data);
        ASSERT_EQ(got.kind, Kind::WriteToTunnelV4);
        EXPECT_EQ(got.data.back(), tag);
    }
}

TEST_F(EngineTest, TheQueueIsBoundedAndDropsTheOldest) {
    const Output init = a.send(ipv4_packet(40, 1, 0));
    // With the packet above, QUEUE_CAPACITY + 10 packets are offered. Numbers 0 to 9 are pushed
    // out, so number 10 is the first to leave. The tag may wrap around at 256, which does not
    // matter because only the first one is checked.
    for (std::size_t i = 1; i < QUEUE_CAPACITY + 10; ++i) a.send(ipv4_packet(40, 1, static_cast<std::uint8_t>(i)));
    std::vector<Output> sent = {a.receive(b.receive(init.data).data)};
    for (Output o = a.drain(); o.is_datagram(); o = a.drain()) sent.push_back(o);
    ASSERT_EQ(sent.size(), QUEUE_CAPACITY);
    EXPECT_EQ(b.receive(sent.front().data).data.back(), 10) << "the ten oldest made room";
}

TEST_F(EngineTest, ReplayedAndReorderedPackets) {
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    std::vector<Packet> wire;
    // The data message inside connect took counter 0, so wire[i] carries counter i + 1.
    for (int i = 0; i < 5; ++i) wire.push_back(a.send(ipv4_packet(40, 1, static_cast<std::uint8_t>(i))).data);

    // wire[0] is held back on purpose: it must still be unseen when it is tried after the window
    // has moved on.
    for (int i : {3, 1, 2, 4}) EXPECT_EQ(b.receive(wire[i]).kind, Kind::WriteToTunnelV4) << "reordered " << i;
    const Output again = b.receive(wire[2]);
    EXPECT_EQ(again.kind, Kind::Error);
    EXPECT_EQ(again.error, EngineError::DuplicateCounter);

    // A packet from far behind the window is refused even though it was never seen.
    std::vector<Packet> later;
    // Only the last of these is delivered at first, so the window jumps from counter 5 to 3005.
    // wire[0], with counter 1, is then 3004 behind, while later[2990], with counter 2996, is only
    // 9 behind.
    for (int i = 0; i < 3000; ++i) later.push_back(a.send(ipv4_packet(40, 1)).data);
    EXPECT_EQ(b.receive(later.back()).kind, Kind::WriteToTunnelV4);
    EXPECT_EQ(b.receive(wire[0]).error, EngineError::InvalidCounter);
    EXPECT_EQ(b.receive(later[2990]).kind, Kind::WriteToTunnelV4) << "inside the window";
}

TEST_F(EngineTest, AReplayedInitiationIsRefusedByItsTimestamp) {
    const Output init = a.send(ipv4_packet(40, 1));
    ASSERT_TRUE(b.receive(init.data).is_datagram());
    // The bytes are identical, so the MAC and the decryption succeed again. The refusal comes from
    // the timestamp, which has to be newer than the last one accepted from this peer.
    const Output replay = b.receive(init.data);
    EXPECT_EQ(replay.kind, Kind::Error);
    EXPECT_EQ(replay.error, EngineError::WrongTai64nTimestamp);
}

TEST_F(EngineTest, TamperedAndMalformedDatagramsAreRefused) {
    const Output init = a.send(ipv4_packet(40, 1));
    const Output reply = b.receive(init.data);
    const Output first = a.receive(reply.data);
    ASSERT_EQ(b.receive(first.data).kind, Kind::WriteToTunnelV4);
    // Sealed now but delivered only at the very end. It would be refused as a duplicate there if
    // one of the altered copies below had marked its counter as used.
    const Packet data = a.send(ipv4_packet(40, 1)).data;

    // Takes the packet by value, so the original stays intact for the next case. XOR with a
    // non-zero value always changes the byte.
    auto changed = [](Packet p, std::size_t at, std::uint8_t x = 1) {
        p[at] ^= x;
        return p;
    };
    // An initiation with a valid MAC1 over a changed body: only the AEAD can tell.
    Packet forged = changed(init.data, initiation::STATIC + 3);
    // The MAC1 key is derived from a fixed label and the recipient's public key, with no secret
    // involved, so the test can compute a matching MAC itself.
    const Key mac1_key = hash({std::span(reinterpret_cast<const std::uint8_t*>(LABEL_MAC1.data()), LABEL_MAC1.size()),
                               b.public_key()});
    // Covers all bytes before the MAC1 field, so it has to be computed after the body was changed.
    const Mac remac = mac(mac1_key, std::span(forged).first(initiation::MAC1));
    std::memcpy(&forged[initiation::MAC1], remac.data(), MAC_SIZE);

    struct Case {
        const char* what;
        Packet datagram;
        EngineError error;
    };
    // The expected errors show which check stops each datagram. Flipping a bit in the counter's
    // second byte turns counter 1 into 257, which looks new but no longer fits the tag. 31 bytes
    // is one less than a header and a tag with no payload. Type 4 XOR 0x0c gives 8, which is no
    // message type. The response goes back to b, its own sender, and fails there because its MAC1
    // is keyed to a.
    const Case cases[] = {
        {"data with a changed byte", changed(data, 40), EngineError::InvalidAeadTag},
        {"data with a changed tag", changed(data, data.size() - 1), EngineError::InvalidAeadTag},
        {"data with a changed counter", changed(data, transport::COUNTER + 1), EngineError::InvalidAeadTag},
        {"data for an unknown index", changed(data, transport::RECEIVER, 0x80), EngineError::WrongIndex},
        {"data shorter than a keepalive", Packet(data.begin(), data.begin() + 31), EngineError::IncorrectPacketLength},
        {"reserved bytes set", changed(data, 2), EngineError::InvalidPacket},
        {"unknown type", changed(data, 0, 0x0c), EngineError::WrongPacketType},
        {"three bytes", Packet{4, 0, 0}, EngineError::IncorrectPacketLength},
        {"initiation one byte short", Packet(init.data.begin(), init.data.end() - 1), EngineError::IncorrectPacketLength},
        {"initiation with a changed MAC1", changed(init.data, initiation::MAC1), EngineError::InvalidMac},
        {"initiation with a changed body", changed(init.data, initiation::EPHEMERAL), EngineError::InvalidMac},
        {"initiation forged under a valid MAC1", forged, EngineError::InvalidAeadTag},
        {"response with nothing pending", reply.data, EngineError::InvalidMac},
    };
    for (const Case& c : cases) {
        const Output o = b.receive(c.datagram);
        EXPECT_EQ(o.kind, Kind::Error) << c.what;
        EXPECT_EQ(o.error, c.error) << c.what;
    }
    // At a the MAC1 of this response does match, so the refusal comes later, from the handshake
    // having been completed already.
    const Output stray = a.receive(reply.data);
    EXPECT_EQ(stray.error, EngineError::UnexpectedPacket) << "a response with no handshake pending";
    // The size and type are right, but the receiver index is 0, which belongs to no handshake of
    // a.
    Packet cookie(cookie_reply::SIZE, 0);
    cookie[0] = COOKIE_REPLY;
    EXPECT_EQ(a.receive(cookie).error, EngineError::WrongIndex);
    EXPECT_EQ(b.receive(data).kind, Kind::WriteToTunnelV4) << "the session survives it all";
}

TEST_F(EngineTest, AStrangerIsRefused) {
    Peer stranger{clock, 3};
    // The stranger knows b's public key, so its initiation is well formed and decrypts. It fails
    // because the static key inside is not the one b was started with.
    stranger.start(b.public_key());
    const Output o = b.receive(stranger.send(ipv4_packet(40, 1)).data);
    EXPECT_EQ(o.kind, Kind::Error);
    EXPECT_EQ(o.error, EngineError::WrongKey);
}

TEST_F(EngineTest, ALowOrderPeerKeyIsRefused) {
    // All-zero and the point of order one (u = 1): both give an all-zero shared secret.
    Key one{};
    one[0] = 1;
    for (const Key& bad : {Key{}, one}) {
        // start() accepts the key. The refusal shows up when the first packet makes the engine
        // compute a shared secret.
        a.start(bad);
        const Output o = a.send(ipv4_packet(40, 1));
        EXPECT_EQ(o.kind, Kind::Error);
        EXPECT_EQ(o.error, EngineError::WrongKey);
        EXPECT_EQ(a.tick().kind, Kind::Done) << "no attempt keeps running";
    }
}

TEST_F(EngineTest, PresharedKeysMustMatch) {
    Key psk{};
    psk.fill(7);
    a.start(b.public_key(), std::nullopt, psk);
    b.start(a.public_key(), std::nullopt, psk);
    EXPECT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);

    // Both sides start over so that the session just made cannot carry the packet, and now the
    // keys differ in one byte, 7 against 8.
    a.start(b.public_key(), std::nullopt, psk);
    psk[0] = 8;
    b.start(a.public_key(), std::nullopt, psk);
    const Output init = a.send(ipv4_packet(40, 1));
    const Output reply = b.receive(init.data);
    ASSERT_TRUE(reply.is_datagram()) << "the responder cannot tell yet";
    // The preshared key enters the handshake with the response, so b can read the initiation and a
    // is the first to notice the mismatch.
    EXPECT_EQ(a.receive(reply.data).error, EngineError::InvalidAeadTag);
}

TEST_F(EngineTest, SmallBuffersAreRefused) {
    // 100 bytes hold a sealed 40-byte packet (16 + 48 + 16 = 80), but neither the 200-byte packet
    // nor an initiation.
    std::array<std::uint8_t, 100> small{};
    const Packet big = ipv4_packet(200, 1);
    // This packet is not queued: further down, packet 5 is the first to come out.
    const EngineOutput o = a.engine->encapsulate(big, small);
    EXPECT_EQ(o.kind, Kind::Error);
    EXPECT_EQ(o.error, EngineError::DestinationBufferTooSmall);
    // Room for the packet but not for the initiation it starts: the timers send it later.
    EXPECT_EQ(a.engine->encapsulate(ipv4_packet(40, 1, 5), small).error, EngineError::DestinationBufferTooSmall);
    // 6 s is longer than one rekey time-out with its jitter, so an attempt that was running would
    // have produced a retry by now.
    const std::vector<Output> later = tick_for(a, 6s);
    ASSERT_EQ(later.size(), 0u) << "no attempt was started";
    const Output init = a.send(ipv4_packet(40, 1, 6));
    ASSERT_EQ(init.type(), HANDSHAKE_INITIATION);
    // Read from the inside out: b answers the initiation, a releases its oldest queued packet, b
    // opens it. That is packet 5, although packet 6 started the handshake.
    EXPECT_EQ(b.receive(a.receive(b.receive(init.data).data).data).data.back(), 5) << "the packet waited";

    const Packet sealed = a.send(big).data;
    // The size has to be checked before the counter is marked as used, or the same datagram would
    // be refused as a duplicate on the next try.
    const EngineOutput in = b.engine->decapsulate(std::nullopt, sealed, small);
    EXPECT_EQ(in.error, EngineError::DestinationBufferTooSmall);
    EXPECT_EQ(b.receive(sealed).kind, Kind::WriteToTunnelV4) << "nothing was used up";
}

TEST_F(EngineTest, SimultaneousHandshakesBothSucceed) {
    // Both initiations are created before either is delivered, so each side is initiator of one
    // handshake and responder in the other.
    const Output from_a = a.send(ipv4_packet(40, 1, 1));
    const Output from_b = b.send(ipv4_packet(40, 2, 2));
    const Output reply_b = b.receive(from_a.data);
    const Output reply_a = a.receive(from_b.data);
    const Output data_a = a.receive(reply_b.data);
    const Output data_b = b.receive(reply_a.data);
    ASSERT_TRUE(data_a.is_datagram());
    ASSERT_TRUE(data_b.is_datagram());
    EXPECT_EQ(b.receive(data_a.data).data.back(), 1);
    EXPECT_EQ(a.receive(data_b.data).data.back(), 2);
    // Whichever of the two sessions a side picks for sending, the other side must still be able to
    // read it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.receive(a.send(ipv4_packet(40, 1)).data).kind, Kind::WriteToTunnelV4);
        EXPECT_EQ(a.receive(b.send(ipv4_packet(40, 2)).data).kind, Kind::WriteToTunnelV4);
    }
}

TEST_F(EngineTest, RekeyAfterTimeKeepsPacketsInFlightReadable) {
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    // A session of exactly this age can still send. The packet goes out on the old session, and
    // the next tick starts the new handshake.
    clock.advance(REKEY_AFTER_TIME);
    const Output in_flight = a.send(ipv4_packet(40, 1, 9));
    ASSERT_TRUE(in_flight.is_datagram());
    const Output init = a.tick();
    ASSERT_EQ(init.type(), HANDSHAKE_INITIATION) << "an old session of its own makes the initiator rekey";
    // Nothing is queued at a, so it answers the response with an empty data message. The responder
    // needs one message on the new session before it can send on it.
    const Output first = a.receive(b.receive(init.data).data);
    EXPECT_EQ(b.receive(first.data).kind, Kind::Done) << "a keepalive confirms the new session";
    EXPECT_EQ(b.receive(in_flight.data).data.back(), 9) << "the previous session still reads";
    EXPECT_EQ(*b.engine->stats().since_last_handshake, 0ns);
    EXPECT_EQ(b.receive(a.send(ipv4_packet(40, 1)).data).kind, Kind::WriteToTunnelV4);
}

TEST_F(EngineTest, SessionIndicesAreDrawnAtRandomAndNeverShared) {
    // Reads the four-byte sender index, which is little-endian, so the loop begins with the
    // highest byte.
    const auto sender = [](const Output& o) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | o.data[initiation::SENDER + static_cast<std::size_t>(i)];
        return v;
    };
    // The second draw repeats the live session's index: it is drawn again.
    a.indices = {0x9e3779b9u, 0x9e3779b9u, 0x7f4a7c15u};
    const Output init = a.send(ipv4_packet(40, 1));
    ASSERT_EQ(init.type(), HANDSHAKE_INITIATION);
    EXPECT_EQ(sender(init), 0x9e3779b9u);
    const Output first = a.receive(b.receive(init.data).data);
    ASSERT_EQ(b.receive(first.data).kind, Kind::WriteToTunnelV4);

    clock.advance(REKEY_AFTER_TIME);
    // Sending on the aged session is what asks for a rekey; the initiation itself comes out of the
    // tick.
    ASSERT_TRUE(a.send(ipv4_packet(40, 1)).is_datagram());
    const Output rekey = a.tick();
    ASSERT_EQ(rekey.type(), HANDSHAKE_INITIATION);
    EXPECT_EQ(sender(rekey), 0x7f4a7c15u);
    // All three prepared values were taken, which proves the repeated one was drawn and discarded,
    // not skipped by chance.
    EXPECT_TRUE(a.indices.empty());
}

TEST_F(EngineTest, TheInitiatorRekeysWhenReceivingOnAnAgingSession) {
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    clock.advance(REKEY_ON_RECEIVE_AGE);
    // a only receives after the clock moved, so its own sending cannot be what triggers the rekey.
    ASSERT_EQ(a.receive(b.send(ipv4_packet(40, 2)).data).kind, Kind::WriteToTunnelV4);
    EXPECT_EQ(a.tick().type(), HANDSHAKE_INITIATION);
}

TEST_F(EngineTest, ExpiredSessionsAreRefusedAndKeysZeroedLater) {
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    // Sealed while the session was fresh, so its age is the only reason for refusing it. A session
    // of exactly REJECT_AFTER_TIME already counts as expired.
    const Packet old = a.send(ipv4_packet(40, 1)).data;
    clock.advance(REJECT_AFTER_TIME);
    EXPECT_EQ(b.receive(old).error, EngineError::ConnectionExpired);
    const Output o = b.send(ipv4_packet(40, 2));
    EXPECT_EQ(o.type(), HANDSHAKE_INITIATION) << "an expired session is not used; a new handshake starts";
}

TEST_F(EngineTest, KeysAreZeroedAfterThreeRejectTimesWithoutAHandshake) {
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    const Packet old = a.send(ipv4_packet(40, 1)).data;
    clock.advance(ZERO_KEYS_AFTER - 1s);
    // Keys are erased by the timers, so a tick is needed on both sides of the limit. The error
    // tells the two states apart: an expired session is still found by its index, an erased one is
    // not.
    b.tick();
    EXPECT_EQ(b.receive(old).error, EngineError::ConnectionExpired) << "still held, though expired";
    clock.advance(1s);
    b.tick();
    EXPECT_EQ(b.receive(old).error, EngineError::WrongIndex) << "gone";
}

TEST_F(EngineTest, RetriesWithJitterThenGivesUpAndDropsTheQueue) {
    ASSERT_EQ(a.send(ipv4_packet(40, 1, 1)).type(), HANDSHAKE_INITIATION);
    // A 5 s time-out with up to a third of a second of jitter lands on a tick after 5.25 or 5.5 s
    // as a rule. Over the 90 s attempt time that makes 17 or 16 retries, hence the bounds below.
    const std::vector<Output> retries = tick_for(a, REKEY_ATTEMPT_TIME + 10s);
    // One initiation every rekey time-out (plus up to a third of a second) within the attempt time.
    EXPECT_GE(retries.size(), 16u);
    EXPECT_LE(retries.size(), 17u);
    for (const Output& r : retries) EXPECT_EQ(r.type(), HANDSHAKE_INITIATION);
    EXPECT_TRUE(tick_for(a, 60s).empty()) << "given up";

    // New traffic starts over; the packet from before the give-up is gone.
    const Output init = a.send(ipv4_packet(40, 1, 2));
    ASSERT_EQ(init.type(), HANDSHAKE_INITIATION);
    const Output first = a.receive(b.receive(init.data).data);
    EXPECT_EQ(b.receive(first.data).data.back(), 2);
    EXPECT_EQ(a.drain().kind, Kind::Done);
}

TEST_F(EngineTest, ALostResponseIsRetried) {
    // The initiation is simply never delivered. To a this looks the same as a lost response: no
    // answer comes.
    a.send(ipv4_packet(40, 1, 1));
    // Long enough for one time-out with full jitter, too short for two.
    const std::vector<Output> retries = tick_for(a, 5400ms);
    ASSERT_EQ(retries.size(), 1u);
    const Output first = a.receive(b.receive(retries[0].data).data);
    EXPECT_EQ(b.receive(first.data).data.back(), 1);
}

TEST_F(EngineTest, PassiveKeepaliveAndNewHandshakeWhenThePeerFallsSilent) {
    ASSERT_EQ(connect(a, b, ipv4_packet(40, 1)).kind, Kind::WriteToTunnelV4);
    // b keeps receiving data and has nothing to say: a keepalive a keepalive time-out after the
    // first packet it left unanswered.
    std::vector<Output> keepalives;
    // b receives data at 0, 4, 8 and 12 s. Counted from the first packet, the 10 s time-out ends
    // once, between the second and third delivery. A timer restarted by each packet would never
    // fire, as the gaps are only 4 s.
    for (int i = 0; i < 3; ++i) {
        for (const Output& o : tick_for(b, 4s)) keepalives.push_back(o);
        ASSERT_EQ(b.receive(a.send(ipv4_packet(40, 1)).data).kind, Kind::WriteToTunnelV4);
    }
    ASSERT_EQ(keepalives.size(), 1u);
    EXPECT_EQ(keepalives[0].data.size(), transport::MIN_SIZE);
    EXPECT_EQ(a.receive(keepalives[0].data).kind, Kind::Done);

    // a sends and hears nothing back: a new handshake after keepalive + rekey time-out.
    a.send(ipv4_packet(40, 1));
    // The extra second leaves room for jitter and the tick step. The session is still far too
    // young for a rekey by age, so the initiation can only come from the silence.
    const std::vector<Output> later = tick_for(a, KEEPALIVE_TIMEOUT + REKEY_TIMEOUT + 1s);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later[0].type(), HANDSHAKE_INITIATION);
}

TEST_F(EngineTest, PersistentKeepaliveStartsTheHandshakeAndKeepsTheLinkWarm) {
    // The second argument is the persistent keepalive interval in seconds.
    a.start(b.public_key(), 25);
    const Output init = a.tick();
    ASSERT_EQ(init.type(), HANDSHAKE_INITIATION) << "the first tick connects";
    const Output confirm = a.receive(b.receive(init.data).data);
    EXPECT_EQ(confirm.data.size(), transport::MIN_SIZE) << "a keepalive confirms the session";
    EXPECT_EQ(b.receive(confirm.data).kind, Kind::Done);

    // At 25 s intervals, keepalives fall due after 25 and 50 s; the third would come at 75 s.
    const std::vector<Output> keepalives = tick_for(a, 60s);
    ASSERT_EQ(keepalives.size(), 2u);
    for (const Output& k : keepalives) EXPECT_EQ(b.receive(k.data).kind, Kind::Done);
}

TEST_F(EngineTest, CookieReplyUnderLoad) {
    // Four address bytes followed by two port bytes. The two sources differ only in the last
    // address byte.
    const std::uint8_t here[] = {10, 0, 0, 1, 0x1f, 0x90};
    const std::uint8_t elsewhere[] = {10, 0, 0, 2, 0x1f, 0x90};
    const Output init = a.send(ipv4_packet(40, 1));
    ASSERT_TRUE(b.receive(init.data, here).is_datagram());
    // A flood of handshake messages: past the limit, b answers with cookies instead.
    Output answer;
    // Repeating the same initiation is enough: the copies are refused by their timestamp but still
    // count towards the load limit.
    for (unsigned i = 0; i < HANDSHAKES_PER_SECOND_UNDER_LOAD && !answer.is_datagram(); ++i)
        answer = b.receive(init.data, here);
    ASSERT_TRUE(answer.is_datagram());
    ASSERT_EQ(answer.type(), COOKIE_REPLY);
    ASSERT_EQ(answer.data.size(), cookie_reply::SIZE);
    // The cookie is only stored. a does not retry at once but waits for its normal time-out, and
    // that retry carries a MAC2.
    EXPECT_EQ(a.receive(answer.data).kind, Kind::Done);

    const std::vector<Output> retry = tick_for(a, 5400ms);
    ASSERT_EQ(retry.size(), 1u);
    const Packet stamped = retry[0].data;
    EXPECT_NE(Packet(stamped.begin() + initiation::MAC2, stamped.end()), Packet(MAC_SIZE, 0)) << "MAC2 set";

    // More than a second has passed on the clock since the first flood, so b has to be brought
    // over its limit again.
    for (unsigned i = 0; i <= HANDSHAKES_PER_SECOND_UNDER_LOAD; ++i) b.receive(init.data, here);
    EXPECT_EQ(b.receive(stamped, elsewhere).type(), COOKIE_REPLY) << "the cookie is bound to the source";
    // The attempt from the other source must not have recorded the timestamp, or this delivery of
    // the same bytes would be refused as a replay.
    const Output reply = b.receive(stamped, here);
    ASSERT_EQ(reply.type(), HANDSHAKE_RESPONSE) << "a valid MAC2 passes under load";
    EXPECT_EQ(a.receive(reply.data).type(), TRANSPORT_DATA);
}

}  // namespace
}  // namespace ostrel::wg::test
