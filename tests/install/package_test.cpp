// Packing the install files into "update.dat" and extracting them again.
#include "install/package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "install/package_check.h"
#include "package_files.h"
#ifndef _WIN32
#include "support/fifo_watchdog.h"
#endif
#include "support/program.h"
#include "support/system.h"

namespace fs = std::filesystem;
using namespace package_files;
using testing_support::TempFolder;
using testing_support::WorkingFolder;

namespace {

class PackageTest : public testing::Test {
protected:
    TempFolder folder;
    WorkingFolder working{folder.path()};
    const InstallTable& table = shipped_install_table();

    fs::path package_path() const { return folder / "update.dat"; }
    // Names in the folder other than the sources and update.dat (left-over
    // temporary files).
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            bool known =
                name == "update.dat" || name == "update.dat.sha256" || entry.is_directory();
            for (int i = 0; i < table.count; ++i)
                known = known || name == table.entries[i].file_name;
            if (!known) names.push_back(name);
        }
        return names;
    }
    // Extracts entry index into "out.bin"; the result, with source_problem.
    bool extract(int index, bool& source_problem, const InstallTable* with = nullptr) {
        return extract_file(with != nullptr ? *with : table, index,
                            (folder / "out.bin").string().c_str(), source_problem);
    }
    std::string extracted() const { return read(folder / "out.bin"); }
    bool target_exists() const { return fs::exists(folder / "out.bin"); }
};

TEST_F(PackageTest, PackageIsHeaderPlusFilesAndEveryEntryRoundTrips) {
    const std::vector<size_t> lengths = typical_lengths();
    const std::vector<std::string> contents = write_sources(folder.path(), table, lengths);

    ASSERT_TRUE(pack_update_package());

    const std::string package = read(package_path());
    EXPECT_EQ(package.size(),
              PACKAGE_HEADER_SIZE + std::accumulate(lengths.begin(), lengths.end(), size_t{0}));
    const std::vector<int32_t> slots = slots_of(package);
    for (int i = 0; i < table.count; ++i) EXPECT_EQ(slots[i], static_cast<int32_t>(lengths[i]));
    EXPECT_TRUE(strays().empty());

    for (int i = 0; i < table.count; ++i) {
        bool source_problem = true;  // kept on success
        ASSERT_TRUE(extract(i, source_problem)) << table.entries[i].file_name;
        EXPECT_TRUE(source_problem);
        ASSERT_TRUE(extracted() == contents[i]) << "entry " << i;
    }
}

// Beside the package, its checksum file in sha256sum's own form, describing
// the package written (and replacing the one of an older package); the
// package itself is the header and the images, nothing more.
TEST_F(PackageTest, ChecksumFileBesideThePackageDescribesIt) {
    write_sources(folder.path(), table, typical_lengths());
    write(package_path(), pattern(3000, 5));
    write(folder / "update.dat.sha256", sha256_hex(pattern(3000, 5)) + "  update.dat\n");
    ASSERT_TRUE(pack_update_package());
    const std::string package = read(package_path());
    EXPECT_EQ(read(folder / "update.dat.sha256"), sha256_hex(package) + "  update.dat\n");
    EXPECT_EQ(check_whole_package(), PackageCheckState::verified);
    EXPECT_TRUE(strays().empty());
}

// The check of a large package in steps (as the wizard does it, a frame
// each): each step hashes at least one piece, and only the last decides.
TEST_F(PackageTest, CheckInStepsEndsOnlyWithTheLastPiece) {
    const std::string package = pattern((size_t{5} << 20) / 2, 6);  // two and a half pieces
    write(package_path(), package);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "last byte changed" : "as packed");
        std::string said = package;
        if (changed) said.back() = static_cast<char>(said.back() ^ 0x80);
        write(folder / "update.dat.sha256", sha256_hex(said) + "  update.dat\n");
        platform::SourceFile* source = platform::source_file_open("update.dat");
        ASSERT_NE(source, nullptr);
        PackageCheck check;
        EXPECT_EQ(check.begin(source, platform::source_file_size(source)),
                  PackageCheckState::checking);
        EXPECT_EQ(check.advance(0), PackageCheckState::checking);
        EXPECT_EQ(check.advance(0), PackageCheckState::checking);
        EXPECT_EQ(check.advance(0),
                  changed ? PackageCheckState::failed : PackageCheckState::verified);
        EXPECT_EQ(check.hashed(), static_cast<int64_t>(package.size()));
        platform::source_file_close(source);
    }
}

TEST_F(PackageTest, PackingReplacesAnOlderPackage) {
    write_sources(folder.path(), table, std::vector<size_t>(INSTALL_FILE_COUNT, 1));
    write(package_path(), pattern(100000, 7));
#ifndef _WIN32
    const testing_support::ScopedUmask group_writable(002);
#endif
    ASSERT_TRUE(pack_update_package());
    EXPECT_EQ(fs::file_size(package_path()), PACKAGE_HEADER_SIZE + INSTALL_FILE_COUNT);
    // The package gets the permissions of any newly created file (the umask
    // decides), although it is written under another name first.
    write(folder / "fresh.bin", "x");
    EXPECT_EQ(fs::status(package_path()).permissions(),
              fs::status(folder / "fresh.bin").permissions());
}

TEST_F(PackageTest, MissingFileFailsBeforeThePackageIsTouched) {
    write_sources(folder.path(), table, typical_lengths());
    fs::remove(folder / "ZipSFX.bin");  // the last entry, so every other file was measured
    EXPECT_FALSE(pack_update_package());
    EXPECT_FALSE(fs::exists(package_path()));

    const std::string old_package = pattern(5000, 9);
    const std::string old_checksum = sha256_hex(old_package) + "  update.dat\n";
    write(package_path(), old_package);
    write(folder / "update.dat.sha256", old_checksum);
    EXPECT_FALSE(pack_update_package());
    EXPECT_EQ(read(package_path()), old_package);
    EXPECT_EQ(read(folder / "update.dat.sha256"), old_checksum);
    EXPECT_TRUE(strays().empty());
}

// A checksum file that cannot be replaced (here a folder of that name) fails
// the packing before the package is replaced: the old package never meets
// a checksum file of another.
TEST_F(PackageTest, ChecksumFileThatCannotBeReplacedKeepsTheOldPackage) {
    write_sources(folder.path(), table, typical_lengths());
    const std::string old_package = pattern(5000, 9);
    write(package_path(), old_package);
    fs::create_directories(folder / "update.dat.sha256" / "inside");
    EXPECT_FALSE(pack_update_package());
    EXPECT_EQ(read(package_path()), old_package);
    EXPECT_TRUE(fs::is_directory(folder / "update.dat.sha256" / "inside"));
    EXPECT_TRUE(strays().empty());
}

TEST_F(PackageTest, SourceThatIsNoPlainFileFailsAtOnce) {
    write_sources(folder.path(), table, typical_lengths());
    const fs::path special = folder / "club.dat";
    fs::remove(special);
#ifdef _WIN32
    // Windows has no FIFOs in its folders: a folder of that name.
    ASSERT_TRUE(fs::create_directory(special));
    EXPECT_FALSE(pack_update_package());
#else
    ASSERT_EQ(mkfifo(special.c_str(), 0644), 0);
    const testing_support::FifoWatchdog watchdog(special);
    EXPECT_FALSE(pack_update_package());
    EXPECT_FALSE(watchdog.released()) << "the packing waited for a writer";
#endif
    EXPECT_FALSE(fs::exists(package_path()));
}

TEST_F(PackageTest, FileTooLargeForItsSlotFailsCleanly) {
    write_sources(folder.path(), table, typical_lengths());
    const std::string old_package = pattern(300, 4);
    write(package_path(), old_package);
    // Sparse: nothing of it is ever read.
    fs::resize_file(folder / "city.dat", uintmax_t{1} << 31);
    EXPECT_FALSE(pack_update_package());
    EXPECT_EQ(read(package_path()), old_package);
    EXPECT_TRUE(strays().empty());
}

// The packer measures every file first and copies exactly that many bytes
// later; what a file does in between decides the outcome.
struct BetweenPasses {
    fs::path file;
    uintmax_t new_length;
};

void change_length(void* context) {
    const auto* change = static_cast<const BetweenPasses*>(context);
    if (change->new_length == 0) {
        fs::remove(change->file);
    } else {
        fs::resize_file(change->file, change->new_length);
    }
}

class PackCopyPassTest : public PackageTest {
protected:
    BetweenPasses change;
    void SetUp() override {
        pack_between_passes = change_length;
        pack_between_passes_context = &change;
    }
    void TearDown() override {
        pack_between_passes = nullptr;
        pack_between_passes_context = nullptr;
    }
};

TEST_F(PackCopyPassTest, FailingCopyPassKeepsTheOldPackage) {
    // Every image must be exactly as long as its slot: a file that shrinks,
    // vanishes or grows between the passes fails the packing. The old
    // package stays and no temporary file is left behind.
    const std::vector<size_t> lengths = typical_lengths();
    struct Case {
        const char* what;
        const char* file;
        uintmax_t new_length;  // 0: removed
    };
    const Case cases[] = {
        {"shrinks", "ZipSFX.bin", 1000},
        {"vanishes", "ZipSFX.bin", 0},
        {"grows", "st0102.exe", lengths[0] + 5000},
        {"grows by one byte", "ZipSFX.bin", lengths[45] + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_sources(folder.path(), table, lengths);
        const std::string old_package = pattern(777, 3);
        const std::string old_checksum = sha256_hex(old_package) + "  update.dat\n";
        write(package_path(), old_package);
        write(folder / "update.dat.sha256", old_checksum);
        change = {folder / c.file, c.new_length};

        EXPECT_FALSE(pack_update_package());
        EXPECT_EQ(read(package_path()), old_package);
        EXPECT_EQ(read(folder / "update.dat.sha256"), old_checksum);
        EXPECT_TRUE(strays().empty());
    }
}

TEST_F(PackageTest, ReadmeEntryHasAnEmptySlotAndNoImage) {
    std::vector<InstallFile> entries(INSTALL_FILES, INSTALL_FILES + INSTALL_FILE_COUNT);
    entries[2] = {"ReadMe.TXT", "/"};
    const InstallTable with_readme{entries.data(), INSTALL_FILE_COUNT};
    const std::vector<size_t> lengths = typical_lengths();
    const std::vector<std::string> contents = write_sources(folder.path(), with_readme, lengths);

    ASSERT_TRUE(pack_update_package(with_readme));  // no readme file needed
    const std::string package = read(package_path());
    EXPECT_EQ(slots_of(package)[2], 0);
    EXPECT_EQ(package.size(), PACKAGE_HEADER_SIZE +
                                  std::accumulate(lengths.begin(), lengths.end(), size_t{0}) -
                                  lengths[2]);

    // Readers skip the readme slot whatever it holds.
    std::string patched = package;
    patched[2 * 4] = 0x40;
    write(package_path(), patched);
    for (int i : {3, 4, 45}) {
        bool source_problem = false;
        ASSERT_TRUE(extract(i, source_problem, &with_readme));
        EXPECT_TRUE(extracted() == contents[i]) << "entry " << i;
    }
}

// ---------------------------------------------------------------- extraction

TEST_F(PackageTest, NegativeSlotGivesEmptyFileAndMovesLaterImagesBack) {
    std::vector<int32_t> slots(INSTALL_FILE_COUNT, 0);
    slots[0] = 10;
    slots[1] = -4;
    slots[2] = 6;
    slots[3] = 0;
    slots[4] = 3;
    write(package_path(), package(slots, "0123456789ABCDEF"));

    bool source_problem = false;
    ASSERT_TRUE(extract(1, source_problem));
    EXPECT_TRUE(target_exists());
    EXPECT_EQ(extracted(), "");
    ASSERT_TRUE(extract(2, source_problem));
    EXPECT_EQ(extracted(), "6789AB");
    ASSERT_TRUE(extract(3, source_problem));  // zero length
    EXPECT_EQ(extracted(), "");
    ASSERT_TRUE(extract(4, source_problem));
    EXPECT_EQ(extracted(), "CDE");

    // Moved back before the start of the package: the seek fails.
    slots[0] = -200;
    write(package_path(), package(slots, "0123456789ABCDEF"));
    fs::remove(folder / "out.bin");
    EXPECT_FALSE(extract(1, source_problem));
    EXPECT_TRUE(source_problem);
    EXPECT_FALSE(target_exists());
}

TEST_F(PackageTest, LastEntryIgnoresBytesBehindIt) {
    std::vector<int32_t> slots(INSTALL_FILE_COUNT, 1);
    slots[45] = 5;
    std::string body(45, 'x');
    write(package_path(), package(slots, body + "LAST!" + "trailing bytes"));
    bool source_problem = false;
    ASSERT_TRUE(extract(45, source_problem));
    EXPECT_EQ(extracted(), "LAST!");
}

TEST_F(PackageTest, ShortPackageWritesTheWholeChunksThenBlamesThePackage) {
    std::vector<int32_t> slots(INSTALL_FILE_COUNT, 0);
    slots[0] = 3 * 65536;
    const std::string body = pattern(65536 + 100, 5);
    write(package_path(), package(slots, body));

    bool source_problem = false;
    EXPECT_FALSE(extract(0, source_problem));
    EXPECT_TRUE(source_problem);
    EXPECT_TRUE(extracted() == body.substr(0, 65536));
}

TEST_F(PackageTest, PackageFaultsCreateNoTarget) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
    };
    const Case cases[] = {
        {"no package", false, ""},
        {"empty package", true, ""},
        {"header one byte short", true, std::string(PACKAGE_HEADER_SIZE - 1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(package_path());
        if (c.present) write(package_path(), c.bytes);
        for (int i : {0, 45}) {
            bool source_problem = false;
            EXPECT_FALSE(extract(i, source_problem));
            EXPECT_TRUE(source_problem);
            EXPECT_FALSE(target_exists());
        }
    }
}

TEST_F(PackageTest, TargetFaultsAreNotBlamedOnThePackage) {
    std::vector<int32_t> slots(INSTALL_FILE_COUNT, 0);
    slots[0] = 100;        // held in the stream buffer until close
    slots[1] = 2 * 65536;  // written straight through
    write(package_path(), package(slots, pattern(100 + 2 * 65536, 1)));

    const fs::path no_folder = folder / "missing" / "out.bin";
    bool source_problem = true;
    EXPECT_FALSE(extract_file(0, no_folder.string().c_str(), source_problem));
    EXPECT_FALSE(source_problem);
    EXPECT_FALSE(fs::exists(no_folder));

#ifdef _WIN32
    // A target another program holds open.
    const fs::path held = folder / "held.bin";
    write(held, "old");
    testing_support::HeldOpenFile holder(held);
    ASSERT_TRUE(holder.held());
    const std::string held_name = held.string();
    const char* full = held_name.c_str();
#else
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const char* full = "/dev/full";
#endif
    for (int i : {0, 1}) {
        source_problem = true;
        EXPECT_FALSE(extract_file(i, full, source_problem)) << "entry " << i;
        EXPECT_FALSE(source_problem) << "entry " << i;
    }
#ifdef _WIN32
    holder.release();
    EXPECT_EQ(read(held), "old");
#endif
}

TEST_F(PackageTest, IndexOutsideTheTableIsAPackageFault) {
    write(package_path(), package(std::vector<int32_t>(INSTALL_FILE_COUNT, 0), ""));
    for (int i : {-1, INSTALL_FILE_COUNT}) {
        bool source_problem = false;
        EXPECT_FALSE(extract(i, source_problem));
        EXPECT_TRUE(source_problem);
        EXPECT_FALSE(target_exists());
    }
}

}  // namespace
