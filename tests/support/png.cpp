#include "support/png.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t STORED_BLOCK_MAX = 65535;

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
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
    put_be32(out, crc32(out.data() + start, out.size() - start));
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
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t offset = 0;
    do {
        const size_t length = std::min(STORED_BLOCK_MAX, raw.size() - offset);
        const bool last = offset + length == raw.size();
        zlib.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<ptrdiff_t>(offset),
                    raw.begin() + static_cast<ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    put_be32(zlib, adler32(raw));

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
        if (crc32(type, length + 4) != get_be32(body + length)) {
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
    if (zlib.size() < 6 || (zlib[0] & 0x0F) != 8 || ((zlib[0] << 8) | zlib[1]) % 31 != 0 || (zlib[1] & 0x20)) {
        error = "bad zlib header";
        return false;
    }
    std::vector<uint8_t> raw;
    size_t pos = 2;
    for (bool last = false; !last;) {
        if (pos + 5 > zlib.size()) {
            error = "truncated deflate data";
            return false;
        }
        last = (zlib[pos] & 1) != 0;
        if (((zlib[pos] >> 1) & 3) != 0) {
            error = "only stored deflate blocks are read";
            return false;
        }
        const size_t length = zlib[pos + 1] | (zlib[pos + 2] << 8);
        const size_t check = zlib[pos + 3] | (zlib[pos + 4] << 8);
        if ((length ^ 0xFFFF) != check || pos + 5 + length > zlib.size()) {
            error = "bad stored block";
            return false;
        }
        raw.insert(raw.end(), zlib.begin() + static_cast<ptrdiff_t>(pos + 5),
                   zlib.begin() + static_cast<ptrdiff_t>(pos + 5 + length));
        pos += 5 + length;
    }
    if (pos + 4 > zlib.size() || get_be32(&zlib[pos]) != adler32(raw)) {
        error = "Adler-32 mismatch";
        return false;
    }
    const size_t row_size = static_cast<size_t>(image.width) * 3;
    if (raw.size() != (row_size + 1) * image.height) {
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
