// Temporary stand-ins until the folder and data-file helpers land.
#include "render/datafile.h"
#include "render/folder.h"

// With no record there is nothing to free, and path() answers null.
FOLDER::FOLDER() : record(nullptr) {}
FOLDER::~FOLDER() {}
void FOLDER::close_search() {}
const char* FOLDER::path() const { return nullptr; }
DATAFILE::DATAFILE() : record(nullptr) {}
DATAFILE::~DATAFILE() {}
// Each open fails, so FontSet::load would return GFX_FONT_MISSING before it touches the slot.
bool DATAFILE::open(const FOLDER*, const char*, uint8_t, uint32_t) { return false; }
bool DATAFILE::read_int32(int32_t&) { return false; }
bool DATAFILE::read_bytes(void*, size_t) { return false; }
bool DATAFILE::write_byte(int) { return false; }
void DATAFILE::close() {}
