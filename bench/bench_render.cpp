// The cost of the renderer's bulk operations on a 640 x 480 back buffer,
// each next to a memset or memcpy of the same pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "render/folder.h"

namespace {

constexpr int W = 640, H = 480;
constexpr const char* TEXT_60 =
    "Updating the installation: please wait while files are copied";  // 60+

// Sets up the drawing state without the program's main loop. The state is reset first, since the
// buffer, the flag and the font table set afterwards all belong to it, and the table is opened
// before a font is loaded into it.
struct Screen {
    bool fonts_loaded = false;
    Screen() {
        frame::reset_state();
        QMIO::allocate_back_buffer(W, H);
        frame::context().surface.opening = false;
        frame::context().fonts.open_table();
        // The folder captures the working folder: the build's fonts.
        const std::filesystem::path started_in = std::filesystem::current_path();
        // The working folder is process-wide, so it is changed only while the FOLDER is
        // constructed and put back before the font is loaded.
        std::filesystem::current_path(UPDATER_DIST_DIR);
        FOLDER folder;
        std::filesystem::current_path(started_in);
        // A failed load is only remembered: the text benchmarks skip themselves, while the fills,
        // lines and gradients still run.
        fonts_loaded = QMIO::load_font(&folder, 1) == 0;
    }
    // The stride is in bytes, so this is the full size of the buffer's H rows, any padding
    // included.
    size_t bytes() const { return static_cast<size_t>(frame::context().surface.stride) * H; }
    uint8_t* pixels() const {
        return reinterpret_cast<uint8_t*>(frame::context().surface.back_buffer);
    }
};

// Built on the first call and shared by every benchmark here, so pixels left by one are still
// there for the next. Each benchmark calls it before its timed loop, which keeps the construction
// out of the figures.
Screen& screen() {
    static Screen s;
    return s;
}

void BM_FillRect(benchmark::State& state) {
    screen();
    for (auto _ : state) {
        QMIO::draw_rect(0, 0, W - 1, H - 1, RECT_FILL, 0x1234, 0);
        // Makes the compiler treat memory as read and changed, so that the writes of one pass
        // cannot be merged with those of the next.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 2);
}

void BM_Memset(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) {
        std::memset(s.pixels(), 0x5A, s.bytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 2);
}

// The page background: one solid line per row, each its own colour.
void BM_BackgroundLines(benchmark::State& state) {
    screen();
    for (auto _ : state) {
        // Integer division gives colours 0 to 30 in bands of 15 or 16 rows: rows 0 to 15 get 0,
        // row 16 gets 1 (496 / 480) and row 479 gets 30.
        for (int y = 0; y < H; ++y)
            QMIO::draw_line(0, static_cast<int16_t>(y), W - 1, static_cast<int16_t>(y), LINE_SOLID,
                            static_cast<uint16_t>(y * 31 / H));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 2);
}

void BM_Gradient(benchmark::State& state) {
    screen();
    // The direction comes from the Arg values at the registration, one run for each.
    const int flags = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QMIO::draw_rect(0, 0, W - 1, H - 1, flags, 0x7C00, 0x001F);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * 2);
}

void BM_Text60(benchmark::State& state) {
    Screen& s = screen();
    if (!s.fonts_loaded) {
        state.SkipWithError("font 1 did not load");
        return;
    }
    char text[61];
    // TEXT_60 has 61 characters: the first 60 are taken, dropping the final "d", and the
    // terminator goes in at index 60.
    std::memcpy(text, TEXT_60, 60);
    text[60] = 0;
    // Filled once, outside the timing; each pass then draws the text over the same place.
    QMIO::draw_rect(0, 0, W - 1, H - 1, RECT_FILL, 0x0010, 0);
    for (auto _ : state) {
        QMIO::draw_text(4, 100, 1, 0x7FE0, text);
        benchmark::ClobberMemory();
    }
    state.counters["width"] = QMIO::text_width(1, text);
    state.counters["height"] = QMIO::font_height(1);
}

// Copying the box the text covers, row by row.
void BM_Text60Memcpy(benchmark::State& state) {
    Screen& s = screen();
    if (!s.fonts_loaded) {
        state.SkipWithError("font 1 did not load");
        return;
    }
    char text[61];
    std::memcpy(text, TEXT_60, 60);
    text[60] = 0;
    // The font is needed only for the size of the box; no text is drawn here.
    const int w = QMIO::text_width(1, text), h = QMIO::font_height(1);
    std::vector<uint8_t> source(static_cast<size_t>(w) * 2 * h, 0x11);
    for (auto _ : state) {
        // The target starts at row 100, 8 bytes in, which is x = 4 at 2 bytes a pixel, the
        // position BM_Text60 draws at. Source rows are packed at w * 2 bytes while target rows are
        // a stride apart, hence one copy per row. The box has to fit the buffer: 4 + w within 640
        // and 100 + h within 480.
        for (int y = 0; y < h; ++y)
            std::memcpy(
                s.pixels() + static_cast<size_t>(100 + y) * frame::context().surface.stride + 8,
                source.data() + static_cast<size_t>(y) * w * 2, static_cast<size_t>(w) * 2);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_FillRect);
BENCHMARK(BM_Memset);
BENCHMARK(BM_BackgroundLines);
BENCHMARK(BM_Gradient)->Arg(RECT_GRADIENT_TO_RIGHT)->Arg(RECT_GRADIENT_TO_BOTTOM);
BENCHMARK(BM_Text60);
BENCHMARK(BM_Text60Memcpy);
BENCHMARK_MAIN();
