// The wizard sitting on its ready page with nothing to do: the share of one
// core the main loop takes (CPU time over wall time, as "cpu_percent").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "frame/entry.h"
#include "frame/frame_state.h"
#include "install/registry.h"
#include "platform/headless/headless.h"
#include "wizard/updater.h"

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

void BM_IdleOnReadyPage(benchmark::State& state) {
    Scene scene;
    frame::reset_state();
    platform::headless::HeadlessBackend& backend = platform::headless::install();
    backend.sleep_when_idle = true;
    frame::ProgramRun run;
    run.start("", []() -> QMIO* { return new (std::nothrow) UPDATER(); });
    auto* updater = static_cast<UPDATER*>(run.object());
    for (int i = 0; i < 10 && updater->page != PAGE_READY; ++i) run.step();
    if (updater->page != PAGE_READY) {
        state.SkipWithError("the wizard did not reach the ready page");
        return;
    }

    double cpu_seconds = 0;
    double wall_seconds = 0;
    long frames = 0;
    for (auto _ : state) {
        const std::clock_t cpu_start = std::clock();
        const auto wall_start = std::chrono::steady_clock::now();
        std::chrono::duration<double> wall{};
        do {
            run.step();
            ++frames;
            wall = std::chrono::steady_clock::now() - wall_start;
        } while (wall.count() < 2.0);
        cpu_seconds += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        wall_seconds += wall.count();
    }
    state.counters["cpu_percent"] = 100.0 * cpu_seconds / wall_seconds;
    state.counters["frames_per_s"] = static_cast<double>(frames) / wall_seconds;

    run.finish([](QMIO* app) { delete static_cast<UPDATER*>(app); });
    platform::set_backend(nullptr);
}

BENCHMARK(BM_IdleOnReadyPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
