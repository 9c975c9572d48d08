// CPU used by the main loop while the window sits open with nothing to do:
// an application whose frames draw nothing runs the real loop for about two
// seconds of wall time; the counter cpu_per_wall is processor time divided by
// wall time (0.01 = 1 % of one core). SDL needs a display (e.g. Xvfb); the
// headless backend really sleeps in its idle wait here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "frame/entry.h"
#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "render/folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto IDLE_TIME = std::chrono::seconds(2);

Clock::time_point idle_until;
int frames = 0;

class IdleApp final : public QMIO {
public:
    IdleApp() {
        FOLDER folder;
        // Fonts may be missing here; the window and back buffer are what count.
        open_graphics(640, 480, "Idle benchmark", false, &folder, -1, -1, -1, -1);
    }
    void redraw_screen() override {}
    bool run_frame() override {
        ++frames;
        return graphics_ready() && Clock::now() < idle_until;
    }
};

// Runs the real loop once per iteration and reports CPU time over wall time.
void run_idle(benchmark::State& state) {
    double cpu_seconds = 0;
    double wall_seconds = 0;
    int64_t total_frames = 0;
    for (auto _ : state) {
        frame::reset_state();
        frames = 0;
        const std::clock_t cpu_start = std::clock();
        const Clock::time_point wall_start = Clock::now();
        idle_until = wall_start + IDLE_TIME;
        frame::run_program(
            "", []() -> QMIO* { return new IdleApp(); },
            [](QMIO* app) { delete static_cast<IdleApp*>(app); });
        cpu_seconds += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        wall_seconds += std::chrono::duration<double>(Clock::now() - wall_start).count();
        total_frames += frames;
    }
    state.counters["cpu_per_wall"] = wall_seconds > 0 ? cpu_seconds / wall_seconds : 0;
    state.counters["frames_per_s"] = wall_seconds > 0 ? static_cast<double>(total_frames) / wall_seconds : 0;
}

void BM_IdleSdl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !platform::select_backend("sdl")) {
        state.SkipWithError("no display: run under Xvfb (DISPLAY unset)");
        return;
    }
    run_idle(state);
}
BENCHMARK(BM_IdleSdl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleHeadless(benchmark::State& state) {
    platform::headless::HeadlessBackend& backend = platform::headless::install();
    backend.sleep_when_idle = true;
    run_idle(state);
    platform::set_backend(nullptr);
}
BENCHMARK(BM_IdleHeadless)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
