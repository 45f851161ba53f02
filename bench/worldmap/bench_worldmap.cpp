// Decoding the outline data, rendering the world map and serving a view from the last render.
// Run on one core: QT_QPA_PLATFORM=offscreen taskset -c 0 build/bench/worldmap/bench_worldmap
// The renders count the CPU time of the whole process: the raster engine hands parts of its
// span blending to a thread pool. Each render benchmark warms up first (the first render of a
// process also pays for pixel memory fresh from the system and for starting the pool thread),
// and every benchmark is repeated in a random order: quote the medians.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "support/default_flags.h"
#include "ui/main_window.h"
#include "worldmap/map_raster.h"
#include "worldmap/map_render.h"
#include "worldmap/map_render_cache.h"
#include "worldmap/world_rings.h"

namespace ostrel {
namespace {

constexpr float WIDE_WIDTH = 2560;
constexpr float WIDE_HEIGHT = 989;
constexpr double RENDER_WARM_UP_SECONDS = 0.5;

void BM_DecodeWorldRings(benchmark::State& state) {
    for (auto _ : state) {
        auto rings = parse_world_rings(world_rings_data());
        benchmark::DoNotOptimize(rings);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(world_rings_data().size()));
}
BENCHMARK(BM_DecodeWorldRings)->Unit(benchmark::kMillisecond);

void render_uncached(benchmark::State& state, const MapRenderRequest& request) {
    MainWindow window;
    decode_world_rings();
    for (auto _ : state) {
        map_render_cache().reset();
        render_map_for_request(window, request);
    }
    const QImage image = window.map_image();
    state.counters["pixels"] = double(image.width()) * image.height();
}

// The whole world across a wide window, at device pixel ratio 1 and 2 (the latter reaches
// the pixel budget).
void BM_RenderWholeWorld(benchmark::State& state) {
    render_uncached(state, {{0, 0, 1, 1}, WIDE_WIDTH, WIDE_HEIGHT, float(state.range(0)), false});
}
BENCHMARK(BM_RenderWholeWorld)
    ->Arg(1)
    ->Arg(2)
    ->MinWarmUpTime(RENDER_WARM_UP_SECONDS)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// One country (France, 15 degrees across) filling the same window, outlines at full strength.
void BM_RenderOneCountry(benchmark::State& state) {
    const float width = 15.0f / 360;
    const float height = 15.0f * WIDE_HEIGHT / WIDE_WIDTH / 139;
    render_uncached(state, {{175.0f / 360, (83.0f - 51.5f) / 139, width, height}, WIDE_WIDTH, WIDE_HEIGHT,
                            float(state.range(0)), false});
}
BENCHMARK(BM_RenderOneCountry)
    ->Arg(1)
    ->Arg(2)
    ->MinWarmUpTime(RENDER_WARM_UP_SECONDS)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The plain images rendered during wheel zooming in the map view's benchmark (10,000 exits,
// 1600 x 900 window, map canvas 1179 x 856): the region of a view zoomed in by 3.8 and by 7.6
// about Europe, 1.7 times as wide as the view, outlines at full strength.
void BM_RenderWheelStep(benchmark::State& state) {
    const MapRect region = state.range(0) == 0 ? MapRect{0.29420f, 0.17748f, 0.28521f, 0.53631f}
                                               : MapRect{0.36496f, 0.31600f, 0.14603f, 0.27459f};
    decode_world_rings();
    QImage image;
    for (auto _ : state) {
        image = QImage();
        image = render_world_map(region, 2004, 1455, MAP_FILL_COLOUR, MAP_OUTLINE_COLOUR);
    }
    state.counters["pixels"] = double(image.width()) * image.height();
}
BENCHMARK(BM_RenderWheelStep)
    ->Arg(0)
    ->Arg(1)
    ->MinWarmUpTime(RENDER_WARM_UP_SECONDS)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& state) {
    MainWindow window;
    const MapRenderRequest request{{0.4f, 0.3f, 0.2f, 0.1f}, WIDE_WIDTH, WIDE_HEIGHT, 1, false};
    map_render_cache().reset();
    render_map_for_request(window, request);
    for (auto _ : state) render_map_for_request(window, request);
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ostrel::BenchmarkArguments arguments(
        argc, argv, {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"});
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
