// Cursors made from the embedded pictures, and the system's arrow and wait.
#include <vector>

#include "platform/win32/win32_backend.h"

namespace platform::win32 {

HICON make_icon(const Image& image, bool is_icon) {
    if (image.argb == nullptr || image.width <= 0 || image.height <= 0) return nullptr;
    const int width = image.width;
    const int height = image.height;

    // Colour: 32 bits with alpha, top row first; 0xAARRGGBB in memory is the
    // DIB's blue, green, red, alpha.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour == nullptr || bits == nullptr) {
        if (colour != nullptr) DeleteObject(colour);
        return nullptr;
    }
    auto* out = static_cast<uint32_t*>(bits);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        // A transparent pixel is black in the colour image, so that the mask
        // alone decides where alpha is not honoured.
        out[i] = (image.argb[i] >> 24) == 0 ? 0 : image.argb[i];
    }

    // Mask: one bit a pixel, rows padded to 16 bits, set where the picture is transparent.
    const int mask_stride = (width + 15) / 16 * 2;
    std::vector<uint8_t> mask_bits(static_cast<size_t>(mask_stride) * static_cast<size_t>(height),
                                   0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((image.argb[static_cast<size_t>(y) * width + x] >> 24) == 0)
                mask_bits[static_cast<size_t>(y) * mask_stride + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
    HBITMAP mask = CreateBitmap(width, height, 1, 1, mask_bits.data());
    if (mask == nullptr) {
        DeleteObject(colour);
        return nullptr;
    }

    ICONINFO icon_info{};
    icon_info.fIcon = is_icon ? TRUE : FALSE;
    icon_info.xHotspot = static_cast<DWORD>(image.hot_x);
    icon_info.yHotspot = static_cast<DWORD>(image.hot_y);
    icon_info.hbmMask = mask;
    icon_info.hbmColor = colour;
    HICON made = CreateIconIndirect(&icon_info);
    // The icon keeps copies of both bitmaps.
    DeleteObject(mask);
    DeleteObject(colour);
    return made;
}

namespace {

HCURSOR shared_cursor(SystemCursor which) {
    return LoadCursorA(nullptr, which == SystemCursor::arrow ? IDC_ARROW : IDC_WAIT);
}

}  // namespace

Cursor Win32Backend::load_cursor(const Image& image) { return cursor_of(make_icon(image, false)); }

Cursor Win32Backend::system_cursor(SystemCursor which) { return cursor_of(shared_cursor(which)); }

void Win32Backend::set_cursor(Cursor cursor) { SetCursor(handle_of(cursor)); }

void Win32Backend::destroy_cursor(Cursor cursor) {
    const HCURSOR handle = handle_of(cursor);
    // The system's cursors are shared and never destroyed.
    if (handle == nullptr || handle == shared_cursor(SystemCursor::arrow) ||
        handle == shared_cursor(SystemCursor::wait))
        return;
    DestroyCursor(handle);
}

}  // namespace platform::win32
