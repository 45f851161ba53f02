// encapsulate and decapsulate of 1420-byte packets against raw ChaCha20-Poly1305 (IETF) on the
// same size, in one run; the ratios of the medians are printed at the end, and each engine
// figure counts the heap allocations made per packet (to be zero). Every rate is bytes per second
// of the thread's CPU time. The repetitions run in a random order, so that a busy spell of the
// machine does not fall on one benchmark only. Run it pinned to one core, e.g.
//   taskset -c 0 build/bench/wireguard/wireguard_bench
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/default_flags.h"
#include "wireguard/engine.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using ostrel::wg::Engine;
using ostrel::wg::EngineOutput;
using Kind = EngineOutput::Kind;

constexpr std::size_t PACKET_SIZE = 1420;
constexpr std::size_t BUFFER_SIZE = 1600;
constexpr std::size_t BATCH = 2048;

std::vector<std::uint8_t> ipv4_packet() {
    std::vector<std::uint8_t> p(PACKET_SIZE, 0x5a);
    p[0] = 0x45;
    p[2] = PACKET_SIZE >> 8;
    p[3] = PACKET_SIZE & 0xff;
    return p;
}

// Two engines with a completed handshake: `a` sends, `b` receives.
struct Pair {
    std::unique_ptr<Engine> a, b;
    Pair() {
        ostrel::wg::EngineConfig ca, cb;
        randombytes_buf(ca.static_private.data(), 32);
        randombytes_buf(cb.static_private.data(), 32);
        crypto_scalarmult_curve25519_base(ca.peer_public.data(), cb.static_private.data());
        crypto_scalarmult_curve25519_base(cb.peer_public.data(), ca.static_private.data());
        a = Engine::create(ca);
        b = Engine::create(cb);
        std::vector<std::uint8_t> x(BUFFER_SIZE), y(BUFFER_SIZE);
        const auto packet = ipv4_packet();
        const EngineOutput init = a->encapsulate(packet, x);
        const EngineOutput reply = b->decapsulate(std::nullopt, init.data, y);
        const EngineOutput first = a->decapsulate(std::nullopt, reply.data, x);
        if (b->decapsulate(std::nullopt, first.data, y).kind != Kind::WriteToTunnelV4) std::abort();
    }
};

void raw_encrypt(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(BUFFER_SIZE, 0x5a);
    std::uint8_t key[32] = {1}, nonce[12] = {};
    std::uint64_t counter = 0;
    for (auto _ : state) {
        std::memcpy(nonce + 4, &counter, 8);
        ++counter;
        crypto_aead_chacha20poly1305_ietf_encrypt_detached(buffer.data(), buffer.data() + PACKET_SIZE, nullptr,
                                                           buffer.data(), PACKET_SIZE, nullptr, 0, nullptr, nonce, key);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PACKET_SIZE));
}

void raw_decrypt(benchmark::State& state) {
    std::vector<std::uint8_t> sealed(BUFFER_SIZE, 0x5a), out(BUFFER_SIZE);
    std::uint8_t key[32] = {1}, nonce[12] = {};
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(sealed.data(), sealed.data() + PACKET_SIZE, nullptr,
                                                       sealed.data(), PACKET_SIZE, nullptr, 0, nullptr, nonce, key);
    for (auto _ : state) {
        if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(out.data(), nullptr, sealed.data(), PACKET_SIZE,
                                                               sealed.data() + PACKET_SIZE, nullptr, 0, nonce,
                                                               key) != 0) {
            state.SkipWithError("decrypt failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PACKET_SIZE));
}

void count_allocations(benchmark::State& state, std::uint64_t before, std::uint64_t packets) {
    state.counters["allocs_per_packet"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(packets == 0 ? 1 : packets);
}

void encapsulate(benchmark::State& state) {
    Pair pair;
    const auto packet = ipv4_packet();
    std::vector<std::uint8_t> out(BUFFER_SIZE);
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        const EngineOutput o = pair.a->encapsulate(packet, out);
        if (o.kind != Kind::WriteToNetwork) state.SkipWithError("encapsulate failed");
        benchmark::DoNotOptimize(o.data.data());
    }
    count_allocations(state, before, state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PACKET_SIZE));
}

// Every datagram is accepted once only, so each batch is sealed afresh with the timers paused:
// every figure here is then timed by the same clocks (the library's, CPU time for the rates).
void decapsulate(benchmark::State& state) {
    Pair pair;
    const auto packet = ipv4_packet();
    std::vector<std::vector<std::uint8_t>> batch(BATCH, std::vector<std::uint8_t>(BUFFER_SIZE));
    std::vector<std::size_t> lengths(BATCH);
    std::vector<std::uint8_t> out(BUFFER_SIZE);
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < BATCH; ++i) lengths[i] = pair.a->encapsulate(packet, batch[i]).data.size();
        state.ResumeTiming();
        for (std::size_t i = 0; i < BATCH; ++i) {
            const EngineOutput o =
                pair.b->decapsulate(std::nullopt, std::span(batch[i]).first(lengths[i]), out);
            if (o.kind != Kind::WriteToTunnelV4) state.SkipWithError("decapsulate failed");
            benchmark::DoNotOptimize(o.data.data());
        }
    }
    count_allocations(state, before, 2 * state.iterations() * BATCH);  // each sealed, then opened
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BATCH * PACKET_SIZE));
}

BENCHMARK(raw_encrypt);
BENCHMARK(encapsulate);
BENCHMARK(raw_decrypt);
BENCHMARK(decapsulate);

// Keeps each run's throughput so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Single runs are averaged; with repetitions the "median" aggregate is taken.
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            Rate& rate = rates_[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration) {
                rate.sum += it->second.value;
                ++rate.runs;
            } else if (run.aggregate_name == "median") {
                rate.aggregate_median = it->second.value;
            }
        }
    }
    void ratio(const char* engine, const char* raw) const {
        const auto e = rates_.find(engine), r = rates_.find(raw);
        if (e == rates_.end() || r == rates_.end() || r->second.value() <= 0) return;
        std::printf("%s / %s: %.3f\n", engine, raw, e->second.value() / r->second.value());
    }

private:
    struct Rate {
        double sum = 0;
        int runs = 0;
        double aggregate_median = 0;
        double value() const { return aggregate_median > 0 ? aggregate_median : runs > 0 ? sum / runs : 0; }
    };
    std::map<std::string, Rate> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    ostrel::BenchmarkArguments arguments(
        argc, argv, {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"});
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("encapsulate", "raw_encrypt");
    reporter.ratio("decapsulate", "raw_decrypt");
    benchmark::Shutdown();
    return 0;
}
