// PNG files for test images (8-bit RGB), read and written with stb_image and
// stb_image_write, which serve the Linux and the Windows test builds alike.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3, top row first

    uint16_t pixel555(int x, int y) const;
};

// 5-5-5 pixels (bit 15 ignored) to RGB, each 5-bit field widened to 8 bits.
RgbImage image_from_555(const uint16_t* pixels, int width, int height, int stride_bytes);

bool write_png(const std::filesystem::path& file, const RgbImage& image);
// False with a reason in error when the file is missing or not a PNG image;
// any PNG is taken back as 8-bit RGB.
bool read_png(const std::filesystem::path& file, RgbImage& image, std::string& error);

}  // namespace testing_support
