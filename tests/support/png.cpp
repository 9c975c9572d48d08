#include "support/png.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>

namespace testing_support {

namespace {

constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
uint32_t chunk_crc(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(::crc32(0L, data, static_cast<uInt>(size)));
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t get_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, chunk_crc(out.data() + start, out.size() - start));
}

}  // namespace

uint16_t RgbImage::pixel555(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}

RgbImage image_from_555(const uint16_t* pixels, int width, int height, int stride_bytes) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    auto widen = [](int v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * stride_bytes;
        for (int x = 0; x < width; ++x) {
            uint16_t v;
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
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(image.width * 3 + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = image.rgb.begin() + static_cast<ptrdiff_t>(y) * image.width * 3;
        raw.insert(raw.end(), row, row + image.width * 3);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> zlib(packed_size);
    if (compress2(zlib.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return false;
    zlib.resize(packed_size);

    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(image.width));
    put_be32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace

    std::vector<uint8_t> out(SIGNATURE, SIGNATURE + 8);
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", zlib);
    put_chunk(out, "IEND", {});
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(stream);
}

bool read_png(const std::filesystem::path& file, RgbImage& image, std::string& error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot open " + file.string();
        return false;
    }
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || std::memcmp(data.data(), SIGNATURE, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> zlib;
    bool have_header = false, ended = false;
    for (size_t pos = 8; !ended;) {
        if (pos + 12 > data.size()) {
            error = "truncated chunk";
            return false;
        }
        const uint32_t length = get_be32(&data[pos]);
        if (length > data.size() - pos - 12) {
            error = "truncated chunk";
            return false;
        }
        const uint8_t* type = &data[pos + 4];
        const uint8_t* body = &data[pos + 8];
        if (chunk_crc(type, length + 4) != get_be32(body + length)) {
            error = "chunk CRC mismatch";
            return false;
        }
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13 || body[8] != 8 || body[9] != 2 || body[12] != 0) {
                error = "only 8-bit RGB without interlace is read";
                return false;
            }
            image.width = static_cast<int>(get_be32(body));
            image.height = static_cast<int>(get_be32(body + 4));
            have_header = image.width > 0 && image.height > 0 && image.width < 65536 && image.height < 65536;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            zlib.insert(zlib.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        pos += 12 + length;
    }
    if (!have_header) {
        error = "missing or bad IHDR";
        return false;
    }
    const size_t row_size = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> raw((row_size + 1) * image.height);
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, zlib.data(), static_cast<uLong>(zlib.size())) != Z_OK) {
        error = "bad or truncated image data";
        return false;
    }
    if (raw_size != raw.size()) {
        error = "image data has the wrong size";
        return false;
    }
    image.rgb.resize(row_size * image.height);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &raw[(row_size + 1) * y];
        if (row[0] != 0) {
            error = "only filter type 0 is read";
            return false;
        }
        std::memcpy(&image.rgb[row_size * y], row + 1, row_size);
    }
    return true;
}

}  // namespace testing_support
