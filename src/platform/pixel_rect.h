// The rectangle a present copies, cut to what the backend can show.
#pragma once

namespace platform {

// Columns x0..x1 and rows y0..y1, inclusive.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// Cuts rect to an image of width x height pixels at the origin; false when
// nothing of it is left.
inline bool clip_to_image(PixelRect& rect, int width, int height) {
    if (rect.x0 < 0) rect.x0 = 0;
    if (rect.y0 < 0) rect.y0 = 0;
    if (rect.x1 >= width) rect.x1 = width - 1;
    if (rect.y1 >= height) rect.y1 = height - 1;
    return rect.x1 >= rect.x0 && rect.y1 >= rect.y0;
}

}  // namespace platform
