// encapsulate and decapsulate of 1420-byte packets against raw ChaCha20-Poly1305 (IETF) on the
// same size, in one run; the ratios are printed at the end. Run it pinned to one core, e.g.
//   taskset -c 0 build/bench/wireguard/wireguard_bench
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "wireguard/engine.h"

namespace {

using ostrel::wg::Engine;
using ostrel::wg::EngineOutput;
using Kind = EngineOutput::Kind;

constexpr std::size_t kPacketSize = 1420;
constexpr std::size_t kBufferSize = 1600;
constexpr std::size_t kBatch = 2048;

std::vector<std::uint8_t> ipv4_packet() {
    std::vector<std::uint8_t> p(kPacketSize, 0x5a);
    p[0] = 0x45;
    p[2] = kPacketSize >> 8;
    p[3] = kPacketSize & 0xff;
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
        std::vector<std::uint8_t> x(kBufferSize), y(kBufferSize);
        const auto packet = ipv4_packet();
        const EngineOutput init = a->encapsulate(packet, x);
        const EngineOutput reply = b->decapsulate(std::nullopt, init.data, y);
        const EngineOutput first = a->decapsulate(std::nullopt, reply.data, x);
        if (b->decapsulate(std::nullopt, first.data, y).kind != Kind::WriteToTunnelV4) std::abort();
    }
};

void raw_encrypt(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(kBufferSize, 0x5a);
    std::uint8_t key[32] = {1}, nonce[12] = {};
    std::uint64_t counter = 0;
    for (auto _ : state) {
        std::memcpy(nonce + 4, &counter, 8);
        ++counter;
        crypto_aead_chacha20poly1305_ietf_encrypt_detached(buffer.data(), buffer.data() + kPacketSize, nullptr,
                                                           buffer.data(), kPacketSize, nullptr, 0, nullptr, nonce, key);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPacketSize));
}

void raw_decrypt(benchmark::State& state) {
    std::vector<std::uint8_t> sealed(kBufferSize, 0x5a), out(kBufferSize);
    std::uint8_t key[32] = {1}, nonce[12] = {};
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(sealed.data(), sealed.data() + kPacketSize, nullptr,
                                                       sealed.data(), kPacketSize, nullptr, 0, nullptr, nonce, key);
    for (auto _ : state) {
        if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(out.data(), nullptr, sealed.data(), kPacketSize,
                                                               sealed.data() + kPacketSize, nullptr, 0, nonce, key) != 0) {
            state.SkipWithError("decrypt failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPacketSize));
}

void encapsulate(benchmark::State& state) {
    Pair pair;
    const auto packet = ipv4_packet();
    std::vector<std::uint8_t> out(kBufferSize);
    for (auto _ : state) {
        const EngineOutput o = pair.a->encapsulate(packet, out);
        if (o.kind != Kind::WriteToNetwork) state.SkipWithError("encapsulate failed");
        benchmark::DoNotOptimize(o.data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPacketSize));
}

// Every datagram is accepted once only, so each batch is sealed afresh outside the timed part.
void decapsulate(benchmark::State& state) {
    Pair pair;
    const auto packet = ipv4_packet();
    std::vector<std::vector<std::uint8_t>> batch(kBatch, std::vector<std::uint8_t>(kBufferSize));
    std::vector<std::size_t> lengths(kBatch);
    std::vector<std::uint8_t> out(kBufferSize);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBatch; ++i) lengths[i] = pair.a->encapsulate(packet, batch[i]).data.size();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < kBatch; ++i) {
            const EngineOutput o =
                pair.b->decapsulate(std::nullopt, std::span(batch[i]).first(lengths[i]), out);
            if (o.kind != Kind::WriteToTunnelV4) state.SkipWithError("decapsulate failed");
            benchmark::DoNotOptimize(o.data.data());
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBatch * kPacketSize));
}

BENCHMARK(raw_encrypt);
BENCHMARK(encapsulate);
BENCHMARK(raw_decrypt);
BENCHMARK(decapsulate)->UseManualTime();

// Keeps each run's throughput so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates_[run.run_name.function_name] = it->second.value;
        }
    }
    void ratio(const char* engine, const char* raw) const {
        const auto e = rates_.find(engine), r = rates_.find(raw);
        if (e == rates_.end() || r == rates_.end() || r->second <= 0) return;
        std::printf("%s / %s: %.3f\n", engine, raw, e->second / r->second);
    }

private:
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.ratio("encapsulate", "raw_encrypt");
    reporter.ratio("decapsulate", "raw_decrypt");
    benchmark::Shutdown();
    return 0;
}
