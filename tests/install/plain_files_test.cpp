// What the run may do to the files it finds: links are never followed and
// only plain files are read, so nothing outside the installation changes and
// nothing waits for a writer that never comes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
fs::perms mode_of(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}
#endif

bool owner_writable(const fs::path& path) {
    return (fs::symlink_status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

TEST(MakeWritable, AddsTheOwnersWriteBitToAPlainFileOnly) {
    testing_support::TempFolder folder;
    const fs::path outside = folder / "outside.dat";
    const fs::path target = folder / "club.dat";
    std::ofstream(outside) << "not ours";
    std::ofstream(target) << "ours";
    // On Windows the read-only attribute.
    fs::permissions(outside, fs::perms(0444));
    fs::permissions(target, fs::perms(0444));
    ASSERT_FALSE(owner_writable(target));

    EXPECT_TRUE(platform::make_writable(target.string().c_str()));
#ifdef _WIN32
    EXPECT_TRUE(owner_writable(target));
    EXPECT_TRUE(platform::make_writable(target.string().c_str()));  // already writable
    EXPECT_TRUE(owner_writable(target));
#else
    EXPECT_EQ(mode_of(target), fs::perms(0644));
    EXPECT_TRUE(platform::make_writable(target.string().c_str()));  // already writable
    EXPECT_EQ(mode_of(target), fs::perms(0644));
#endif

    // A link to a file outside: neither the file nor the link changes.
    // (The Windows build's C++ library makes no links, and Wine keeps none:
    // there the case cannot be set up.)
    const fs::path link = folder / "link.dat";
    std::error_code error;
    fs::create_symlink(outside, link, error);
#ifndef _WIN32
    ASSERT_FALSE(error) << error.message();
#endif
    if (!error) {
        EXPECT_FALSE(platform::make_writable(link.string().c_str()));
        EXPECT_FALSE(owner_writable(outside));
    }
    EXPECT_FALSE(platform::make_writable((folder / "missing.dat").string().c_str()));
}

TEST(OpenPlainFile, ReadsPlainFilesAndRefusesEverythingElseAtOnce) {
    testing_support::TempFolder folder;
    const fs::path plain = folder / "plain.dat";
    std::ofstream(plain, std::ios::binary) << "bytes";
    auto* stream = platform::open_plain_file(plain.string().c_str());
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, stream), 5u);
    EXPECT_STREQ(buffer, "bytes");
    std::fclose(stream);

#ifdef _WIN32
    // A device, and a pipe no server offers, are refused without waiting.
    for (const fs::path& path : {folder.path(), folder / "missing.dat", fs::path("NUL"),
                                 fs::path("\\\\.\\pipe\\updater-test-none")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::open_plain_file(path.string().c_str()), nullptr);
    }
#else
    // A FIFO with no writer would block an ordinary open for ever.
    const fs::path fifo = folder / "fifo.dat";
    ASSERT_EQ(mkfifo(fifo.string().c_str(), 0644), 0);
    const fs::path link = folder / "link.dat";
    fs::create_symlink(plain, link);  // a link to a plain file is read through
    for (const fs::path& path :
         {fifo, folder.path(), folder / "missing.dat", fs::path("/dev/null")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::open_plain_file(path.string().c_str()), nullptr);
    }
    stream = platform::open_plain_file(link.string().c_str());
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
#endif
}

// Appending a file to a stream, through the system's own copy or, where it
// refuses (here: a stream in append mode), through a buffer.
TEST(AppendFile, AppendsTheWholeFileBehindWhatTheStreamHolds) {
    testing_support::TempFolder folder;
    std::string big(300001, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    std::ofstream(folder / "big.bin", std::ios::binary) << big;
    std::ofstream(folder / "empty.bin", std::ios::binary);
    for (const char* mode : {"wb", "ab"}) {
        SCOPED_TRACE(mode);
        const fs::path out_path = folder / "out.bin";
        fs::remove(out_path);
        std::FILE* out = std::fopen(out_path.string().c_str(), mode);
        ASSERT_NE(out, nullptr);
        std::fputs("head", out);  // still in the stream's buffer
        EXPECT_EQ(platform::append_file(out, (folder / "big.bin").string().c_str()), 300001);
        EXPECT_EQ(platform::append_file(out, (folder / "empty.bin").string().c_str()), 0);
        EXPECT_EQ(platform::append_file(out, (folder / "missing.bin").string().c_str()), -1);
        std::fputs("tail", out);
        EXPECT_EQ(std::ftell(out), 300009);
        EXPECT_EQ(platform::append_file(out, (folder / "big.bin").string().c_str()), 300001);
        ASSERT_EQ(std::fclose(out), 0);
        const std::string content = testing_support::read_file(out_path);
        EXPECT_TRUE(content == "head" + big + "tail" + big) << content.size();
    }
}

TEST(AppendFile, RefusesWhatIsNoPlainFileAtOnce) {
    testing_support::TempFolder folder;
#ifdef _WIN32
    const fs::path special = "NUL";
#else
    const fs::path special = folder / "fifo.bin";
    ASSERT_EQ(mkfifo(special.string().c_str(), 0644), 0);
#endif
    std::FILE* out = std::fopen((folder / "out.bin").string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    for (const fs::path& path : {special, folder.path()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::append_file(out, path.string().c_str()), -1);
    }
    std::fclose(out);
    EXPECT_EQ(fs::file_size(folder / "out.bin"), 0u);
}

}  // namespace
