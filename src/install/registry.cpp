// The product's registry values: every key lives below the company path.
#include "install/registry.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

constexpr const char* COMPANY_PATH = "Software\\Quillmoor Ltd\\";

// "Software\Quillmoor Ltd\" + key_name in a block of exactly its size; null
// when it cannot be allocated. The caller frees it with delete[].
char* compose_key(const char* key_name) {
    const size_t size = std::strlen(COMPANY_PATH) + std::strlen(key_name) + 1;
    char* key = new (std::nothrow) char[size];
    if (key != nullptr) std::snprintf(key, size, "%s%s", COMPANY_PATH, key_name);
    return key;
}

}  // namespace

bool registry_read(const char* key_name, const char* value_name, char* buffer, size_t capacity) {
    char* key = compose_key(key_name);
    if (key == nullptr) return false;
    const bool read = platform::registry_read(key, value_name, buffer, capacity);
    delete[] key;
    return read;
}

bool registry_write(const char* key_name, const char* value_name, const char* value_text) {
    char* key = compose_key(key_name);
    if (key == nullptr) return false;
    const bool written = platform::registry_write(key, value_name, value_text);
    delete[] key;
    return written;
}
