/*
 * Converts between code page 1252 and UTF-16, for whole texts one way and single typed units the
 * other. Null text gives an empty string, and a unit without a byte gives 0.
 */
#include "platform/win32/ui_text.h"

#include <windows.h>

namespace platform::win32 {

namespace {
constexpr UINT CP_WESTERN = 1252;
}

std::wstring ui_text_to_wide(const char* text) {
    if (text == nullptr) return {};
    const int units = MultiByteToWideChar(CP_WESTERN, 0, text, -1, nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_WESTERN, 0, text, -1, wide.data(), units);
    wide.resize(static_cast<size_t>(units - 1));  // the terminator is the string's own
    return wide;
}

uint8_t ui_byte_of(wchar_t unit) {
    if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) return 0;  // nothing beyond the BMP maps
    char byte = 0;
    BOOL defaulted = FALSE;
    const int written = WideCharToMultiByte(CP_WESTERN, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1,
                                            nullptr, &defaulted);
    // Without the defaulted check, an unmappable unit would pass as the system's replacement
    // character; the euro sign, U+20AC, gives 0x80.
    return (written == 1 && !defaulted) ? static_cast<uint8_t>(byte) : 0;
}

}  // namespace platform::win32
