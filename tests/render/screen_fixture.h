// A back buffer without a window, open for drawing, with an empty font slot
// table; everything is released again after each test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/draw.h"
#include "render/font.h"
#include "render/status.h"
#include "render/surface.h"
#include "support/file_content.h"

namespace render_test {

// The surface and font set the tests draw with; the Screen fixture makes
// and releases them.
render::Surface& surface();
render::FontSet& fonts();

struct Dirty {
    int x0, y0, x1, y1;
    bool operator==(const Dirty&) const = default;
};

// Whether DATAFILE can read a file written into folder (tests that load
// fonts are skipped while it cannot).
bool datafile_reads(const std::filesystem::path& folder);
using testing_support::write_file;

class Screen : public ::testing::Test {
protected:
    void TearDown() override;
    // Frees the fonts, the slot table and the buffer.
    void release();

    // Opens a width x height buffer (black) with an empty dirty rectangle.
    void open(int width, int height);
    uint16_t& px(int x, int y);
    void clear(uint16_t colour);
    void forget_dirty();
    Dirty dirty() const;
    // Row y as text: '#' where the pixel is ink, '.' where it is background,
    // '?' elsewhere.
    std::string row(int y, uint16_t ink, uint16_t background = 0);
    std::vector<std::string> picture(uint16_t ink, uint16_t background = 0);
    std::vector<uint16_t> pixels();  // every pixel, row by row
};

}  // namespace render_test
