// The product's registry values: every key lives below the company path.
#include "install/registry.h"

#include <string>

#include "platform/platform.h"

namespace {

// Ends in a separator because compose_key joins the two parts without adding one.
constexpr const char* COMPANY_PATH = "Software\\Quillmoor Ltd\\";

// "Software\Quillmoor Ltd\" + key_name.
std::string compose_key(const char* key_name) {
    std::string key = COMPANY_PATH;
    key += key_name;
    return key;
}

}  // namespace

bool registry_read(const char* key_name, const char* value_name, char* buffer, size_t capacity) {
    // Kept in a local so that the pointer from c_str() stays valid during the platform call; the
    // functions below do the same.
    const std::string key = compose_key(key_name);
    return platform::read_machine_value(key.c_str(), value_name, buffer, capacity);
}

bool registry_write(const char* key_name, const char* value_name, const char* value_text) {
    const std::string key = compose_key(key_name);
    return platform::write_machine_value(key.c_str(), value_name, value_text);
}

bool registry_key_exists(const char* key_name) {
    const std::string key = compose_key(key_name);
    return platform::machine_key_exists(key.c_str());
}

void registry_location(const char* key_name, char* out, size_t capacity) {
    // Composed the same way as for reads and writes, so the logged location is that of the key
    // they use.
    const std::string key = compose_key(key_name);
    platform::machine_key_location(key.c_str(), out, capacity);
}
