// The main loop while the window sits open with nothing to do: an application
// whose frames draw nothing runs the real loop in a child process, watched
// for five seconds (bench/idle_process.h). Counters: cpu_per_wall, processor
// time over wall time (0.01 = 1 % of one core), and wakeups_per_s, context
// switches of the child per second. SDL needs a display (e.g. Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/entry.h"
#include "frame/qmio.h"
#include "idle_process.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/folder.h"

namespace {

constexpr double SETTLE_S = 1;
constexpr double SAMPLE_S = 5;

class IdleApp final : public QMIO {
public:
    IdleApp() {
        FOLDER folder;
        // Fonts may be missing here; the window and back buffer are what count.
        open_graphics(640, 480, "Idle benchmark", &folder);
    }
    void redraw_screen() override {}
    bool run_frame() override { return graphics_ready(); }
};

// The child: the real loop on the named backend until it is killed.
int run_idle_child(const char* backend_name) {
    if (std::strcmp(backend_name, "headless") == 0) {
        platform::headless::select_fresh().sleep_when_idle = true;
    } else if (!platform::select_backend(backend_name)) {
        return 2;
    }
    return frame::run_program(
        {}, []() -> QMIO* { return new IdleApp(); },
        [](QMIO* app) { delete static_cast<IdleApp*>(app); });
}

void run_idle(benchmark::State& state, const char* backend_name) {
    bench_idle::IdleFigures figures;
    for (auto _ : state) {
        figures = bench_idle::watch_idle({"/proc/self/exe", "--idle-child", backend_name}, ".", {},
                                         SETTLE_S, SAMPLE_S);
    }
    if (!figures.ran) {
        state.SkipWithError("the idle program ended early");
        return;
    }
    state.counters["cpu_per_wall"] = figures.cpu_per_wall;
    state.counters["wakeups_per_s"] = figures.wakeups_per_s;
}

void BM_IdleSdl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: run under Xvfb (DISPLAY unset)");
        return;
    }
    run_idle(state, "sdl");
}
BENCHMARK(BM_IdleSdl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleHeadless(benchmark::State& state) { run_idle(state, "headless"); }
BENCHMARK(BM_IdleHeadless)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--idle-child") == 0) return run_idle_child(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
