/*
 * Converts test images between 5-5-5 pixels, RGB bytes and PNG files. The stb libraries encode and
 * decode in memory only, while standard streams opened from a filesystem path do the file access.
 * Widening in image_from_555 and narrowing in pixel555 are inverses for 5-bit values, so a 5-5-5
 * pixel comes back unchanged apart from bit 15.
 */
#include "support/png.h"

#include <cstring>
#include <fstream>
#include <iterator>

// The one translation unit that holds the two libraries' code.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

namespace testing_support {

namespace {

// Encoder callback; context is the output vector. Appending keeps the result right however many
// pieces the data arrives in.
void append_to_vector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

uint16_t RgbImage::pixel555(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    // Each channel loses its low three bits: 255,132,0 becomes 31,16,0, packed as 0x7E00.
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}

RgbImage image_from_555(const uint16_t* pixels, int width, int height, int stride_bytes) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    // The field's top three bits are repeated at the low end so that the full range is reached: 31
    // gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
    auto widen = [](int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
    for (int y = 0; y < height; ++y) {
        const uint8_t* row =
            reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * stride_bytes;
        for (int x = 0; x < width; ++x) {
            uint16_t v;
            // The stride is counted in bytes, so a row may start at an odd address; memcpy reads
            // the pixel without needing alignment.
            std::memcpy(&v, row + 2 * x, 2);
            uint8_t* out = &image.rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = widen((v >> 10) & 31);
            out[1] = widen((v >> 5) & 31);
            out[2] = widen(v & 31);
        }
    }
    return image;
}

bool write_png(const std::filesystem::path& file, const RgbImage& image) {
    // Written to memory and then to the file, so paths need not pass through
    // the library's narrow-character file opening.
    std::vector<uint8_t> out;
    if (!stbi_write_png_to_func(append_to_vector, &out, image.width, image.height, 3,
                                image.rgb.data(), image.width * 3))
        return false;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(out.data()),
                 static_cast<std::streamsize>(out.size()));
    // A failed open also ends up here as false, since the stream keeps its error state and the
    // write does nothing.
    return static_cast<bool>(stream);
}

bool read_png(const std::filesystem::path& file, RgbImage& image, std::string& error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot open " + file.string();
        return false;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
    constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 8 || std::memcmp(data.data(), SIGNATURE, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // The final 3 asks for RGB whatever the file holds; channels receives the file's own count and
    // must not be used to size the result.
    stbi_uc* pixels = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &width,
                                            &height, &channels, 3);
    if (!pixels) {
        error = std::string("bad PNG: ") + stbi_failure_reason();
        return false;
    }
    image.width = width;
    image.height = height;
    // The pixels belong to stb, so they are copied before being freed. The image is untouched on
    // every failure path above.
    image.rgb.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return true;
}

}  // namespace testing_support
