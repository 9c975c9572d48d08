// The registry as plain files. HKEY_LOCAL_MACHINE is a folder:
// $UPDATER_REGISTRY when set, else ${XDG_DATA_HOME:-$HOME/.local/share}/updater/registry.
// The key "A\B\C" is the text file A/B/C.reg below it, holding one
// "Name=value" line per value. In names and values a backslash is written
// "\\" and a newline "\n"; in names "=" is written "\=", so any text
// round-trips. Value names compare without regard to ASCII case, as the
// system registry's do; key names are file names and compare exactly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/platform.h"

namespace platform {

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

bool set_and_not_empty(const char* value) { return value != nullptr && value[0] != '\0'; }

bool registry_root(std::string& root) {
    const char* chosen = std::getenv("UPDATER_REGISTRY");
    if (set_and_not_empty(chosen)) {
        root = chosen;
        return true;
    }
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (set_and_not_empty(data_home)) {
        root = std::string(data_home) + "/updater/registry";
        return true;
    }
    const char* home = std::getenv("HOME");
    if (!set_and_not_empty(home)) return false;
    root = std::string(home) + "/.local/share/updater/registry";
    return true;
}

// Splits "A\B\C" into its folders and the key's file name. Empty parts, "."
// and "..", and "/" inside a part are refused: a key stays below the root.
bool key_parts(const char* key_path, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    for (const char* p = key_path;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
                return false;
            parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    return !parts.empty();
}

bool key_file(const char* key_path, std::string& root, std::vector<std::string>& parts,
              std::string& file) {
    if (key_path == nullptr || !registry_root(root) || !key_parts(key_path, parts)) return false;
    file = root;
    for (const std::string& part : parts) file += "/" + part;
    file += ".reg";
    return true;
}

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && same_ascii_prefix(a.data(), b.data(), a.size());
}

void escape_into(std::string& out, const std::string& text, bool is_name) {
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '=' && is_name) out += "\\=";
        else out += c;
    }
}

// One line into its name and value; false for a line without "=".
bool parse_line(const std::string& line, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    std::string* into = &name;
    bool in_name = true;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            *into += next == 'n' ? '\n' : next;
        } else if (c == '=' && in_name) {
            in_name = false;
            into = &value;
        } else {
            *into += c;
        }
    }
    return !in_name;
}

bool load_values(const std::string& file, Values& values) {
    values.clear();
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) return false;
    std::string content;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) content.append(chunk, got);
    const bool read_ok = std::ferror(stream) == 0;
    std::fclose(stream);
    if (!read_ok) return false;

    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string name;
        std::string value;
        if (parse_line(content.substr(start, end - start), name, value))
            values.emplace_back(std::move(name), std::move(value));
        start = end + 1;
    }
    return true;
}

// Opening a key for full access: it must exist and this user must be able
// to change it.
bool key_writable(const std::string& file) { return ::access(file.c_str(), W_OK) == 0; }

bool make_folders(const std::string& root, const std::vector<std::string>& parts) {
    // The root itself may need several levels.
    std::string path;
    for (size_t i = 0; i <= root.size(); ++i) {
        if (i == root.size() || (root[i] == '/' && i > 0)) {
            path = root.substr(0, i);
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    path = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        path += "/" + parts[i];
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes the whole key to a temporary file beside it and moves that into
// place, so the key is always either the old or the new one.
bool store_values(const std::string& file, const Values& values) {
    // A replaced key keeps its permissions; a new one is readable by all.
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    std::string content;
    for (const auto& [name, value] : values) {
        escape_into(content, name, true);
        content += '=';
        escape_into(content, value, false);
        content += '\n';
    }
    std::string temporary = file + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else written += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

bool registry_read(const char* key_path, const char* value_name, char* buffer, size_t capacity) {
    std::string root;
    std::vector<std::string> parts;
    std::string file;
    if (value_name == nullptr || buffer == nullptr || !key_file(key_path, root, parts, file))
        return false;
    Values values;
    if (!key_writable(file) || !load_values(file, values)) return false;
    for (const auto& [name, value] : values) {
        if (!same_name(name, value_name)) continue;
        if (value.size() + 1 > capacity) return false;
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        return true;
    }
    return false;
}

bool registry_write(const char* key_path, const char* value_name, const char* text) {
    std::string root;
    std::vector<std::string> parts;
    std::string file;
    if (value_name == nullptr || text == nullptr || !key_file(key_path, root, parts, file))
        return false;
    if (!make_folders(root, parts)) return false;
    Values values;
    if (::access(file.c_str(), F_OK) == 0) {
        if (!key_writable(file) || !load_values(file, values)) return false;
    }
    bool replaced = false;
    for (auto& [name, value] : values) {
        if (same_name(name, value_name)) {
            name = value_name;
            value = text;
            replaced = true;
            break;
        }
    }
    if (!replaced) values.emplace_back(value_name, text);
    return store_values(file, values);
}

}  // namespace platform
