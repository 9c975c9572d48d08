// Arbitrary bytes as a .fnt file: load it into slot 0, then measure and draw
// every character code with it at the screen's edges and beyond them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "render/folder.h"
#include "render/font.h"
#include "render/surface.h"

namespace {

struct Setup {
    std::filesystem::path dir;
    std::filesystem::path file;
    FOLDER* folder = nullptr;
    std::string text;
    render::Surface surface;
    render::FontSet fonts;

    Setup() {
        dir = std::filesystem::temp_directory_path() /
              ("fuzz_font-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(dir);
        // The folder captures the working folder; the fuzzer's own paths
        // stay relative to the one it was started in.
        const std::filesystem::path started_in = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        folder = new FOLDER();
        std::filesystem::current_path(started_in);
        file = dir / FONT_FILE_NAMES[0];
        surface.allocate(37, 23);  // odd width: spare bytes at each row's end
        fonts.open_table();
        for (int code = 1; code < 256; ++code) text += static_cast<char>(code);
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    FILE* out = std::fopen(setup.file.c_str(), "wb");
    if (out == nullptr) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    render::Surface& surface = setup.surface;
    render::FontSet& fonts = setup.fonts;
    fonts.load(setup.folder, 0);
    if (fonts.font(0) != nullptr) {
        const char* text = setup.text.c_str();
        (void)render::text_width(surface, fonts, 0, text);
        (void)render::font_height(surface, fonts, 0);
        for (int p = 1; p < 256; p += 17) (void)render::char_gap(surface, fonts, 0, text, p);
        const int16_t places[][2] = {{0, 0},     {-5, -3},  {30, 20},  {35, 21},
                                     {-300, 10}, {5, -100}, {32000, 5}};
        for (const auto& place : places)
            render::draw_text(surface, fonts, place[0], place[1], 0, 0x7FFF, text);
        render::draw_text(surface, fonts, 2, 2, 0, 0x8000, text + 31);
        fonts.free(0);
    }
    return 0;
}
