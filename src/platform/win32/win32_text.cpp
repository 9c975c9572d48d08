// Code page 1252 texts for the wide window functions, so that captions, boxes
// and typed characters mean the same on a system whose own code page differs.
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {
constexpr UINT CP_WESTERN = 1252;
}

std::wstring widen_cp1252(const char* text) {
    if (text == nullptr) return {};
    const int units = MultiByteToWideChar(CP_WESTERN, 0, text, -1, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_WESTERN, 0, text, -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units - 1));  // the terminator is the string's own
    return wide;
}

uint8_t cp1252_of(wchar_t unit) {
    if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) return 0;  // nothing beyond the BMP maps
    char byte = 0;
    BOOL defaulted = FALSE;
    const int written =
        WideCharToMultiByte(CP_WESTERN, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1, nullptr, &defaulted);
    return (written == 1 && !defaulted) ? static_cast<uint8_t>(byte) : 0;
}

}  // namespace platform::win32
