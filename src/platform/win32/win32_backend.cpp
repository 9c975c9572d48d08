// The window itself: class, creation on the work area, caption, sizes, and
// the back buffer shown through GDI.
#include "platform/win32/win32_backend.h"

#include "platform/pixel_rect.h"
#include "platform/win32/open_document.h"
#include "platform/win32/ui_text.h"

namespace platform::win32 {

namespace {

constexpr wchar_t CLASS_NAME[] = L"main";
constexpr WORD ICON_RESOURCE = 100;
// A title bar with system menu and minimise box: no sizing border, no maximise box.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

RECT work_area() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || area.right <= area.left ||
        area.bottom <= area.top)
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return area;
}

// The frame around a client area of the given size (left and top negative).
RECT frame_around(int client_width, int client_height) {
    RECT frame{0, 0, client_width, client_height};
    AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, 0);
    return frame;
}

Win32Backend instance;

}  // namespace

Win32Backend* active_backend() { return &instance; }

Win32Backend::~Win32Backend() {
    destroy_window();
    if (class_registered) UnregisterClassW(CLASS_NAME, GetModuleHandleW(nullptr));
    if (class_icon != nullptr && !icon_is_resource) DestroyIcon(class_icon);
}

bool Win32Backend::create_window(const char* title, int client_width, int client_height,
                                 const Image& icon) {
    if (window != nullptr || client_width <= 0 || client_height <= 0) return false;
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!class_registered) {
        // The icon the executable carries; the embedded picture if it has none.
        class_icon = LoadIconW(module, MAKEINTRESOURCEW(ICON_RESOURCE));
        icon_is_resource = class_icon != nullptr;
        if (class_icon == nullptr) class_icon = make_icon(icon, true);
        WNDCLASSW window_class{};
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = main_window_proc;
        window_class.hInstance = module;
        window_class.hIcon = class_icon;
        // No class cursor (the program sets its own) and no background brush
        // (the whole client area is always drawn).
        window_class.lpszClassName = CLASS_NAME;
        class_registered = RegisterClassW(&window_class) != 0;
    }

    // The frame is centred on the work area and kept inside it; the caller
    // has already reduced the client area so that the frame fits.
    const RECT work = work_area();
    const RECT frame = frame_around(client_width, client_height);
    const int frame_width = frame.right - frame.left;
    const int frame_height = frame.bottom - frame.top;
    int x = work.left + (work.right - work.left - frame_width) / 2;
    int y = work.top + (work.bottom - work.top - frame_height) / 2;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;

    creating = true;
    window = CreateWindowExW(0, CLASS_NAME, ui_text_to_wide(title).c_str(), WINDOW_STYLE, x, y,
                             frame_width, frame_height, nullptr, nullptr, module, nullptr);
    if (window != nullptr) ShowWindow(window, SW_SHOW);
    creating = false;
    return window != nullptr;
}

void Win32Backend::hide_window() {
    if (window != nullptr) ShowWindow(window, SW_HIDE);
}

void Win32Backend::destroy_window() {
    if (window == nullptr) return;
    release_client_object();
    DestroyWindow(window);
    window = nullptr;
    events.clear();
}

void Win32Backend::set_title(const char* title) {
    if (window != nullptr) SetWindowTextW(window, ui_text_to_wide(title).c_str());
}

Size Win32Backend::client_size() const {
    RECT client{};
    if (window == nullptr || !GetClientRect(window, &client)) return {};
    return {client.right, client.bottom};
}

Size Win32Backend::usable_desktop_size() const {
    const RECT work = work_area();
    return {work.right - work.left, work.bottom - work.top};
}

void Win32Backend::frame_metrics(int& border_x, int& border_y, int& caption) const {
    const RECT frame = frame_around(0, 0);
    border_x = -frame.left;
    border_y = frame.bottom;
    caption = -frame.top - frame.bottom;
}

void Win32Backend::present(const uint16_t* pixels, int stride_bytes, int width, int height, int x0,
                           int y0, int x1, int y1) {
    if (window == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    // A DIB's rows are padded to 4 bytes; a buffer laid out otherwise cannot be shown as one.
    if (stride_bytes % 4 != 0 || stride_bytes < 2 * width) return;
    PixelRect area{x0, y0, x1, y1};
    if (!clip_to_image(area, width, height)) return;

    // 16 bits per pixel with BI_RGB is 5-5-5 with the top bit unused; a
    // negative height makes the first row the top one.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = stride_bytes / 2;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;

    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    SetMapMode(dc, MM_TEXT);
    // The source rectangle's y counts from the image's last row, even for a
    // top-down image: this one puts rows y0..y1 on rows y0..y1 of the window.
    // (StretchDIBits, the other unscaled copy, reads the top rows instead
    // under Wine when that y is 0, i.e. for a rectangle ending on the last row.)
    SetDIBitsToDevice(dc, area.x0, area.y0, static_cast<DWORD>(area.width()),
                      static_cast<DWORD>(area.height()), area.x0, height - 1 - area.y1, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
}

void Win32Backend::message_box(const char* caption, const char* text) {
    MessageBoxW(nullptr, ui_text_to_wide(text).c_str(), ui_text_to_wide(caption).c_str(), MB_OK);
}

void Win32Backend::open_document(const char* path) { win32::open_document(path); }

}  // namespace platform::win32

namespace platform::win32 {
Backend* make_backend() { return active_backend(); }
}  // namespace platform::win32
