// Arbitrary bytes as the UTF-8 text the window system types: converting it to
// code page 1252 must stop at the terminator, whatever the sequences claim,
// and what comes out must survive the way back to UTF-8 and in again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cp1252_text.h"

namespace {

// The five bytes code page 1252 leaves without a character.
bool undefined_in_code_page(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform;
    // Sized exactly, so a read past the terminator is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = utf8_to_cp1252(text.c_str());
    if (utf8_to_cp1252(cp1252_to_utf8(bytes.c_str()).c_str()) != bytes) std::abort();

    // The same input read as a code page 1252 text makes the round trip
    // unchanged, less the bytes the code page does not define.
    const std::string as_cp1252 = text.c_str();
    std::string expected;
    for (const char c : as_cp1252)
        if (!undefined_in_code_page(static_cast<unsigned char>(c))) expected += c;
    if (utf8_to_cp1252(cp1252_to_utf8(as_cp1252.c_str()).c_str()) != expected) std::abort();
    return 0;
}
