// A binary or text file inside a FOLDER, read as 32-bit values and byte runs.
#pragma once

#include <cstddef>
#include <cstdint>

class FOLDER;
struct DatafileRecord;

enum : uint32_t {
    DATAFILE_READ_TEXT = 0,
    DATAFILE_WRITE_TEXT = 1,
    DATAFILE_READ = 2,
    DATAFILE_WRITE = 3,
    DATAFILE_READ_APPEND = 4,
};
constexpr uint8_t DATAFILE_BIG_ENDIAN = 2;

class DATAFILE {
public:
    DATAFILE();
    ~DATAFILE();
    DATAFILE(const DATAFILE&) = delete;
    DATAFILE& operator=(const DATAFILE&) = delete;

    bool open(const FOLDER* folder, const char* name, uint8_t byte_order, uint32_t mode);
    bool read_int32(int32_t& value);
    bool read_bytes(void* destination, size_t count);
    bool write_byte(int value);
    // Sets the pending run that close writes out when open for DATAFILE_WRITE
    // (length copies of value); a length of 0 clears it.
    void hold_run(uint8_t value, uint8_t length);
    void close();

private:
    DatafileRecord* record;
};
