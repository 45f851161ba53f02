// The engine with its cipher work taken out of the calls, as the tunnel's workers run it: the
// engine decides in call order, the jobs run in any order, the openings are finished in order.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "wireguard/engine_pair.h"
#include "wireguard/protocol.h"

namespace ostrel::wg::test {
namespace {

using Kind = EngineOutput::Kind;
using Buffer = std::array<std::uint8_t, 1600>;

class DeferredTest : public ::testing::Test {
protected:
    void SetUp() override {
        a.start(b.public_key());
        b.start(a.public_key());
        const Output init = a.send(ipv4_packet(40, 1));
        const Output first = a.receive(b.receive(init.data).data);
        ASSERT_EQ(b.receive(first.data).kind, Kind::WriteToTunnelV4);
    }

    // One datagram of `a`'s checked by `b`, its opening not yet run.
    struct Opening {
        explicit Opening(Packet d) : datagram(std::move(d)) {}
        Packet datagram;
        Buffer out{};
        CryptoJob job;
    };
    void check(Opening& o) {
        const EngineOutput r = b.engine->decapsulate_deferred(std::nullopt, o.datagram, o.out, o.job);
        ASSERT_EQ(r.kind, Kind::Done);
        ASSERT_EQ(o.job.kind, CryptoJob::Kind::Open);
    }
    Output finish(Opening& o) {
        run_crypto_job(o.job, o.datagram, o.out);
        return copy_of(b.engine->finish_open(o.job, o.out));
    }

    Clock clock;
    Peer a{clock, 1};
    Peer b{clock, 2};
};

TEST_F(DeferredTest, SealingJobsRunInAnyOrderAndEachDatagramIsValidOnlyOnceSealed) {
    constexpr std::size_t COUNT = 5;
    std::array<Buffer, COUNT> out{};
    std::array<CryptoJob, COUNT> jobs;
    std::vector<Packet> wire;
    for (std::size_t i = 0; i < COUNT; ++i) {
        const EngineOutput o = a.engine->encapsulate_deferred(ipv4_packet(100 + i, 1, static_cast<std::uint8_t>(i)),
                                                              out[i], jobs[i]);
        ASSERT_EQ(o.kind, Kind::WriteToNetwork);
        ASSERT_EQ(jobs[i].kind, CryptoJob::Kind::Seal);
        wire.emplace_back(o.data.begin(), o.data.end());
    }
    // Not sealed yet: the peer refuses it, and that costs the real one nothing.
    EXPECT_EQ(b.receive(wire[0]).error, EngineError::InvalidAeadTag);
    for (std::size_t i = COUNT; i-- > 0;) {
        run_crypto_job(jobs[i], {}, out[i]);
        wire[i].assign(out[i].begin(), out[i].begin() + static_cast<std::ptrdiff_t>(wire[i].size()));
    }
    for (std::size_t i = 0; i < COUNT; ++i) {
        const Output got = b.receive(wire[i]);
        ASSERT_EQ(got.kind, Kind::WriteToTunnelV4) << i;
        EXPECT_EQ(got.data, ipv4_packet(100 + i, 1, static_cast<std::uint8_t>(i)));
    }
}

TEST_F(DeferredTest, OpeningsCheckedTogetherAreFinishedInOrder) {
    const Packet first = a.send(ipv4_packet(60, 1, 1)).data;
    const Packet second = a.send(ipv4_packet(60, 1, 2)).data;
    Packet forged = second;
    forged.back() ^= 1;

    // All four pass the replay window before any is finished.
    Opening copy1{first}, copy2{first}, fake{forged}, real{second};
    for (Opening* o : {&copy1, &copy2, &fake, &real}) check(*o);

    EXPECT_EQ(finish(copy1).kind, Kind::WriteToTunnelV4);
    EXPECT_EQ(finish(copy2).error, EngineError::DuplicateCounter);
    EXPECT_EQ(finish(fake).error, EngineError::InvalidAeadTag);
    const Output got = finish(real);
    ASSERT_EQ(got.kind, Kind::WriteToTunnelV4) << "a forgery takes no counter";
    EXPECT_EQ(got.data.back(), 2);
}

TEST_F(DeferredTest, AnOpeningWhoseSessionExpiredMeanwhileIsRefused) {
    Opening late{a.send(ipv4_packet(60, 1)).data};
    check(late);
    clock.advance(REJECT_AFTER_TIME);
    EXPECT_EQ(finish(late).error, EngineError::ConnectionExpired);
}

}  // namespace
}  // namespace ostrel::wg::test
