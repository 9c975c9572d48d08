// Whole update runs through the real main loop on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "install/file_table.h"
#include "install/install_run.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "install/silent_run.h"
#include "package_files.h"
#include "platform/platform.h"
#include "support/file_content.h"
#include "support/program.h"
#include "support/system.h"
#include "wizard/failure_explanation.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;
using testing_support::TempFolder;
using testing_support::TestProgram;
using testing_support::WorkingFolder;

namespace {

std::string content(int index, size_t length, char salt) {
    std::string text(length, '\0');
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(
            (i * 31 + static_cast<size_t>(index) * 7 + static_cast<size_t>(salt)) & 0xFF);
    return text;
}

// The package the program reads: one 32-bit size per table entry, then the
// images of the entries that are not readme entries.
std::string package_of(const InstallTable& table, const std::vector<std::string>& images) {
    std::string package;
    for (int i = 0; i < table.count; ++i) {
        const uint32_t size =
            is_readme_entry(table.entries[i]) ? 0 : static_cast<uint32_t>(images[i].size());
        for (int b = 0; b < 4; ++b) package += static_cast<char>((size >> (8 * b)) & 0xFF);
    }
    for (int i = 0; i < table.count; ++i)
        if (!is_readme_entry(table.entries[i])) package += images[i];
    return package;
}

std::string relative(const InstallFile& entry) {
    return std::string(entry.subfolder).substr(1) + entry.file_name;
}

// A game folder and a package prepared for a whole update, run through the
// wizard or without a window.
class UpdateRun : public ::testing::Test {
protected:
    void SetUp() override { prepare(shipped_install_table()); }

    void prepare(const InstallTable& new_table) {
        table = &new_table;
        work = root / "work";
        game = root / "game";
        fs::create_directories(work);
        fs::create_directories(game / "data");
        fs::create_directories(game / "editor");
        testing_support::copy_fonts(work);
        old_images.clear();
        new_images.clear();
        for (int i = 0; i < table->count; ++i) {
            // One empty image, one of exactly two copy chunks plus a byte.
            const size_t length = i == 13 ? 0 : i == 20 ? 65537 : 100 + 53 * static_cast<size_t>(i);
            new_images.push_back(content(i, length, 'n'));
            old_images.push_back(content(i, 40 + static_cast<size_t>(i), 'o'));
            write_file(game / relative(table->entries[i]), old_images.back());
        }
        write_file(work / "update.dat", package_of(*table, new_images));
        registry.emplace(root / "registry");
        ASSERT_TRUE(registry_write(PRODUCT_KEY_NAME, "Version", "Version 3.69"));
        ASSERT_TRUE(registry_write(PRODUCT_KEY_NAME, "Location", game.string().c_str()));
    }

    void start_on_ready_page() {
        program.reset();
        cwd.reset();
        cwd = std::make_unique<WorkingFolder>(work);
        program = std::make_unique<TestProgram>();
        if (table != &shipped_install_table()) pending_table = table;
        program->start();
        if (pending_table != nullptr) program->updater().install_table = pending_table;
        ASSERT_TRUE(program->run_until([&] { return page() == PAGE_READY; }));
    }

    void TearDown() override {
        program.reset();
        cwd.reset();
#ifndef _WIN32
        for (const fs::path& mount : mounts)
            testing_support::run_command({"umount", mount.string()});
#endif
        registry.reset();
    }

    // Starts the update on the ready page and runs it until the wizard's
    // file counter reads counter.
    bool update_until_counter(int counter) {
        start_on_ready_page();
        program->click_caption("Next >");
        return program->run_until([&] { return program->updater().file_counter == counter; });
    }

    int16_t page() { return program->updater().page; }
    void go_back_and_resume();
    bool run_to(int16_t wanted) {
        return program->run_until([&] { return page() == wanted; }, 200);
    }
    // As run_to, however many frames the run's waits for a busy target take
    // (bounded, so a run that never gets there still ends the test).
    bool run_to_through_waits(int16_t wanted) {
        const uint64_t end = platform::monotonic_ms() + 60000;
        while (page() != wanted && platform::monotonic_ms() < end)
            if (!program->frame()) break;
        return page() == wanted;
    }

    // Number of targets that hold their new content, checking every other
    // one still holds its old content.
    int replaced_targets() {
        int replaced = 0;
        for (int i = 0; i < table->count; ++i) {
            if (is_readme_entry(table->entries[i])) continue;
            const std::string now = read_file(game / relative(table->entries[i]));
            if (now == new_images[static_cast<size_t>(i)]) {
                ++replaced;
            } else {
                EXPECT_EQ(now, old_images[static_cast<size_t>(i)]) << relative(table->entries[i]);
            }
        }
        return replaced;
    }

    std::string registry_version() {
        char buffer[200] = {};
        return registry_read(PRODUCT_KEY_NAME, "Version", buffer, sizeof buffer) ? buffer : "";
    }

#ifndef _WIN32
    // A small file system of its own at folder (root only), holding what the
    // folder held: "tmpfs", or "ntfs" (an NTFS image through ntfs-3g, FUSE,
    // where copies wait under names and each is flushed on its own).
    bool mount_small(const fs::path& folder, const char* size, const std::string& kind = "tmpfs") {
        if (!testing_support::running_as_root()) return false;
        const fs::path saved = root / "saved";
        fs::rename(folder, saved);
        fs::create_directories(folder);
        const fs::path image = root / "ntfs.img";
        const bool mounted =
            kind == "ntfs"
                ? testing_support::run_command({"truncate", "-s", size, image.string()}) == 0 &&
                      testing_support::run_command({"mkntfs", "-F", "-f", "-q", image.string()}) ==
                          0 &&
                      testing_support::run_command({"ntfs-3g", image.string(), folder.string()}) ==
                          0
                : testing_support::run_command({"mount", "-t", "tmpfs", "-o",
                                                std::string("size=") + size, "tmpfs",
                                                folder.string()}) == 0;
        if (!mounted) {
            fs::remove(folder);
            fs::rename(saved, folder);
            return false;
        }
        mounts.push_back(folder);
        for (const auto& entry : fs::directory_iterator(saved))
            fs::copy(entry.path(), folder / entry.path().filename());
        fs::remove_all(saved);
        return true;
    }
#endif

    TempFolder root_folder;
    fs::path root = root_folder.path();
    fs::path work, game;
    const InstallTable* table = nullptr;
    const InstallTable* pending_table = nullptr;
    std::vector<std::string> old_images, new_images;
    std::vector<fs::path> mounts;
    std::optional<testing_support::ScopedRegistry> registry;
    std::unique_ptr<WorkingFolder> cwd;
    std::unique_ptr<TestProgram> program;
};

TEST_F(UpdateRun, WholeRunReplacesEveryFileRecordsTheVersionAndOpensTheReadme) {
    start_on_ready_page();
    ASSERT_TRUE(program->click_caption("Next >"));
    ASSERT_EQ(page(), PAGE_UPDATING);
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
    EXPECT_EQ(program->updater().file_counter, 47);
    EXPECT_TRUE(program->backend().opened_documents.empty());
    ASSERT_TRUE(program->click_caption("Finish"));
    EXPECT_FALSE(program->frame());
    ASSERT_EQ(program->backend().opened_documents.size(), 1u);
    // Compared as paths: Windows takes '/' and '\\' alike.
    EXPECT_EQ(fs::path(program->backend().opened_documents[0]), game / "readme.txt");
    EXPECT_EQ(program->finish(), 0);
}

// The paths the log shows are written as the system writes them: on
// Windows "C:\\Games\\Stadiora\\data\\ger.lng", not "...Stadiora/data/ger.lng".
TEST_F(UpdateRun, TheLogShowsTargetsWithTheSystemsSeparator) {
    const fs::path log = root / "run.log";
    log_open(log.string().c_str(), false);
    start_on_ready_page();
    ASSERT_TRUE(program->click_caption("Next >"));
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    log_close();
    std::ifstream in(log);
    std::vector<std::string> replaced;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" replaced ");
        if (at != std::string::npos) replaced.push_back(line.substr(at + 10));
    }
    ASSERT_EQ(replaced.size(), static_cast<size_t>(INSTALL_FILE_COUNT));
    for (int i = 0; i < table->count; ++i) {
        std::string rel = relative(table->entries[i]);
        for (char& c : rel)
            if (c == '/') c = platform::PATH_SEPARATOR;
        const std::string target = game.string() + platform::PATH_SEPARATOR + rel + " ";
        EXPECT_EQ(replaced[static_cast<size_t>(i)].rfind(target, 0), 0u)
            << replaced[static_cast<size_t>(i)];
    }
}

// A screen reader presses "Next >" (an activate event, as the Windows backend
// queues one) and reads the bar as the run goes: the same run as a click,
// the bar's value growing frame by frame.
TEST_F(UpdateRun, AScreenReadersPressRunsTheWholeUpdateAndTheBarsValueGrows) {
    start_on_ready_page();
    const platform::PageDescription& described = program->backend().described;
    platform::Event press;
    press.type = platform::EventType::activate;
    for (int i = 0; i < described.count; ++i)
        if (std::string(described.parts[i].name) == "Next >")
            press.key = described.parts[i].control;
    ASSERT_EQ(press.key, 4);
    program->backend().push(press);
    std::vector<int> values;  // the bar's value in each frame of the run
    for (int frame = 0; frame < 200 && page() != PAGE_COMPLETED; ++frame) {
        ASSERT_TRUE(program->frame());
        for (int i = 0; i < described.count; ++i)
            if (described.parts[i].kind == platform::PagePartKind::progress_bar)
                values.push_back(std::atoi(described.parts[i].value));
    }
    ASSERT_EQ(page(), PAGE_COMPLETED);
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
    ASSERT_FALSE(values.empty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 100);
    // Every file's step was told: 0 of 46 and each count after it.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    EXPECT_EQ(values.size(), 47u);
}

TEST_F(UpdateRun, MissingPackageCreatesTheEditorFolderAndTouchesNothingElse) {
    fs::remove(work / "update.dat");
    fs::remove_all(game / "editor");
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_SOURCE_ERROR));
    EXPECT_TRUE(fs::is_directory(game / "editor"));
    EXPECT_EQ(program->updater().file_counter, 0);
    EXPECT_EQ(registry_version(), "Version 3.69");
}

// After a failure the player may type another folder: the run resumes there
// and makes "editor" in it, as its first step does.
TEST_F(UpdateRun, ARunResumedInAnotherFolderMakesItsEditorFolder) {
    const fs::path target = game / "editor" / "faq.txt";
    fs::remove(target);
    fs::create_directories(target / "in-the-way");
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
    const fs::path other = root / "other";
    fs::create_directories(other / "data");
    fs::copy(game / "st0102.exe", other / "st0102.exe");
    std::snprintf(program->updater().install_folder, UPDATER_TEXT_SIZE, "%s",
                  other.string().c_str());
    go_back_and_resume();
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    for (int i = 0; i < table->count; ++i) {
        if (is_readme_entry(table->entries[i])) continue;
        EXPECT_EQ(read_file(other / relative(table->entries[i])),
                  new_images[static_cast<size_t>(i)])
            << relative(table->entries[i]);
    }
    fs::remove_all(target);
    write_file(target, old_images[42]);
    EXPECT_EQ(replaced_targets(), 0);
}

TEST_F(UpdateRun, ShortOrNegativePackageIsFoundBeforeAnyFileIsTouched) {
    const std::string whole = read_file(work / "update.dat");
    std::string negative = whole;
    negative[4 * 30 + 3] = '\x80';  // slot 30 holds a negative size
    for (const std::string& package : {whole.substr(0, whole.size() - 1), negative}) {
        write_file(work / "update.dat", package);
        start_on_ready_page();
        program->click_caption("Next >");
        ASSERT_TRUE(run_to(PAGE_SOURCE_ERROR));
        EXPECT_EQ(replaced_targets(), 0);
    }
}

TEST_F(UpdateRun, ReadOnlyTargetIsReplaced) {
    const fs::path target = game / "data" / "club.dat";
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
}

TEST_F(UpdateRun, EscapeInTheMiddleLeavesEveryFileOldOrNew) {
    ASSERT_TRUE(update_until_counter(20));
    program->backend().push_key(27);
    EXPECT_FALSE(program->frame());
    const int replaced = replaced_targets();
    EXPECT_GE(replaced, 19);
    EXPECT_LE(replaced, 20);
    EXPECT_EQ(registry_version(), "Version 3.69");
    EXPECT_TRUE(program->backend().opened_documents.empty());
}

// Back, the folder page, and "Next >" twice: the run resumes.
void UpdateRun::go_back_and_resume() {
    ASSERT_TRUE(program->click_caption("< Back"));
    ASSERT_EQ(page(), PAGE_ENTER_FOLDER);
    ASSERT_TRUE(program->click_caption("Next >"));
    ASSERT_EQ(page(), PAGE_READY);
    ASSERT_TRUE(program->click_caption("Next >"));
    ASSERT_EQ(page(), PAGE_UPDATING);
}

#ifndef _WIN32
// Folder permissions and file systems of a given size: POSIX only.
TEST_F(UpdateRun, ReadOnlyTargetFolderIsFoundBeforeAnyFileIsTouchedAndTheRunResumes) {
    const fs::path data = game / "data";
    if (testing_support::running_as_root()) {
        if (!mount_small(data, "4m")) GTEST_SKIP() << "cannot mount a file system here";
        ASSERT_EQ(testing_support::run_command({"mount", "-o", "remount,ro", data.string()}), 0);
    } else {
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    }
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
    EXPECT_EQ(program->updater().file_counter, 0);
    EXPECT_EQ(replaced_targets(), 0);

    // Still read-only: the checks run again and touch nothing again.
    go_back_and_resume();
    program->frame();
    ASSERT_EQ(page(), PAGE_WRITE_ERROR);
    EXPECT_EQ(replaced_targets(), 0);

    if (testing_support::running_as_root())
        ASSERT_EQ(testing_support::run_command({"mount", "-o", "remount,rw", data.string()}), 0);
    else fs::permissions(data, fs::perms::owner_all);
    go_back_and_resume();
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
}

TEST_F(UpdateRun, FileSystemTooSmallForTheRunIsFoundBeforeAnyFileIsTouched) {
    // The editor folder's file system cannot take its largest new image.
    new_images[38] = content(38, 600 * 1024, 'n');
    write_file(work / "update.dat", package_of(*table, new_images));
    if (!mount_small(game / "editor", "256k"))
        GTEST_SKIP() << "needs root to mount a small file system";
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
    EXPECT_EQ(program->updater().file_counter, 0);
    EXPECT_EQ(replaced_targets(), 0);
}

class DiskFilled : public UpdateRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(DiskFilled, DuringTheRunStopsAtThatFileWithEveryFileWholeAndResumes) {
    const std::string kind = GetParam();
    if (!mount_small(game / "editor", kind == "ntfs" ? "4m" : "1m", kind))
        GTEST_SKIP() << "needs root, and ntfs-3g for ntfs, to mount a small file system";
    ASSERT_TRUE(update_until_counter(2));
    // Another program fills the disk after the checks.
    const fs::path filler = game / "editor" / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
    EXPECT_EQ(program->updater().file_counter, 38);  // entry 37 is the first in "editor"
    EXPECT_EQ(replaced_targets(), 37);
    for (const auto& entry : fs::directory_iterator(game / "editor"))
        EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
            << entry.path();

    fs::remove(filler);
    go_back_and_resume();
    program->frame();  // the checks and the entry that failed
    EXPECT_EQ(program->updater().file_counter, 39);
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
}

// Where copies wait under names, a run killed in the middle leaves them in
// every folder; the next run removes them before it weighs the free space.
TEST_F(UpdateRun, CopiesLeftByAKilledRunDoNotFillTheVolumeForTheNextRun) {
    if (!mount_small(game, "8m", "ntfs"))
        GTEST_SKIP() << "needs root and ntfs-3g to mount an NTFS image";
    const uintmax_t room = fs::space(game).available;
    ASSERT_GT(room, 2u << 20);
    const std::string left((room - (64u << 10)) / 2, 'l');  // by a process that is gone
    write_file(game / "data" / ".city.dat.updating-999999999", left);
    write_file(game / "editor" / ".faq.txt.updating-999999999", left);
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_FALSE(fs::exists(game / "data" / ".city.dat.updating-999999999"));
    EXPECT_FALSE(fs::exists(game / "editor" / ".faq.txt.updating-999999999"));
}

// A group of copies is flushed while the next group is copied, and moved
// over its targets once flushed, after a copy of that group. A target that
// cannot take its copy then (a folder stands there now) stops the run at
// it: the entries of its group before it are replaced, the rest of its
// group and the next group's copies made meanwhile are dropped and no
// temporary is left; the log says so in order, and the resumed run
// completes.
TEST_F(UpdateRun, ACommitThatFailsWhileTheNextGroupIsCopiedDropsThatGroup) {
    // Entry 1 ends the first group (a group holds up to 64 MiB); entries 2
    // to 45 are the next.
    new_images[1] = std::string(65u << 20, 'n');
    write_file(work / "update.dat", package_of(*table, new_images));
    const fs::path log = root / "run.log";
    log_open(log.string().c_str(), false);
    start_on_ready_page();
    program->click_caption("Next >");
    // Entries 0 and 1 copied: their group is on its way to the disk.
    ASSERT_TRUE(program->run_until([&] { return program->updater().file_counter == 3; }));
    const fs::path first = game / relative(table->entries[0]);
    fs::remove(first);
    fs::create_directories(first / "in the way");
    ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
    log_close();
    EXPECT_EQ(program->updater().file_counter, 1);
    for (int i = 1; i < table->count; ++i)
        EXPECT_EQ(read_file(game / relative(table->entries[i])), old_images[static_cast<size_t>(i)])
            << relative(table->entries[i]);
    for (const char* folder : {"", "data", "editor"})
        for (const auto& entry : fs::directory_iterator(game / folder))
            EXPECT_NE(entry.path().filename().string().find(".updating-"), 0u) << entry.path();
    std::vector<std::string> events;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 25) events.push_back(line.substr(25));
    const auto failed = std::find_if(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("failed ", 0) == 0;
    });
    ASSERT_NE(failed, events.end());
    EXPECT_EQ(*failed, "failed replace: " + first.string() + ": error 21: Is a directory");
    ASSERT_LT(failed + 1, events.end());
    int dropped = 0;
    char rest[64] = {};
    EXPECT_EQ(std::sscanf(failed[1].c_str(), "dropped %d copies not yet moved over their %63s",
                          &dropped, rest),
              2)
        << failed[1];
    EXPECT_GE(dropped, 1);
    EXPECT_LE(dropped, 44);
    EXPECT_STREQ(rest, "targets");
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("replaced ", 0) == 0; }),
              0);

    fs::remove_all(first);
    go_back_and_resume();
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DiskFilled, ::testing::Values("tmpfs", "ntfs"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) {
                             return std::string(case_info.param);
                         });

#endif

#ifdef _WIN32
// The Windows counterparts of the faults above. A folder that is a file is
// found by the checks before the first file is touched; a target another
// program holds open, sharing nothing, can only be found when its copy is
// moved over it, is waited for, and stops the run at that file when the
// hold outlasts the wait (its holder named on standard error). Either way
// every file is old or new, no temporary is left, and the way back retries.
class WindowsWriteFault : public UpdateRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowsWriteFault, StopsTheRunWhichResumesWithThatFile) {
    const fs::path data = game / "data";
    std::optional<testing_support::HeldOpenFile> holder;
    const bool hold = std::string(GetParam()) == "held_open";
    if (hold) {
        holder.emplace(data / "dan.lng");
        ASSERT_TRUE(holder->held());
    } else {
        fs::rename(data, root / "data.away");
        write_file(data, "");
    }
    start_on_ready_page();
    testing::internal::CaptureStderr();
    const uint64_t started = platform::monotonic_ms();
    program->click_caption("Next >");
    const bool stopped = run_to_through_waits(PAGE_WRITE_ERROR);
    const uint64_t waited = platform::monotonic_ms() - started;
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(stopped);
    // Entry 2 is the first in "data".
    EXPECT_EQ(program->updater().file_counter, hold ? 3 : 0);
    if (hold) {
        EXPECT_GE(waited, BUSY_TARGET_WAIT_MS);
        // Wine's Restart Manager names no holder: then "another program".
        const std::string named = "updater: " + (data / "dan.lng").string() + " is in use by ";
        EXPECT_EQ(said.rfind(named, 0), 0u) << said;
        if (testing_support::running_under_wine()) EXPECT_EQ(said, named + "another program\n");
        else EXPECT_NE(said.find(" (pid "), std::string::npos) << said;
    }
    // The write-error page says so too: the file as the player knows it,
    // its holder, and what to do.
    const CapturedFailure& captured = program->updater().captured_failure;
    EXPECT_EQ(captured.page, FailurePage::write_error);
    std::string page_text;
    for (const ExplanationLine& line : program->updater().explanation)
        page_text += line.text + "\n";
    if (hold) {
        EXPECT_EQ(captured.error_class, platform::ErrorClass::in_use);
        ExplanationContext where;
        where.windows = true;
        const std::vector<std::string> explained = explain_failure(captured, where);
        ASSERT_GE(explained.size(), 3u);
        if (testing_support::running_under_wine()) {
            EXPECT_EQ(explained[0],
                      "Another program is using this file: " + (data / "dan.lng").string());
            EXPECT_EQ(explained[2],
                      "Close the program that is using it, then run the updater again.");
        } else {
            EXPECT_EQ(explained[0].rfind("This file is in use by ", 0), 0u) << explained[0];
            EXPECT_EQ(explained[2].rfind("Close ", 0), 0u) << explained[2];
        }
        // The page shows those words.
        EXPECT_NE(page_text.find(explained[2] + "\n"), std::string::npos) << page_text;
    }

    if (hold) {
        holder.reset();
    } else {
        fs::remove(data);
        fs::rename(root / "data.away", data);
    }
    EXPECT_EQ(replaced_targets(), hold ? 2 : 0);
    // Nothing of the failed attempt is left beside the target.
    const auto in_data =
        std::count_if(table->entries, table->entries + table->count,
                      [](const InstallFile& e) { return std::string(e.subfolder) == "/data/"; });
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), in_data);
    go_back_and_resume();
    program->frame();  // one step: the checks and the entry that failed
    EXPECT_EQ(program->updater().file_counter, hold ? 4 : 1);
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
}

// A hold shorter than the wait (an indexer or a virus scan opening the
// file for a moment): the run waits at that file, the page still drawn,
// and completes once it is free.
TEST_F(UpdateRun, ATargetHeldBrieflyIsWaitedForAndTheRunCompletes) {
    std::optional<testing_support::HeldOpenFile> holder;
    holder.emplace(game / "data" / "dan.lng");
    ASSERT_TRUE(holder->held());
    start_on_ready_page();
    program->click_caption("Next >");
    // Every copy waits for the last step, which moves them in order.
    ASSERT_TRUE(program->run_until([&] { return program->updater().file_counter == 47; }));
    for (int frame = 0; frame < 3; ++frame) {
        program->frame();
        ASSERT_EQ(page(), PAGE_UPDATING);
        EXPECT_EQ(program->updater().file_counter, 47);
    }
    // The two entries before it are in place (the held one cannot be read).
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(read_file(game / relative(table->entries[i])),
                  new_images[static_cast<size_t>(i)]);
    holder.reset();
    ASSERT_TRUE(run_to_through_waits(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(game / "data"), fs::directory_iterator()),
        std::count_if(table->entries, table->entries + table->count,
                      [](const InstallFile& e) { return std::string(e.subfolder) == "/data/"; }));
}

// While the run waits out a held target the loop sleeps until the next try
// (or an event) instead of running empty frames back to back: the whole
// wait takes about one frame per try.
TEST_F(UpdateRun, WaitingOnAHeldTargetSleepsBetweenTries) {
    std::optional<testing_support::HeldOpenFile> holder;
    holder.emplace(game / "data" / "dan.lng");
    ASSERT_TRUE(holder->held());
    ASSERT_TRUE(update_until_counter(47));
    program->backend().sleep_when_idle = true;  // the waits really sleep
    testing::internal::CaptureStderr();
    int frames = 0;
    const uint64_t end = platform::monotonic_ms() + 60000;
    while (page() == PAGE_UPDATING && platform::monotonic_ms() < end && program->frame()) ++frames;
    testing::internal::GetCapturedStderr();
    program->backend().sleep_when_idle = false;
    ASSERT_EQ(page(), PAGE_WRITE_ERROR);
    const int tries = static_cast<int>(BUSY_TARGET_WAIT_MS / BUSY_RETRY_MS);
    EXPECT_LE(frames, 2 * tries + 10);
    EXPECT_GE(frames, tries / 2);
    holder.reset();
    EXPECT_EQ(replaced_targets(), 2);
}

// Two groups: the first is flushed on a thread of its own while the second
// is copied. A target of the first held open when its copies are moved is
// waited for, with nothing of it counted, and once it is free the run
// completes: every file new, nothing left beside them.
TEST_F(UpdateRun, AGroupFlushedWhileTheNextIsCopiedWaitsForItsHeldTarget) {
    // Entry 1 ends the first group (a group holds up to 64 MiB).
    new_images[1] = std::string(65u << 20, 'n');
    write_file(work / "update.dat", package_of(*table, new_images));
    const fs::path held = game / relative(table->entries[1]);
    std::optional<testing_support::HeldOpenFile> holder;
    holder.emplace(held);
    ASSERT_TRUE(holder->held());
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(program->run_until([&] { return program->updater().file_counter == 3; }));
    for (int frame = 0; frame < 20; ++frame) program->frame();
    EXPECT_EQ(page(), PAGE_UPDATING);
    holder.reset();
    EXPECT_EQ(read_file(held), old_images[1]);
    ASSERT_TRUE(run_to_through_waits(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
    for (const char* folder : {"", "data", "editor"})
        for (const auto& entry : fs::directory_iterator(game / folder))
            EXPECT_NE(entry.path().filename().string().find(".updating-"), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Targets, WindowsWriteFault,
                         ::testing::Values("held_open", "folder_is_a_file"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) {
                             return std::string(case_info.param);
                         });
#endif

// A target the run could only find at its group's commit, after the bar
// has run on: found at step 0 with nothing touched, and the run resumes once
// it is a file again.
TEST_F(UpdateRun, TargetThatIsNoPlainFileIsFoundBeforeAnyFileIsTouched) {
    const fs::path target = game / "editor" / "faq.txt";  // entry 42, late in the only group
    std::vector<std::string> kinds = {"folder"};
#ifndef _WIN32
    kinds.push_back("fifo");
#endif
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        fs::remove(target);
        if (kind == "folder") fs::create_directories(target / "in-the-way");
        else ASSERT_EQ(testing_support::run_command({"mkfifo", target.string()}), 0);
        start_on_ready_page();
        program->click_caption("Next >");
        ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
        EXPECT_EQ(program->updater().file_counter, 0);
        fs::remove_all(target);
        write_file(target, old_images[42]);
        EXPECT_EQ(replaced_targets(), 0);
    }
    go_back_and_resume();
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
}

TEST_F(UpdateRun, VersionThatCannotBeStoredIsAWriteErrorAndIsRetried) {
    ASSERT_TRUE(update_until_counter(47));
    registry->refuse_writes();
    program->frame();
    ASSERT_EQ(page(), PAGE_WRITE_ERROR);
    EXPECT_EQ(program->updater().file_counter, 47);
    registry->allow_writes();
    program->click_caption("< Back");
    program->click_caption("Next >");
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
}

// Every Location that is read can be updated: the longest (199 bytes) is
// read, shown as ready, and its run completes, though the paths made from it
// ("/editor/st0102ed.exe.manifest") are longer than what is read.
TEST_F(UpdateRun, TheLongestLocationThatIsReadIsUpdated) {
    fs::path deep = root;
    while (deep.string().size() + 17 < INSTALL_TEXT_SIZE - 1) deep /= "long-folder-name";
    const size_t left = INSTALL_TEXT_SIZE - 1 - deep.string().size() - 1;
    fs::create_directories(deep);
    fs::rename(game, deep / std::string(left, 'g'));
    game = deep / std::string(left, 'g');
    ASSERT_EQ(game.string().size(), static_cast<size_t>(INSTALL_TEXT_SIZE - 1));
    ASSERT_TRUE(registry_write(PRODUCT_KEY_NAME, "Location", game.string().c_str()));
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(replaced_targets(), INSTALL_FILE_COUNT);
    EXPECT_EQ(registry_version(), NEW_VERSION_TEXT);
}

TEST_F(UpdateRun, ProgressBarGrowsFromTheLeftEdge) {
    start_on_ready_page();
    UPDATER& updater = program->updater();
    updater.progress_frame.x = 50;
    updater.progress_frame.y = 100;
    updater.progress_frame.width = 480;
    auto pixel = [](int x, int y) { return *frame::context().surface.pixel_at(x, y); };
    updater.draw_progress_bar(0);  // corners share their x
    EXPECT_EQ(pixel(60, 110), 31);
    EXPECT_NE(pixel(61, 110), 31);
    updater.draw_progress_bar(23);
    EXPECT_EQ(pixel(60 + 230, 130), 31);
    EXPECT_NE(pixel(60 + 231, 130), 31);
    EXPECT_NE(pixel(60, 131), 31);
}

TEST_F(UpdateRun, YesOnTheQuickStartPageDeletesEveryQstFileWhateverItsCase) {
    const fs::path qstart = game / "qstart";
    fs::create_directories(qstart);
    for (const char* name : {"a.qst", "B.QST", "c.Qst", "keep.txt", "qst", "d.qst.bak"})
        write_file(qstart / name, name);
    fs::permissions(qstart / "c.Qst", fs::perms::owner_read);
    start_on_ready_page();
    program->updater().page = PAGE_QUICKSTART;
    program->updater().redraw_screen();
    ASSERT_TRUE(program->click_caption("Yes"));
    EXPECT_EQ(page(), PAGE_COMPLETED);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(qstart))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"d.qst.bak", "keep.txt", "qst"}));
}

// The package checked against update.dat.sha256 beside it before the first
// file is touched: by the wizard (each case) and by -silent (exit 3 for a
// refusal), with what the log says about it.
struct ChecksumCase {
    const char* name;
    bool updated;
    // What the log says: the failure line (empty for none), then the package line's end.
    const char* failure;
    const char* package_line_end;
};

class PackageChecksum : public UpdateRun, public ::testing::WithParamInterface<ChecksumCase> {
protected:
    void SetUp() override {
        UpdateRun::SetUp();
        const std::string package = read_file(work / "update.dat");
        const std::string line = package_files::sha256_hex(package) + "  update.dat\n";
        const std::string name = GetParam().name;
        if (name == "verified") write_file(work / "update.dat.sha256", line);
        if (name == "verified_crlf_upper_binary") {
            std::string upper = line.substr(0, 64);
            for (char& c : upper)
                if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
            write_file(work / "update.dat.sha256", upper + " *update.dat\r\n");
        }
        if (name == "one_byte_changed_in_an_image") {
            std::string changed = package;
            changed[PACKAGE_HEADER_SIZE + 5000] ^= 0x01;  // inside an image
            write_file(work / "update.dat", changed);
            write_file(work / "update.dat.sha256", line);
        }
        if (name == "truncated") write_file(work / "update.dat.sha256", line.substr(0, 40));
        if (name == "names_another_file")
            write_file(work / "update.dat.sha256",
                       package_files::sha256_hex(package) + "  update.zip\n");
        if (name == "is_a_folder") fs::create_directories(work / "update.dat.sha256");
        log_file = root / "run.log";
    }
    void TearDown() override {
        log_close();
        UpdateRun::TearDown();
    }

    // The log's events, without their time stamps.
    std::vector<std::string> logged() {
        log_close();
        std::vector<std::string> events;
        std::ifstream in(log_file, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            events.push_back(line.size() > 25 ? line.substr(25) : line);
        return events;
    }
    // The log holds the failure (when one is expected) and then the package line.
    void expect_logged() {
        const std::vector<std::string> events = logged();
        const ChecksumCase& c = GetParam();
        const auto package_line = std::find_if(
            events.begin(), events.end(),
            [](const std::string& event) { return event.rfind("package update.dat ", 0) == 0; });
        ASSERT_NE(package_line, events.end());
        EXPECT_EQ(package_line->substr(package_line->find(": complete") + 10), c.package_line_end);
        const auto failed = std::find_if(events.begin(), events.end(), [](const std::string& e) {
            return e.rfind("failed ", 0) == 0;
        });
        if (c.failure[0] == '\0') {
            EXPECT_EQ(failed, events.end()) << *failed;
            return;
        }
        ASSERT_NE(failed, events.end());
        EXPECT_EQ(failed->rfind(c.failure, 0), 0u) << *failed;
        EXPECT_EQ(failed + 1, package_line);
    }
    fs::path log_file;
};

TEST_P(PackageChecksum, TheWizardRunsOnlyAPackageThatMatches) {
    log_open(log_file.string().c_str(), false);
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(GetParam().updated ? PAGE_COMPLETED : PAGE_SOURCE_ERROR));
    EXPECT_EQ(replaced_targets(), GetParam().updated ? INSTALL_FILE_COUNT : 0);
    EXPECT_EQ(program->updater().file_counter, GetParam().updated ? 47 : 0);
    EXPECT_EQ(registry_version(), GetParam().updated ? NEW_VERSION_TEXT : "Version 3.69");
    expect_logged();
}

TEST_P(PackageChecksum, TheRunWithoutAWindowRunsOnlyAPackageThatMatches) {
    const std::string log_text = log_file.string();
    const char* const argv[] = {"updater", "-silent", "-log", log_text.c_str()};
    SilentRequest request;
    request.log_file = log_text.c_str();
    request.argc = 4;
    request.argv = argv;
    cwd = std::make_unique<WorkingFolder>(work);
    EXPECT_EQ(run_silent(request), GetParam().updated ? SILENT_UPDATED : SILENT_SOURCE_PROBLEM);
    EXPECT_EQ(replaced_targets(), GetParam().updated ? INSTALL_FILE_COUNT : 0);
    EXPECT_EQ(registry_version(), GetParam().updated ? NEW_VERSION_TEXT : "Version 3.69");
    expect_logged();
}

const char* const VERIFIED = ", verified against update.dat.sha256";
const char* const REFUSED =
    ", failed the check against update.dat.sha256: download the update again";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Packages, PackageChecksum, ::testing::Values(
    ChecksumCase{"verified", true, "", VERIFIED},
    ChecksumCase{"verified_crlf_upper_binary", true, "", VERIFIED},
    ChecksumCase{"none", true, "", ", not verified (no update.dat.sha256)"},
    ChecksumCase{"one_byte_changed_in_an_image", false,
                 "failed verify the package: update.dat: the package does not match its checksum "
                 "file update.dat.sha256 (its SHA-256 is ", REFUSED},
    ChecksumCase{"truncated", false,
                 "failed read the checksum file: update.dat.sha256: the checksum file is not a "
                 "SHA-256 checksum line", REFUSED},
    ChecksumCase{"names_another_file", false,
                 "failed read the checksum file: update.dat.sha256: the checksum file names another "
                 "file than update.dat", REFUSED},
    ChecksumCase{"is_a_folder", false, "failed read the checksum file: update.dat.sha256: ", REFUSED}),
    [](const ::testing::TestParamInfo<ChecksumCase>& case_info) {
        return std::string(case_info.param.name);
    });
// clang-format on

// A table with a readme entry and a "pics.cfg" entry, which the shipped
// table does not have.
const InstallFile SPECIAL_ENTRIES[] = {
    {"st0102.exe", "/"}, {"README.TXT", "/"}, {"pics.cfg", "/data/"}, {"club.dat", "/data/"}};
const InstallTable SPECIAL_TABLE{SPECIAL_ENTRIES, 4};

class SpecialEntries : public UpdateRun {
protected:
    void SetUp() override {
        prepare(SPECIAL_TABLE);
        write_file(work / "readme_eng.txt", "the new readme");
        fs::remove(game / "README.TXT");
        write_file(game / "README.TXT", "the old readme");
    }
};

TEST_F(SpecialEntries, ReadmeIsMovedFromTheLanguagesReadmeFile) {
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(read_file(game / "README.TXT"), "the new readme");
    EXPECT_FALSE(fs::exists(work / "readme_eng.txt"));
    EXPECT_EQ(read_file(game / "data" / "club.dat"), new_images[3]);
}

TEST_F(SpecialEntries, ReadmeThatCannotReplaceItsTargetIsAWriteErrorBeforeAnyFileIsTouched) {
    fs::remove(game / "README.TXT");
    fs::create_directories(game / "README.TXT" / "in-the-way");
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_WRITE_ERROR));
    EXPECT_EQ(program->updater().file_counter, 0);
    EXPECT_EQ(read_file(game / "st0102.exe"), old_images[0]);
    EXPECT_TRUE(fs::exists(work / "readme_eng.txt"));
}

TEST_F(SpecialEntries, WriteProblemOnPicsCfgIsPassedOver) {
    fs::remove(game / "data" / "pics.cfg");
    fs::create_directories(game / "data" / "pics.cfg" / "in-the-way");
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_COMPLETED));
    EXPECT_EQ(read_file(game / "data" / "club.dat"), new_images[3]);
}

// Each step reports the bytes of the images done, of all the package's;
// the readme, moved from the working folder, brings none.
TEST_F(SpecialEntries, StepsReportTheBytesOfTheImagesDone) {
    WorkingFolder in_work(work);
    InstallRun run(SPECIAL_TABLE);
    const int64_t total =
        static_cast<int64_t>(new_images[0].size() + new_images[2].size() + new_images[3].size());
    StepReport report;
    for (int steps = 0; steps < 100; ++steps) {
        report = run.step(game.string().c_str(), "readme_eng.txt");
        if (report.outcome != StepOutcome::progressed) break;
        int64_t done = 0;
        for (int i = 0; i < report.done; ++i)
            if (i != 1) done += static_cast<int64_t>(new_images[static_cast<size_t>(i)].size());
        EXPECT_EQ(report.bytes_done, done) << "after " << report.done << " entries";
        EXPECT_EQ(report.bytes_total, total);
    }
    EXPECT_EQ(report.outcome, StepOutcome::completed);
}

// Another program writes the package in place (a download tool still at
// it, rsync --inplace) after the run checked it: every image overwritten,
// the size kept. With the table above the groups are entry 0, the readme
// and entries 2-3. A group whose copies may hold bytes read after the write
// never reaches its targets; the groups moved before it were the checked
// bytes and stay new. On Windows the write itself is refused while the run
// holds the package, and the run completes with the checked bytes.
constexpr bool WINDOWS = platform::PATH_SEPARATOR == '\\';

struct PackageWrite {
    const char* name;
    bool checksum_file;
    int written_at;     // the write lands when the run's position() reads this
    int replaced_then;  // entries of the table new once the run stopped (readme included)
};

class PackageWrittenDuringTheRun : public SpecialEntries,
                                   public ::testing::WithParamInterface<PackageWrite> {
protected:
    // Overwrites every image of the package where it is; false when the
    // system refuses to open it for writing.
    bool overwrite_images() {
        std::FILE* writer = std::fopen((work / "update.dat").string().c_str(), "r+b");
        if (writer == nullptr) return false;
        const std::string scribble(
            new_images[0].size() + new_images[2].size() + new_images[3].size(), 'x');
        const bool written =
            std::fseek(writer, 4 * SPECIAL_TABLE.count, SEEK_SET) == 0 &&
            std::fwrite(scribble.data(), 1, scribble.size(), writer) == scribble.size();
        return std::fclose(writer) == 0 && written;
    }
    std::vector<std::string> logged(const fs::path& log) {
        std::vector<std::string> events;
        std::ifstream in(log, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            events.push_back(line.size() > 25 ? line.substr(25) : line);
        return events;
    }
};

TEST_P(PackageWrittenDuringTheRun, NeverMovesAGroupReadAfterTheWrite) {
    const PackageWrite& c = GetParam();
    if (c.checksum_file)
        write_file(work / "update.dat.sha256",
                   package_files::sha256_hex(read_file(work / "update.dat")) + "  update.dat\n");
    const fs::path log = root / "run.log";
    log_open(log.string().c_str(), false);
    WorkingFolder in_work(work);
    InstallRun run(SPECIAL_TABLE);
    StepReport report;
    bool written = false;
    for (int steps = 0; steps < 100 && report.outcome == StepOutcome::progressed; ++steps) {
        if (run.position() == c.written_at && !written) {
            written = true;
            const bool accepted = overwrite_images();
            EXPECT_EQ(accepted, !WINDOWS) << "the run holds the package";
        }
        report = run.step(game.string().c_str(), "readme_eng.txt");
    }
    ASSERT_TRUE(written);
    log_close();
    const std::vector<std::string> events = logged(log);
    EXPECT_EQ(report.outcome, WINDOWS ? StepOutcome::completed : StepOutcome::source_problem);
    if (WINDOWS) {
        EXPECT_EQ(replaced_targets(), 3);
        return;
    }
    EXPECT_EQ(report.package_fault, PackageFault::changed);
    // Every target old or the checked bytes, never the written ones.
    const int replaced = replaced_targets() + (read_file(game / "README.TXT") == "the new readme");
    EXPECT_EQ(replaced, c.replaced_then);
    EXPECT_EQ(run.replaced(), c.replaced_then);
    EXPECT_EQ(registry_version(), "Version 3.69");
    // The run is over for good: a step asked for again stops the same way.
    EXPECT_EQ(run.step(game.string().c_str(), "readme_eng.txt").outcome,
              StepOutcome::source_problem);
    EXPECT_EQ(replaced_targets() + (read_file(game / "README.TXT") == "the new readme"),
              c.replaced_then);
    // The log says why, and names nothing replaced after it.
    const auto failed = std::find_if(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("failed ", 0) == 0;
    });
    ASSERT_NE(failed, events.end());
    EXPECT_EQ(*failed,
              "failed read the package: update.dat: it changed while it was being installed: "
              "download the update again and close the program that is writing it");
    ASSERT_LT(failed + 1, events.end());
    EXPECT_EQ(failed[1].rfind("dropped ", 0), 0u) << failed[1];
    EXPECT_EQ(std::count_if(failed, events.end(),
                            [](const std::string& e) {
                                return e.rfind("replaced ", 0) == 0 ||
                                       e.find("verified") != std::string::npos;
                            }),
              0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moments, PackageWrittenDuringTheRun, ::testing::Values(
    PackageWrite{"right_after_the_check_verified", true, 1, 0},
    PackageWrite{"right_after_the_check_not_verified", false, 1, 0},
    PackageWrite{"while_the_first_group_is_flushed", true, 2, 0},
    PackageWrite{"after_two_groups_are_in_place", true, 3, 2},
    PackageWrite{"while_the_last_group_is_flushed_not_verified", false, 5, 2}),
    [](const ::testing::TestParamInfo<PackageWrite>& case_info) {
        return std::string(case_info.param.name);
    });
// clang-format on

// A package another program holds open for writing when the run starts (a
// download not yet finished): on Windows it is refused before anything is
// touched, saying so; on Linux nothing has changed it, so the run goes on
// (a write would be seen as above).
TEST_F(SpecialEntries, APackageHeldOpenForWritingIsRefusedOnWindows) {
    std::FILE* writer = std::fopen((work / "update.dat").string().c_str(), "r+b");
    ASSERT_NE(writer, nullptr);
    WorkingFolder in_work(work);
    StepReport report;
    {
        InstallRun run(SPECIAL_TABLE);
        for (int steps = 0; steps < 100 && report.outcome == StepOutcome::progressed; ++steps)
            report = run.step(game.string().c_str(), "readme_eng.txt");
    }
    std::fclose(writer);
    if (!WINDOWS) {
        EXPECT_EQ(report.outcome, StepOutcome::completed);
        return;
    }
    EXPECT_EQ(report.outcome, StepOutcome::source_problem);
    EXPECT_EQ(report.package_fault, PackageFault::being_written);
    EXPECT_EQ(platform::error_class(platform::last_failure().code), platform::ErrorClass::in_use);
    EXPECT_EQ(replaced_targets(), 0);
    EXPECT_EQ(read_file(game / "README.TXT"), "the old readme");
}

TEST_F(SpecialEntries, MissingReadmeSourceStopsAtTheSourceCheck) {
    fs::remove(work / "readme_eng.txt");
    start_on_ready_page();
    program->click_caption("Next >");
    ASSERT_TRUE(run_to(PAGE_SOURCE_ERROR));
    EXPECT_EQ(read_file(game / "README.TXT"), "the old readme");
}

}  // namespace
