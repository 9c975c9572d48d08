// Presenting a whole 640x480 frame: through the SDL backend into a real
// window (needs a display, e.g. Xvfb), through the headless backend, and a
// plain copy of the same bytes for scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "resources/resources.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int STRIDE = WIDTH * 2;
// Widened to 64 bits before multiplying: 1280 bytes per row times 480 rows is 614,400 bytes, the
// amount each of the three benchmarks counts per pass.
constexpr int64_t FRAME_BYTES = int64_t{STRIDE} * HEIGHT;

// Values climb by 7 and wrap below 0x8000: pixel 4681 is 32767 and pixel 4682 is 6, so the top bit
// stays clear and rows differ from one another.
std::vector<uint16_t> test_frame() {
    std::vector<uint16_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>((i * 7) & 0x7FFF);
    return pixels;
}

void BM_PresentSdl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    // The tests run left to right, so the SDL backend is selected only once a non-empty DISPLAY is
    // known.
    if (display == nullptr || *display == '\0' || !platform::select_backend("sdl")) {
        state.SkipWithError("no display: run under Xvfb (DISPLAY unset)");
        return;
    }
    platform::Backend& backend = platform::backend();
    if (!backend.has_window() &&
        !backend.create_window("Present benchmark", WIDTH, HEIGHT, resources::window_icon())) {
        state.SkipWithError("the SDL backend could not open a window");
        return;
    }
    // Events already queued, such as those raised by opening the window, are taken out here so
    // that they are not waiting during the timed loop.
    platform::Event event;
    while (backend.next_event(event)) {
    }
    const std::vector<uint16_t> pixels = test_frame();
    for (auto _ : state) {
        // The last two arguments are inclusive corners, 639 and 479, so the whole frame is
        // presented.
        backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 0, 0, WIDTH - 1, HEIGHT - 1);
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
    backend.destroy_window();
}
BENCHMARK(BM_PresentSdl)->Unit(benchmark::kMicrosecond);

void BM_PresentHeadless(benchmark::State& state) {
    platform::headless::HeadlessBackend& backend = platform::headless::select_fresh();
    // No check for a window here, unlike the SDL side: the backend was selected fresh just above.
    backend.create_window("Present benchmark", WIDTH, HEIGHT, resources::window_icon());
    const std::vector<uint16_t> pixels = test_frame();
    for (auto _ : state) {
        backend.present(pixels.data(), STRIDE, WIDTH, HEIGHT, 0, 0, WIDTH - 1, HEIGHT - 1);
        backend.presents.clear();  // the record of calls would only grow
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
    // Deselects the headless backend; the reference taken above is not used past this point.
    platform::set_backend(nullptr);
}
BENCHMARK(BM_PresentHeadless)->Unit(benchmark::kMicrosecond);

void BM_CopyFrameBytes(benchmark::State& state) {
    const std::vector<uint16_t> pixels = test_frame();
    std::vector<uint16_t> target(pixels.size());
    for (auto _ : state) {
        std::memcpy(target.data(), pixels.data(), static_cast<size_t>(FRAME_BYTES));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FRAME_BYTES);
}
BENCHMARK(BM_CopyFrameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
