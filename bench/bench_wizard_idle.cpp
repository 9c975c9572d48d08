// The wizard sitting on its ready page with nothing to do, the real program
// watched for five seconds (bench/idle_process.h): the share of one core it
// takes ("cpu_percent") and how often it wakes ("wakeups_per_s"). SDL needs
// a display (e.g. Xvfb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "idle_process.h"
#include "install/registry.h"

namespace fs = std::filesystem;

namespace {

// A working folder with the fonts, a registry and a game installation.
struct Scene {
    fs::path root;
    fs::path previous_folder = fs::current_path();

    Scene() {
        std::random_device random;
        root = fs::temp_directory_path() / ("updater-bench-" + std::to_string(random()));
        fs::create_directories(root / "work");
        fs::create_directories(root / "game");
        for (const auto& entry : fs::directory_iterator(UPDATER_DIST_DIR))
            if (entry.path().extension() == ".fnt")
                fs::copy_file(entry.path(), root / "work" / entry.path().filename());
        std::ofstream(root / "game" / "st0102.exe") << "MZ";
        setenv("UPDATER_REGISTRY", (root / "registry").c_str(), 1);
        registry_write(PRODUCT_KEY_NAME, "Version", "Version 3.69");
        registry_write(PRODUCT_KEY_NAME, "Location", (root / "game").c_str());
        fs::current_path(root / "work");
    }
    ~Scene() {
        std::error_code ignored;
        fs::current_path(previous_folder, ignored);
        fs::remove_all(root, ignored);
    }
};

// The real program on the named backend, watched from outside: start-up
// and the language page are over well within the settling time.
void run_ready_page(benchmark::State& state, const char* backend_name) {
    Scene scene;
    bench_idle::IdleFigures figures;
    for (auto _ : state) {
        figures = bench_idle::watch_idle({std::string(UPDATER_DIST_DIR) + "/updater"},
                                         (scene.root / "work").string(),
                                         {std::string("UPDATER_BACKEND=") + backend_name}, 2, 5);
    }
    if (!figures.ran) {
        state.SkipWithError("the program ended early");
        return;
    }
    state.counters["cpu_percent"] = 100.0 * figures.cpu_per_wall;
    state.counters["wakeups_per_s"] = figures.wakeups_per_s;
}

void BM_IdleOnReadyPageSdl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        state.SkipWithError("no display: run under Xvfb (DISPLAY unset)");
        return;
    }
    run_ready_page(state, "sdl");
}
BENCHMARK(BM_IdleOnReadyPageSdl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IdleOnReadyPageHeadless(benchmark::State& state) { run_ready_page(state, "headless"); }
BENCHMARK(BM_IdleOnReadyPageHeadless)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
