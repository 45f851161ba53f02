// The exit list's refresh after a keystroke, and the markers' re-clustering after a zoom
// change, over generated catalogues of 1,000 to 100,000 exits in 120 countries.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "catalogue/exit_catalogue.h"
#include "support/generated_exits.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {

struct Fixture {
    explicit Fixture(int count) {
        exit_catalogue() = ExitCatalogue();
        store_catalogue_exits(generate_exits(count));
        window.set_current_exit_id((std::int64_t{1} << 32) + count / 2);
        refilter_exits(window);
    }
    MainWindow window;
};

// One keystroke in the filter field: filter, count, group, order, build the rows, cluster
// the markers and bring the models up to date. The texts grow and shrink as a user types.
void BM_RefilterAfterKeystroke(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    const QString texts[] = {QStringLiteral("c"), QStringLiteral("ci"), QStringLiteral("cit"),
                             QStringLiteral("city 1"), QStringLiteral("city"), QString()};
    std::size_t i = 0;
    for (auto _ : state) {
        f.window.set_search_text(texts[i++ % std::size(texts)]);
        refilter_exits(f.window);
    }
    state.counters["rows"] = f.window.exit_rows().rowCount();
    state.counters["markers"] = f.window.map_nodes().rowCount();
}

// A zoom change: the markers of the filtered exits are clustered again; the list stays.
void BM_ZoomReclusters(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    const float zooms[] = {1.0f, 2.5f, 6.0f, 16.0f};
    std::size_t i = 0;
    for (auto _ : state) {
        exit_catalogue().marker_zoom = zooms[i++ % std::size(zooms)];
        refresh_map_markers(f.window);
    }
    state.counters["markers"] = f.window.map_nodes().rowCount();
}

// A changed exit list (one exit's state differs): the texts are prepared once here.
void BM_StoreExitList(benchmark::State& state) {
    std::vector<Exit> exits = generate_exits(static_cast<int>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        std::string& state_text = exits[i++ % exits.size()].state;
        state_text = state_text == "provisioned" ? "pending" : "provisioned";
        store_catalogue_exits(exits);
    }
}

// The same exit list again, as most periodic refreshes bring it.
void BM_StoreSameExitList(benchmark::State& state) {
    const std::vector<Exit> exits = generate_exits(static_cast<int>(state.range(0)));
    store_catalogue_exits(exits);
    for (auto _ : state) store_catalogue_exits(exits);
}

// Reference for the ratios: copying the exit list, as the hand-over of a new list does.
void BM_ReferenceCopyExitList(benchmark::State& state) {
    const std::vector<Exit> exits = generate_exits(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<Exit> copy = exits;
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(BM_ReferenceCopyExitList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefilterAfterKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomReclusters)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreExitList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSameExitList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
