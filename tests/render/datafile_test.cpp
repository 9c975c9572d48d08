// DATAFILE: modes, byte orders, the refused combination and the run flush.
#include "render/datafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "render/folder.h"
#include "support/file_content.h"
#include "support/program.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "support/fifo_watchdog.h"
#endif

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::WorkingFolder;

namespace {

// Members are built in the order they are declared, and that order matters: a FOLDER holds the
// working folder of the moment it is made, so temp and working have to exist before folder does.
// Names given to open() then resolve inside the temporary folder, where write() and read() reach
// the same files without going through DATAFILE.
class DatafileTest : public testing::Test {
protected:
    TempFolder temp;
    WorkingFolder working{temp.path()};
    FOLDER folder;

    void write(const char* name, const std::string& bytes) {
        testing_support::write_file(temp / name, bytes);
    }
    std::string read(const char* name) { return testing_support::read_file(temp / name); }
};

TEST_F(DatafileTest, ReadsValuesInEitherByteOrder) {
    // Eleven bytes make two whole values and a rest of three. 01 02 03 04 is 0x04030201 with the
    // low byte first and 0x01020304 with the high byte first; FF FF FF FE is -2 only with the high
    // byte first.
    write("values.bin", std::string("\x01\x02\x03\x04\xFF\xFF\xFF\xFE\x05\x06\x07", 11));
    struct Case {
        uint8_t flag;
        int32_t first;
        int32_t second;
    };
    const Case cases[] = {
        {0, 0x04030201, static_cast<int32_t>(0xFEFFFFFF)},
        {1, 0x04030201, static_cast<int32_t>(0xFEFFFFFF)},  // only 2 means most significant first
        {2, 0x01020304, -2},
    };
    for (const Case& c : cases) {
        DATAFILE file;
        ASSERT_TRUE(file.open(&folder, "values.bin", c.flag, DATAFILE_READ));
        int32_t value = 0;
        ASSERT_TRUE(file.read_int32(value));
        EXPECT_EQ(value, c.first) << int(c.flag);
        ASSERT_TRUE(file.read_int32(value));
        EXPECT_EQ(value, c.second) << int(c.flag);
        EXPECT_FALSE(file.read_int32(value));  // only 3 bytes left
    }
}

TEST_F(DatafileTest, ReadsRunsOfBytesExactly) {
    write("bytes.bin", "abcdef");
    DATAFILE file;
    ASSERT_TRUE(file.open(&folder, "bytes.bin", 0, DATAFILE_READ));
    char buffer[8] = {};
    // A run of length zero succeeds and consumes nothing, so the next read still starts at 'a'.
    EXPECT_TRUE(file.read_bytes(buffer, 0));
    EXPECT_TRUE(file.read_bytes(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_FALSE(file.read_bytes(buffer, 3));  // two left
}

TEST_F(DatafileTest, EachModeAcceptsOnlyItsOperations) {
    // After one successful open, reads and writes say which operations the mode must accept. The
    // empty result for DATAFILE_WRITE_TEXT shows that opening alone discards the old "abcd", even
    // though the write is refused.
    struct Case {
        uint32_t mode;
        bool reads;
        bool writes;
        const char* after;  // the file's bytes after one write_byte('Z') and close
    };
    const Case cases[] = {
        {DATAFILE_READ_TEXT, false, false, "abcd"},  {DATAFILE_WRITE_TEXT, false, false, ""},
        {DATAFILE_READ, true, false, "abcd"},        {DATAFILE_WRITE, false, true, "Z"},
        {DATAFILE_READ_APPEND, true, true, "abcdZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        write("file.bin", "abcd");
        DATAFILE file;
        ASSERT_TRUE(file.open(&folder, "file.bin", 0, c.mode));
        int32_t value = 0;
        char byte = 0;
        EXPECT_EQ(file.read_int32(value), c.reads);
        if (c.reads) {
            // The bytes of "abcd" are 61 62 63 64, and flag 0 takes the lowest byte first.
            EXPECT_EQ(value, 0x64636261);
        }
        // The four bytes are used up by now, but a zero-length read needs none, so its result
        // depends on the mode alone and not on the end of the file.
        EXPECT_EQ(file.read_bytes(&byte, 0), c.reads);
        EXPECT_EQ(file.write_byte(0x15A), c.writes);  // low 8 bits: 'Z'
        // The contents are compared only after the close, when nothing can still be waiting in the
        // open file.
        file.close();
        EXPECT_EQ(read("file.bin"), c.after);
    }
}

TEST_F(DatafileTest, WritingModesCreateMissingFiles) {
    for (uint32_t mode : {DATAFILE_WRITE_TEXT, DATAFILE_WRITE, DATAFILE_READ_APPEND}) {
        // Each mode has to start without the file, or the one made by the previous mode would
        // satisfy the check.
        fs::remove(temp / "new.bin");
        DATAFILE file;
        EXPECT_TRUE(file.open(&folder, "new.bin", 0, mode)) << mode;
        EXPECT_TRUE(fs::exists(temp / "new.bin")) << mode;
    }
}

TEST_F(DatafileTest, RefusedOpensLeaveNothingOpen) {
    write("file.bin", "abcd");
    int32_t value = 0;
    {
        DATAFILE file;
        EXPECT_FALSE(file.open(&folder, "missing.bin", 0, DATAFILE_READ));
        EXPECT_FALSE(file.read_int32(value));
    }
    {
        DATAFILE file;
        EXPECT_FALSE(file.open(&folder, "mode5.bin", 0, 5));
        // The unknown mode must be refused before anything touches the disk: no empty file may
        // stay behind.
        EXPECT_FALSE(fs::exists(temp / "mode5.bin"));
        EXPECT_FALSE(file.write_byte(1));
    }
    {
        // A byte order other than 0 cannot go with reading and appending.
        DATAFILE file;
        EXPECT_FALSE(file.open(&folder, "file.bin", DATAFILE_BIG_ENDIAN, DATAFILE_READ_APPEND));
        EXPECT_FALSE(file.read_int32(value));
        EXPECT_FALSE(file.write_byte('Z'));
        file.close();
        EXPECT_EQ(read("file.bin"), "abcd");
    }
    {
        DATAFILE file;
        EXPECT_FALSE(file.open(nullptr, "file.bin", 0, DATAFILE_READ));
    }
}

// A font's place taken by a FIFO (or a device) once held the start-up for
// ever in the open; it is refused at once, as a missing file is.
TEST_F(DatafileTest, ReadingRefusesWhatIsNoPlainFileAtOnce) {
    DATAFILE file;
#ifdef _WIN32
    ASSERT_TRUE(fs::create_directory(temp / "font.fnt"));
    // A directory stands in for the FIFO here, as another thing that is no plain file.
    EXPECT_FALSE(file.open(&folder, "font.fnt", 0, DATAFILE_READ));
#else
    const fs::path fifo = temp / "font.fnt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the watchdog must be
    // in place before the open; otherwise a regression would hang the test instead of failing it.
    const testing_support::FifoWatchdog watchdog(fifo);
    EXPECT_FALSE(file.open(&folder, "font.fnt", 0, DATAFILE_READ));
    EXPECT_FALSE(watchdog.released()) << "the open waited for a writer";
#endif
}

TEST_F(DatafileTest, CloseWritesThePendingRunInWriteModeOnly) {
    struct Case {
        uint32_t mode;
        uint8_t value;
        uint8_t length;
        std::string written;
    };
    // A run is written as 0xC0 plus its length, then the value: three times 0x41 gives C3 41. A
    // single value below 0xC0 is written bare, but a single 0xC0 needs the count byte C1, since
    // its own top bits look like one. 63 is the largest length that fits, 0xC0 + 63 = 0xFF. The
    // literal "\xC3" "A" is split because a hex escape would otherwise take the A as another
    // digit.
    const Case cases[] = {
        {DATAFILE_WRITE, 0x41, 1, "A"},
        {DATAFILE_WRITE, 0x41, 3,
         "\xC3"
         "A"},
        {DATAFILE_WRITE, 0xBF, 1, "\xBF"},
        {DATAFILE_WRITE, 0xC0, 1, "\xC1\xC0"},
        {DATAFILE_WRITE, 0xFF, 63, "\xFF\xFF"},
        {DATAFILE_WRITE, 0x41, 0, ""},
        {DATAFILE_READ_APPEND, 0x41, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.value) << "x" << int(c.length));
        // Appending keeps what a file already holds, so bytes left by an earlier case would spoil
        // the empty result expected of DATAFILE_READ_APPEND.
        fs::remove(temp / "run.bin");
        DATAFILE file;
        ASSERT_TRUE(file.open(&folder, "run.bin", 0, c.mode));
        file.hold_run(c.value, c.length);
        file.close();
        file.close();  // the run went with the first close
        EXPECT_EQ(read("run.bin"), c.written);
    }
}

TEST_F(DatafileTest, ClosingTwiceOrNeverOpeningIsHarmless) {
    DATAFILE never;
    never.close();
    DATAFILE file;
    write("file.bin", "abcd");
    ASSERT_TRUE(file.open(&folder, "file.bin", 0, DATAFILE_READ));
    file.close();
    file.close();
    int32_t value = 0;
    EXPECT_FALSE(file.read_int32(value));
}

}  // namespace
