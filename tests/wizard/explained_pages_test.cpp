// The error pages with the explanation of their failure, as the real main
// loop presents them on the headless backend: a missing executable, a short
// package and a file system without room for the run. Their golden images
// show paths, so each run uses the same fixed folders (one run at a time,
// whichever test program it is in); POSIX paths, so Linux only.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "install/file_table.h"
#include "install/registry.h"
#include "install/run_log.h"
#include "support/golden.h"
#include "support/program.h"
#include "support/system.h"
#include "wizard/messages.h"
#include "wizard/page_description.h"

namespace {

namespace fs = std::filesystem;

// Constructor and destructor both delete this whole tree. The lock file stands beside it, not in
// it, so the deletion cannot take away the file that other runs wait on.
const fs::path ROOT = "/tmp/updater-explained-pages";

// The lowest byte comes first: 684 is 0x2AC and gives AC 02 00 00.
std::string little_endian(uint32_t value) {
    std::string bytes;
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>((value >> (8 * b)) & 0xFF);
    return bytes;
}

// Builds a small installation below ROOT: the game's folder, a working folder with the fonts, a
// registry and a log. A test then spoils one thing, starts the program with start_and_run_to and
// compares the page it ends on, as joined text, as a screen reader's parts and as an image. The
// lock is taken before the body touches ROOT and, being a member, is let go only after the
// destructor's body has deleted it.
class ExplainedPage : public ::testing::Test {
protected:
    ExplainedPage() : lock("/tmp/updater-explained-pages.lock") {
        std::error_code ignored;
        fs::remove_all(ROOT, ignored);
        fs::create_directories(work);
        fs::create_directories(game / "data");
        fs::create_directories(game / "editor");
        testing_support::copy_fonts(work);
        // Has to come before the registry_write calls, which would otherwise reach the registry of
        // whoever runs the tests.
        registry.emplace(ROOT / "registry");
        EXPECT_TRUE(registry_write(PRODUCT_KEY_NAME, "Version", "Version 3.69"));
        EXPECT_TRUE(registry_write(PRODUCT_KEY_NAME, "Location", game.string().c_str()));
        std::ofstream(game / "st0102.exe") << "MZ";
        cwd.emplace(work);
        log_open((ROOT / "update.log").string().c_str(), false);
    }

    ~ExplainedPage() override {
        // The program ends first, while its log, working folder and registry are still in place.
        program.reset();
        log_close();
        cwd.reset();
        // A mounted file system has to go before the tree is deleted, since a mount point cannot
        // be removed.
        if (mounted) testing_support::run_command({"umount", (game / "editor").string()});
        registry.reset();
        std::error_code ignored;
        fs::remove_all(ROOT, ignored);
    }

    // A package whose every image is 100 bytes but one of big_size, of
    // which the first length bytes are written.
    void write_package(int big_entry, uint32_t big_size, size_t length = std::string::npos) {
        // The package is a header with one 4-byte size per file, then the images in the same
        // order. A big_entry of -1 matches no file, so all images get 100 bytes.
        std::string package;
        for (int i = 0; i < INSTALL_FILE_COUNT; ++i)
            package += little_endian(i == big_entry ? big_size : 100);
        for (int i = 0; i < INSTALL_FILE_COUNT; ++i)
            package +=
                std::string(i == big_entry ? big_size : 100, static_cast<char>('a' + i % 26));
        // Cutting happens after the header is built, so a short package still announces its full
        // size; the default length keeps everything.
        std::ofstream(work / "update.dat", std::ios::binary) << package.substr(0, length);
    }

    // With through_ready the run stops at the ready page and clicks on; without it the page is
    // expected straight from the start, as when the game is not found.
    void start_and_run_to(int16_t page, bool through_ready) {
        program.emplace();
        program->start();
        if (through_ready) {
            ASSERT_TRUE(program->run_until([&] { return updater().page == PAGE_READY; }));
            ASSERT_TRUE(program->click_caption("Next >"));
        }
        ASSERT_TRUE(program->run_until([&] { return updater().page == page; }));
        program->frame();  // presents the page
    }

    UPDATER& updater() { return program->updater(); }

    // The explanation as one text, lines joined by spaces.
    std::string said() {
        // Where the page breaks its lines hardly shows in this text; told() and the golden image
        // cover the layout.
        std::string text;
        for (const ExplanationLine& line : updater().explanation)
            text += (text.empty() ? "" : " ") + line.text;
        return text;
    }

    // What a screen reader is told of the explanation: each paragraph whole,
    // over the lines that show it, one part a line here.
    std::string told() {
        platform::PageDescription description;
        build_page_description(updater(), description);
        // Has to stand before the loop, which takes the first line's position to leave out the
        // page's own texts above the explanation.
        if (updater().explanation.empty()) return "";
        std::string out;
        for (int i = 0; i < description.count; ++i) {
            const platform::PagePart& part = description.parts[i];
            if (part.kind != platform::PagePartKind::text ||
                part.y < updater().explanation.front().y)
                continue;
            out += std::string(part.name) + " at " + std::to_string(part.x) + "," +
                   std::to_string(part.y) + " " + std::to_string(part.width) + "x" +
                   std::to_string(part.height) + "\n";
        }
        return out;
    }

    // Every line in the sunken field, above the button row, one 17 pixels
    // under the other with the empty lines between paragraphs.
    void expect_inside_the_field() {
        const WIDGET* field = updater().widgets[SLOT_FIELD].get();
        const WIDGET* button = updater().widgets[SLOT_ENTER_BUTTON].get();
        ASSERT_NE(field, nullptr);
        ASSERT_NE(button, nullptr);
        // An empty explanation would pass unchecked here, so the tests compare said() beforehand.
        for (const ExplanationLine& line : updater().explanation) {
            EXPECT_GT(line.y, field->y);
            EXPECT_LE(line.y + QMIO::font_height(1), field->y + field->height - 2) << line.text;
            EXPECT_LT(line.y + QMIO::font_height(1), button->y) << line.text;
            EXPECT_LT(QMIO::text_width(1, line.text.c_str()), field->width - 14) << line.text;
        }
    }

    testing_support::FileLock lock;
    const fs::path work = ROOT / "work";
    const fs::path game = ROOT / "game" / "Stadiora";
    // Optional, so that the constructor and destructor bodies set the order in which these three
    // begin and end, not the order of declaration.
    std::optional<testing_support::ScopedRegistry> registry;
    std::optional<testing_support::WorkingFolder> cwd;
    std::optional<testing_support::TestProgram> program;
    // Set only after mount has succeeded, so the destructor does not unmount what was never
    // mounted.
    bool mounted = false;
};

TEST_F(ExplainedPage, NotInstalledSaysTheExecutableIsNotInTheFolderTheRegistryNames) {
    // The registry still names the folder, so the lookup gets as far as the executable and fails
    // there.
    fs::remove(game / "st0102.exe");
    start_and_run_to(PAGE_NOT_INSTALLED, false);
    EXPECT_EQ(said(),
              "st0102.exe is not in the game's folder (Location in the registry): "
              "/tmp/updater-explained-pages/game/Stadiora The system says (error 2): No such "
              "file or directory. Reinstall the game, then run the updater again. If you need "
              "help, send this log: /tmp/updater-explained-pages/update.log");
    expect_inside_the_field();
    // Lines are 13 pixels high and 17 apart, and an empty line parts the paragraphs. The first
    // takes two lines, so it is 17 + 13 = 30 high, and the next starts at 159 + 3 * 17 = 210;
    // after that each single line moves on by 34, to 244 and 278.
    EXPECT_EQ(told(),
              "st0102.exe is not in the game's folder (Location in the registry): "
              "/tmp/updater-explained-pages/game/Stadiora at 124,159 300x30\n"
              "The system says (error 2): No such file or directory. at 124,210 242x13\n"
              "Reinstall the game, then run the updater again. at 124,244 218x13\n"
              "If you need help, send this log: /tmp/updater-explained-pages/update.log at "
              "124,278 340x13\n");
    EXPECT_TRUE(
        testing_support::matches_golden("page_not_installed_explained", program->backend()));
}

TEST_F(ExplainedPage, SourceErrorSaysThePackageIsShortAndToDownloadItAgain) {
    write_package(-1, 0, 684);  // the header and 500 bytes of its 4600
    start_and_run_to(PAGE_SOURCE_ERROR, true);
    // The 46 sizes make a header of 184 bytes: 184 + 500 = 684 are there, 184 + 4600 = 4784 are
    // announced.
    EXPECT_EQ(said(),
              "The update package is damaged or incomplete: "
              "/tmp/updater-explained-pages/work/update.dat The package is 684 bytes, its header "
              "announces 4784 (or a negative size). Download the update again and run the "
              "updater from the new download. If you need help, send this log: "
              "/tmp/updater-explained-pages/update.log");
    expect_inside_the_field();
    EXPECT_TRUE(testing_support::matches_golden("page_source_error_explained", program->backend()));
}

TEST_F(ExplainedPage, WriteErrorSaysHowMuchToFreeOnAFullDisk) {
    if (!testing_support::running_as_root())
        GTEST_SKIP() << "needs root to mount a small file system";
    // Only "editor" lies on the small file system, so the shortage has to be found for that folder
    // and not for the game's folder as a whole.
    ASSERT_EQ(testing_support::run_command(
                  {"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", (game / "editor").string()}),
              0);
    mounted = true;
    write_package(38, 3000000);  // st0102ed.exe, in "editor"
    start_and_run_to(PAGE_WRITE_ERROR, true);
    // The 8 other files of "editor" take a 4 KiB block each.
    EXPECT_EQ(said(),
              "There is not enough room for the update on the drive that holds "
              "/tmp/updater-explained-pages/game/Stadiora/editor The system says (error 28): No "
              "space left on device. Free at least 2 MB on that drive (the update needs 3.0 MB "
              "there, 1.0 MB are free), then run the updater again. If you need help, send this "
              "log: /tmp/updater-explained-pages/update.log");
    // 3000000 bytes fill 733 blocks of 4096, which is 3002368; the 8 small files add 32768. Less
    // the 1048576 free, 1986560 bytes are lacking, which the page rounds up to 2 MB.
    EXPECT_EQ(updater().captured_failure.room.needed, 3002368u + 8 * 4096u);
    EXPECT_EQ(updater().captured_failure.room.free, 1048576u);
    expect_inside_the_field();
    EXPECT_EQ(told(),
              "There is not enough room for the update on the drive that holds "
              "/tmp/updater-explained-pages/game/Stadiora/editor at 124,108 294x30\n"
              "The system says (error 28): No space left on device. at 124,159 246x13\n"
              "Free at least 2 MB on that drive (the update needs 3.0 MB there, 1.0 MB are "
              "free), then run the updater again. at 124,193 386x30\n"
              "If you need help, send this log: /tmp/updater-explained-pages/update.log at "
              "124,244 340x13\n");
    EXPECT_TRUE(testing_support::matches_golden("page_write_error_explained", program->backend()));
}

}  // namespace

#endif
