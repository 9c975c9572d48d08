// A file inside a FOLDER: 32-bit values in either byte order, byte runs, and
// single written bytes with a run-length-coded byte flushed on close.
#include "render/datafile.h"

#include <cstdio>
#include <new>

#include "platform/platform.h"
#include "render/folder.h"

struct DatafileRecord {
    std::FILE* stream;
    uint32_t open_mode;
    uint8_t run_value;
    uint8_t run_length;
    uint8_t byte_order;
};

namespace {

constexpr const char* MODE_STRINGS[] = {"r", "w", "rb", "wb", "a+b"};

bool readable(const DatafileRecord* record) {
    return record != nullptr && record->stream != nullptr &&
           (record->open_mode == DATAFILE_READ || record->open_mode == DATAFILE_READ_APPEND);
}

// A stream open for reading and appending needs a positioning call between
// a read and a write, in either order; the Windows runtime refuses the write
// (or the read) without one. Appending still goes to the end.
void before_transfer(DatafileRecord* record) {
    if (record->open_mode == DATAFILE_READ_APPEND) std::fseek(record->stream, 0, SEEK_CUR);
}

}  // namespace

DATAFILE::DATAFILE() : record(new (std::nothrow) DatafileRecord{}) {}

DATAFILE::~DATAFILE() {
    close();
    delete record;
}

bool DATAFILE::open(const FOLDER* folder, const char* name, uint8_t byte_order, uint32_t mode) {
    if (folder == nullptr || folder->path() == nullptr || record == nullptr) return false;
    char full_name[FOLDER_PATH_SIZE];
    const int length = std::snprintf(full_name, sizeof full_name, "%s%c%s", folder->path(),
                                     platform::PATH_SEPARATOR, name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof full_name) return false;
    if (mode > DATAFILE_READ_APPEND) return false;
    // Opened once in the program; a second open must not leak the first stream.
    if (record->stream != nullptr) close();

    // Read without ever waiting: a FIFO or a device in a font's place is no
    // font, refused at once.
    auto* stream = mode == DATAFILE_READ ? platform::open_plain_file(full_name)
                                         : platform::open_file(full_name, MODE_STRINGS[mode]);
    if (stream == nullptr) return false;
    record->stream = stream;
    record->open_mode = mode;
    record->byte_order = byte_order;
    if (byte_order != 0 && mode == DATAFILE_READ_APPEND) {
        std::fclose(stream);
        record->stream = nullptr;
        return false;
    }
    return true;
}

bool DATAFILE::read_int32(int32_t& value) {
    if (!readable(record)) return false;
    unsigned char bytes[4];
    before_transfer(record);
    if (std::fread(bytes, 1, sizeof bytes, record->stream) != sizeof bytes) return false;
    uint32_t result;
    if (record->byte_order == DATAFILE_BIG_ENDIAN) {
        result = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
                 bytes[3];
    } else {
        result = uint32_t{bytes[3]} << 24 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[1]} << 8 |
                 bytes[0];
    }
    value = static_cast<int32_t>(result);
    return true;
}

bool DATAFILE::read_bytes(void* destination, size_t count) {
    if (!readable(record)) return false;
    before_transfer(record);
    return std::fread(destination, 1, count, record->stream) == count;
}

bool DATAFILE::write_byte(int value) {
    if (record == nullptr || record->stream == nullptr ||
        (record->open_mode != DATAFILE_WRITE && record->open_mode != DATAFILE_READ_APPEND))
        return false;
    const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    before_transfer(record);
    return std::fwrite(&byte, 1, 1, record->stream) == 1;
}

void DATAFILE::hold_run(uint8_t value, uint8_t length) {
    if (record == nullptr) return;
    record->run_value = value;
    record->run_length = length;
}

void DATAFILE::close() {
    if (record == nullptr) return;
    if (record->open_mode == DATAFILE_WRITE && record->run_length != 0) {
        // A byte with both top bits set is a repeat count for the byte after it.
        if (record->run_length > 1 || record->run_value >= 0xC0) {
            write_byte(record->run_length | 0xC0);
            write_byte(record->run_value);
        } else {
            write_byte(record->run_value);
        }
    }
    record->run_length = 0;
    if (record->stream != nullptr) std::fclose(record->stream);
    *record = DatafileRecord{};
}
