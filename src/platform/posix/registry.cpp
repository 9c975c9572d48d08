// The registry as plain files. HKEY_LOCAL_MACHINE is a folder:
// $UPDATER_REGISTRY when set, else ${XDG_DATA_HOME:-$HOME/.local/share}/updater/registry.
// The key "A\B\C" is the text file A/B/C.reg below it, holding one
// "Name=value" line per value. In names and values a backslash is written
// "\\", a newline "\n" and a carriage return "\r"; in names "=" is written
// "\=", so any text round-trips. A backslash that starts none of these is
// itself, so a hand-written "C:\Games" reads as typed. Value names compare
// without regard to ASCII case, as the system registry's do; key names are
// file names and compare exactly.
//
// The files may be edited by hand: storing a value rewrites only that
// value's line, and keeps every other line (comments, sections, lines in a
// form this program does not know) and the line ends (LF or CRLF) as they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/platform.h"
#include "platform/posix/plain_file.h"
#include "platform/posix/temporary_files.h"

namespace platform {

namespace {

// One line of a key file as it was read: its text without the line end, the
// line end itself ("\n", "\r\n" or none on a last line), and the value it
// holds when it has the form "name=value".
struct Line {
    std::string text;
    std::string end;
    bool is_value = false;
    std::string name;
    std::string value;
};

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
        else if (c == '\r') out += "\\r";
        else if (c == '=' && is_name) out += "\\=";
        else out += c;
    }
}

// The character an escape stands for, or 0 when "\" + next is no escape.
char unescaped(char next) {
    switch (next) {
    case '\\': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case '=': return '=';
    default: return 0;
    }
}

// A line's text into its name and value; false for a line without "=".
bool parse_line(const std::string& text, std::string& name, std::string& value) {
    name.clear();
    value.clear();
    std::string* into = &name;
    bool in_name = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char escaped = c == '\\' && i + 1 < text.size() ? unescaped(text[i + 1]) : 0;
        if (escaped != 0) {
            *into += escaped;
            ++i;
        } else if (c == '=' && in_name) {
            in_name = false;
            into = &value;
        } else {
            *into += c;
        }
    }
    return !in_name;
}

// A key file holds a few short lines; one larger than this is no key file
// (a link to /dev/zero or to a disk image would otherwise fill the memory).
constexpr size_t KEY_FILE_MAX = 64 * 1024;

// False with the failure recorded.
bool load_lines(const std::string& file, std::vector<Line>& lines) {
    lines.clear();
    // Never waits (a FIFO in its place) and takes plain files only.
    const int fd = posix::open_plain_descriptor(file.c_str());
    if (fd < 0) return false;
    std::string content;
    char chunk[4096];
    bool read_ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            record_error(file.c_str(), errno);
            read_ok = false;
            break;
        }
        if (got == 0) break;
        content.append(chunk, static_cast<size_t>(got));
        if (content.size() > KEY_FILE_MAX) {
            char problem[80];
            std::snprintf(problem, sizeof problem, "larger than a key file can be (%zu bytes)",
                          KEY_FILE_MAX);
            record_failure(file.c_str(), problem);
            read_ok = false;
            break;
        }
    }
    ::close(fd);
    if (!read_ok) return false;

    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        Line line;
        if (end == std::string::npos) {
            end = content.size();
        } else {
            // A key file edited on Windows ends its lines with CR LF.
            const bool crlf = end > start && content[end - 1] == '\r';
            line.end = crlf ? "\r\n" : "\n";
            if (crlf) --end;
        }
        line.text = content.substr(start, end - start);
        line.is_value = parse_line(line.text, line.name, line.value);
        start = end + line.end.size();
        lines.push_back(std::move(line));
    }
    return true;
}

// The path a chain of symbolic links at path ends in (path itself when it
// is no link; the end need not exist yet). False, with the failure
// recorded, for a loop or a link that cannot be read.
bool final_target(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size()) {
            record_error(path.c_str(), length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string next(target.data(), static_cast<size_t>(length));
        // A relative link is read from the link's own folder.
        path = (!next.empty() && next.front() == '/') || path.find('/') == std::string::npos
                   ? next
                   : path.substr(0, path.rfind('/') + 1) + next;
    }
    record_error(path.c_str(), ELOOP);
    return false;
}

// Opening a key for full access: it must exist and this user must be able
// to change it.
bool key_writable(const std::string& file) { return ::access(file.c_str(), W_OK) == 0; }

// A folder made here is durable in its parent before a key is stored in it.
bool make_key_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) return errno == EEXIST;
    return flush_folder_entries(posix::folder_of(path).c_str());
}

bool make_folders(const std::string& root, const std::vector<std::string>& parts) {
    // The root itself may need several levels.
    std::string path;
    for (size_t i = 0; i <= root.size(); ++i) {
        if (i == root.size() || (root[i] == '/' && i > 0)) {
            path = root.substr(0, i);
            if (!make_key_folder(path)) return false;
        }
    }
    path = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        path += "/" + parts[i];
        if (!make_key_folder(path)) return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The new key is written under a name of its own process beside the key:
// "<key>.reg.storing-<pid>".
std::string temporary_prefix(const std::string& file) { return posix::name_of(file) + ".storing-"; }

// A writer killed while storing leaves its temporary file behind; the next
// writer of the same key removes those whose process is gone.
void remove_stale_temporaries(const std::string& file) {
    const std::string prefix = temporary_prefix(file);
    posix::remove_stale_temporaries(posix::folder_of(file), [&prefix](const char* name) {
        return std::strncmp(name, prefix.c_str(), prefix.size()) == 0
                   ? posix::owner_number(name + prefix.size())
                   : 0L;
    });
}

// Writes the whole key to a temporary file beside it and moves that into
// place, so the key is always either the old or the new one. Not through a
// PendingFile: that one starts unnamed, sweeps a folder once per process and
// is made with the default mode, where a key keeps its mode and every store
// sweeps the leftovers of writers that died since, this process's children too.
bool store_lines(const std::string& file, const std::vector<Line>& lines) {
    // A replaced key keeps its permissions; a new one is readable by all.
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    std::string content;
    for (const Line& line : lines) content += line.text + line.end;

    remove_stale_temporaries(file);
    const std::string temporary =
        file.substr(0, file.rfind('/') + 1) + temporary_prefix(file) + std::to_string(::getpid());
    ::unlink(temporary.c_str());  // left by an earlier process with this same number
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        record_error(temporary.c_str(), errno);
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0 && posix::write_all(fd, content.data(), content.size());
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) {
        record_error(file.c_str(), errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // The value is stored once the rename is durable too: until the folder
    // is flushed, a power cut may bring back the old key.
    return flush_folder_entries(posix::folder_of(file).c_str());
}

}  // namespace

bool read_machine_value(const char* key_path, const char* value_name, char* buffer,
                        size_t capacity) {
    std::string root;
    std::vector<std::string> parts;
    std::string file;
    if (value_name == nullptr || buffer == nullptr || !key_file(key_path, root, parts, file)) {
        record_failure(key_path, "no registry folder (neither UPDATER_REGISTRY nor HOME is set)");
        return false;
    }
    std::vector<Line> lines;
    if (!key_writable(file)) {
        record_error(file.c_str(), errno);
        return false;
    }
    if (!load_lines(file, lines)) return false;
    char problem[160];
    for (const Line& line : lines) {
        if (!line.is_value || !same_name(line.name, value_name)) continue;
        if (line.value.size() + 1 > capacity) {
            std::snprintf(problem, sizeof problem, "the value %s does not fit %zu bytes",
                          value_name, capacity);
            record_failure(file.c_str(), problem);
            return false;
        }
        std::memcpy(buffer, line.value.c_str(), line.value.size() + 1);
        return true;
    }
    std::snprintf(problem, sizeof problem, "the key has no value %s", value_name);
    record_failure(file.c_str(), problem);
    return false;
}

bool machine_key_exists(const char* key_path) {
    std::string root;
    std::vector<std::string> parts;
    std::string file;
    struct stat info {};
    return key_file(key_path, root, parts, file) && ::stat(file.c_str(), &info) == 0;
}

bool write_machine_value(const char* key_path, const char* value_name, const char* text) {
    std::string root;
    std::vector<std::string> parts;
    std::string file;
    if (value_name == nullptr || text == nullptr || !key_file(key_path, root, parts, file))
        return false;
    if (!make_folders(root, parts)) {
        record_error(file.c_str(), errno != 0 ? errno : ENOTDIR);
        return false;
    }
    // A key file that is a link is written through: the file it leads to
    // gets the new value, and the link stays.
    if (!final_target(file)) return false;
    std::vector<Line> lines;
    if (::access(file.c_str(), F_OK) == 0) {
        if (!key_writable(file)) {
            record_error(file.c_str(), errno);
            return false;
        }
        if (!load_lines(file, lines)) return false;
    }
    Line stored;
    escape_into(stored.text, value_name, true);
    stored.text += '=';
    escape_into(stored.text, text, false);
    bool replaced = false;
    for (Line& line : lines) {
        if (line.is_value && same_name(line.name, value_name)) {
            // The line end stays as the file has it.
            line.text = stored.text;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        // A new line ends as the file's first line does; a last line
        // without an end gets one first, one that keeps a carriage return
        // it ends in as part of its value.
        stored.end = lines.empty() || lines.front().end.empty() ? "\n" : lines.front().end;
        if (!lines.empty() && lines.back().end.empty())
            lines.back().end = !lines.back().text.empty() && lines.back().text.back() == '\r'
                                   ? "\r\n"
                                   : stored.end;
        lines.push_back(stored);
    }
    return store_lines(file, lines);
}

void machine_key_location(const char* key_path, char* out, size_t capacity) {
    if (capacity == 0) return;
    std::string root;
    std::vector<std::string> parts;
    std::string file;
    if (key_file(key_path, root, parts, file)) std::snprintf(out, capacity, "%s", file.c_str());
    else
        std::snprintf(out, capacity,
                      "(no registry folder: neither UPDATER_REGISTRY nor HOME is set)");
}

}  // namespace platform
