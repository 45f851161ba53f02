// The packet pumps and the timer thread with a scripted engine and adapter, over a real UDP
// socket on loopback whose other end the test holds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_peer.h"
#include "tunnel/embedded/pumps.h"

namespace ostrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = wg::EngineOutput::Kind;

// Several cipher workers, batched socket calls and UDP offloads, whatever this machine has.
const PumpTuning kTuning{.workers = 4, .io_batch = 32, .udp_offload = true};

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string text(std::span<const std::uint8_t> b) { return std::string(b.begin(), b.end()); }

// "E"+packet for each packet; "bad" packets fail. From the relay: "H" answers "K" and releases
// the two queued datagrams "Q1", "Q2" (an empty datagram hands out the next); "D"+packet goes
// to the tunnel.
class ScriptedEngine final : public wg::Engine {
public:
    wg::EngineOutput encapsulate(std::span<const std::uint8_t> packet, std::span<std::uint8_t> out) override {
        if (text(packet) == "bad") return wg::error(wg::EngineError::DestinationBufferTooSmall);
        return put("E" + text(packet), out, Kind::WriteToNetwork);
    }
    wg::EngineOutput decapsulate(std::optional<std::span<const std::uint8_t>> source,
                                 std::span<const std::uint8_t> datagram, std::span<std::uint8_t> out) override {
        EXPECT_FALSE(source.has_value());
        const std::string d = text(datagram);
        if (d.empty()) {
            if (queued_.empty()) return wg::done();
            const std::string next = queued_.front();
            queued_.pop_front();
            return put(next, out, Kind::WriteToNetwork);
        }
        if (d == "H") {
            queued_ = {"Q1", "Q2"};
            return put("K", out, Kind::WriteToNetwork);
        }
        if (d[0] == 'D') return put(d.substr(1), out, Kind::WriteToTunnelV4);
        return wg::error(wg::EngineError::InvalidPacket);
    }
    wg::EngineOutput update_timers(std::span<std::uint8_t>) override {
        std::lock_guard lock(steps_mutex_);
        ++timer_steps_;
        stepped_.notify_all();
        return wg::done();
    }
    wg::EngineStats stats() const override { return {}; }

    // Waits (at most 10 s, however busy the machine) until the timer thread has stepped the engine.
    bool wait_for_timer_step() {
        std::unique_lock lock(steps_mutex_);
        return stepped_.wait_for(lock, std::chrono::seconds(10), [&] { return timer_steps_ > 0; });
    }

private:
    static wg::EngineOutput put(const std::string& s, std::span<std::uint8_t> out, Kind kind) {
        std::copy(s.begin(), s.end(), out.begin());
        return {kind, out.first(s.size()), {}, {}};
    }
    std::deque<std::string> queued_;
    std::mutex steps_mutex_;
    std::condition_variable stepped_;
    int timer_steps_ = 0;
};

// What the fake adapters share: a fixed name and index, and the wake event that ends a wait.
class FakeAdapterBase : public TunDevice {
public:
    Result<std::string> interface_name() const override { return std::string("ostrel"); }
    Result<std::uint32_t> interface_index() const override { return std::uint32_t{1}; }
    void wake() override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        changed_.notify_all();
    }

protected:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool woken_ = false;
};

class ScriptedAdapter final : public FakeAdapterBase {
public:
    WaitResult wait_readable() override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return woken_ || !incoming_.empty(); });
        if (!woken_) ++readable_waits_;
        return woken_ ? Wait::Woken : Wait::Readable;
    }
    int readable_waits() {
        std::lock_guard lock(mutex_);
        return readable_waits_;
    }
    PacketIo read_packet(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (incoming_.empty()) return PacketIo::nothing();
        const Bytes p = incoming_.front();
        incoming_.pop_front();
        if (p.size() > buffer.size()) return PacketIo::dropped();  // as the device layer does
        std::copy(p.begin(), p.end(), buffer.begin());
        return PacketIo::packet(p.size());
    }
    Status<> write_packet(std::span<const std::uint8_t> packet) override {
        std::lock_guard lock(mutex_);
        written_.push_back(text(packet));
        changed_.notify_all();
        return ok_status();
    }

    void offer(std::vector<Bytes> packets) {
        std::lock_guard lock(mutex_);
        for (auto& p : packets) incoming_.push_back(std::move(p));
        changed_.notify_all();
    }
    std::vector<std::string> wait_written(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return written_.size() >= count; });
        return written_;
    }

private:
    std::deque<Bytes> incoming_;
    std::vector<std::string> written_;
    int readable_waits_ = 0;
};

// An adapter whose waits (or reads) fail `failures` times (a negative count: for ever), then
// offers one packet "p" and nothing more.
class FailingAdapter final : public FakeAdapterBase {
public:
    FailingAdapter(bool wait_fails, int failures) : wait_fails_(wait_fails), failures_(failures) {}
    WaitResult wait_readable() override {
        std::unique_lock lock(mutex_);
        ++waits_;
        if (wait_fails_ && take_failure()) return {Wait::Failed, "gone"};
        changed_.wait(lock, [&] { return woken_ || !delivered_; });
        return woken_ ? Wait::Woken : Wait::Readable;
    }
    PacketIo read_packet(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (!wait_fails_ && take_failure()) return PacketIo::failed("gone");
        if (delivered_) return PacketIo::nothing();
        delivered_ = true;
        buffer[0] = 'p';
        return PacketIo::packet(1);
    }
    Status<> write_packet(std::span<const std::uint8_t>) override { return ok_status(); }
    int waits() {
        std::lock_guard lock(mutex_);
        return waits_;
    }

private:
    bool take_failure() {
        if (failures_ == 0) return false;
        if (failures_ > 0) --failures_;
        return true;
    }
    bool wait_fails_;
    int failures_;
    bool delivered_ = false;
    int waits_ = 0;
};

// A socket whose receives fail for good, as after its network went away.
class BrokenSocket final : public UdpSocket {
public:
    Status<> connect(const SocketAddress&) override { return ok_status(); }
    Status<> set_read_timeout(std::chrono::milliseconds) override { return ok_status(); }
    Status<> ignore_unreachable_reports() override { return ok_status(); }
    Status<> send(std::span<const std::uint8_t>) override { return ok_status(); }
    PacketIo receive(std::span<std::uint8_t>) override {
        ++receives;
        return PacketIo::failed("Bad file descriptor (os error 9)");
    }
    std::atomic<int> receives{0};
};

// The relay's end: a plain loopback socket.
using Relay = LoopbackPeer;

// A socket of the tunnel's kind, connected to the relay, with the tunnel's read time-out and
// the offloads the tuning asks for.
std::shared_ptr<UdpSocket> socket_to(const Relay& relay, const PumpTuning& tuning = kTuning) {
    auto made = UdpSocket::bind_any(false);
    EXPECT_TRUE(made.ok());
    if (!made.ok()) return nullptr;
    std::shared_ptr<UdpSocket> socket = std::move(*made);
    if (tuning.udp_offload) socket->use_offloads();
    EXPECT_TRUE(socket->connect(relay.address()).ok());
    EXPECT_TRUE(socket->set_read_timeout(TIMER_TICK).ok());
    return socket;
}

TEST(Pumps, CarryPacketsBothWaysAndStopOnTheFlag) {
    // With workers and batched socket calls, and with neither.
    for (const PumpTuning tuning : {kTuning, PumpTuning{0, 1}}) {
        SCOPED_TRACE(testing::Message() << tuning.workers << " workers");
        Relay relay;
        auto socket = socket_to(relay, tuning);
        ASSERT_TRUE(socket);
        auto adapter = std::make_shared<ScriptedAdapter>();
        auto engine = std::make_shared<SharedEngine>();
        auto scripted = std::make_unique<ScriptedEngine>();
        ScriptedEngine* engine_view = scripted.get();
        engine->engine = std::move(scripted);
        auto stop = std::make_shared<std::atomic<bool>>(false);

        std::vector<std::thread> threads;
        auto fault = std::make_shared<TunnelFault>();
        threads.emplace_back(outbound_pump, stop, adapter, engine, socket, fault, tuning);
        threads.emplace_back(inbound_pump, stop, socket, engine, adapter, fault, tuning);
        threads.emplace_back(timer_thread, stop, engine, socket);

        // Outbound: a packet too long for the buffer and one the engine refuses are dropped; the
        // pump goes on with the next, in the same drain.
        adapter->offer({Bytes(PACKET_BUFFER_SIZE + 1, 'x'), bytes("bad"), bytes("p1"), bytes("p2")});
        EXPECT_EQ(relay.receive(), "Ep1");
        EXPECT_EQ(relay.receive(), "Ep2");
        EXPECT_EQ(adapter->readable_waits(), 1);

        // Inbound: the answer to a handshake, then everything the engine had queued, in order.
        relay.send("H");
        EXPECT_EQ(relay.receive(), "K");
        EXPECT_EQ(relay.receive(), "Q1");
        EXPECT_EQ(relay.receive(), "Q2");
        relay.send("Dpacket");
        relay.send("garbage");
        relay.send("Dsecond");
        EXPECT_EQ(adapter->wait_written(2), (std::vector<std::string>{"packet", "second"}));

        // The timer thread steps the engine without traffic.
        EXPECT_TRUE(engine_view->wait_for_timer_step());

        // A stop with no traffic: the wake event ends the outbound wait, the others their tick.
        stop->store(true);
        adapter->wake();
        for (auto& t : threads) t.join();
        EXPECT_FALSE(fault->text().has_value());
    }
}

// A stop in the middle of a stream each way: the pumps end without waiting for what is in
// flight, and what reached the adapter came in order (loopback may lose some on the way).
TEST(Pumps, AStopWithPacketsInFlightEndsThePumps) {
    Relay relay;
    auto socket = socket_to(relay);
    ASSERT_TRUE(socket);
    auto adapter = std::make_shared<ScriptedAdapter>();
    auto engine = std::make_shared<SharedEngine>();
    engine->engine = std::make_unique<ScriptedEngine>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto fault = std::make_shared<TunnelFault>();

    std::vector<Bytes> stream;
    for (int i = 0; i < 20000; ++i) stream.push_back(bytes("p" + std::to_string(i)));
    adapter->offer(stream);
    std::thread outbound(outbound_pump, stop, adapter, engine, socket, fault, kTuning);
    std::thread inbound(inbound_pump, stop, socket, engine, adapter, fault, kTuning);
    EXPECT_EQ(relay.receive(), "Ep0");  // also tells the relay where to answer
    for (int i = 0; i < 2000; ++i) relay.send("D" + std::to_string(i));
    const auto written = adapter->wait_written(1);
    stop->store(true);
    adapter->wake();
    outbound.join();
    inbound.join();
    for (std::size_t i = 1; i < written.size(); ++i) ASSERT_LT(std::stoi(written[i - 1]), std::stoi(written[i]));
}

std::shared_ptr<SharedEngine> scripted_engine() {
    auto engine = std::make_shared<SharedEngine>();
    engine->engine = std::make_unique<ScriptedEngine>();
    return engine;
}

// Nothing but the pumps themselves stops them here: a pump that spun or never gave up would
// hang the test.
TEST(Pumps, AnAdapterThatFailsForGoodIsGivenUpAfterBackingOff) {
    for (const bool wait_fails : {true, false}) {
        Relay relay;
        auto socket = socket_to(relay);
        ASSERT_TRUE(socket);
        auto adapter = std::make_shared<FailingAdapter>(wait_fails, -1);
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto fault = std::make_shared<TunnelFault>();
        std::thread outbound(outbound_pump, stop, adapter, scripted_engine(), socket, fault, kTuning);
        std::thread inbound(inbound_pump, stop, socket, scripted_engine(), adapter, fault, kTuning);
        outbound.join();
        inbound.join();
        EXPECT_TRUE(stop->load());
        EXPECT_EQ(fault->text(), "the tunnel adapter failed: gone");
        // One wait per failure, with a pause between them: no spinning.
        EXPECT_EQ(adapter->waits(), FAULT_LIMIT) << wait_fails;
    }
}

TEST(Pumps, AFewFailuresInARowAreRiddenOut) {
    for (const bool wait_fails : {true, false}) {
        Relay relay;
        auto socket = socket_to(relay);
        ASSERT_TRUE(socket);
        auto adapter = std::make_shared<FailingAdapter>(wait_fails, FAULT_LIMIT - 1);
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto fault = std::make_shared<TunnelFault>();
        std::thread outbound(outbound_pump, stop, adapter, scripted_engine(), socket, fault, kTuning);
        EXPECT_EQ(relay.receive(), "Ep") << wait_fails;
        stop->store(true);
        adapter->wake();
        outbound.join();
        EXPECT_FALSE(fault->text().has_value());
    }
}

TEST(Pumps, ASocketThatFailsForGoodIsGivenUpAndTheOutboundPumpWoken) {
    auto socket = std::make_shared<BrokenSocket>();
    auto adapter = std::make_shared<ScriptedAdapter>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto fault = std::make_shared<TunnelFault>();
    auto engine = scripted_engine();
    std::thread outbound(outbound_pump, stop, adapter, engine, socket, fault, kTuning);
    std::thread inbound(inbound_pump, stop, socket, engine, adapter, fault, kTuning);
    inbound.join();
    outbound.join();  // woken out of its wait
    EXPECT_EQ(fault->text(), "the connection to the relay failed: Bad file descriptor (os error 9)");
    EXPECT_EQ(socket->receives.load(), FAULT_LIMIT);
}

}  // namespace
}  // namespace ostrel
