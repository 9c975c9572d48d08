// Runs the real program on the headless backend, one main-loop iteration at
// a time, in a temporary working folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/entry.h"
#include "platform/headless/headless.h"
#include "wizard/updater.h"

namespace testing_support {

// A fresh temporary folder, removed again at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return root; }
    std::filesystem::path operator/(const std::string& name) const { return root / name; }

private:
    std::filesystem::path root;
};

// Makes a folder the working folder for its lifetime.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous;
};

// Copies the seven .fnt files of the build into folder.
void copy_fonts(const std::filesystem::path& folder);

class TestProgram {
public:
    TestProgram();  // installs a fresh headless backend, resets the frame state
    ~TestProgram();
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    platform::headless::HeadlessBackend& backend() { return *headless; }
    UPDATER& updater();

    // Start-up sequence and first frame, with the options read from the
    // arguments after the program's name.
    void start(const std::vector<const char*>& arguments = {});
    // One main-loop iteration; false once the loop has ended.
    bool frame();
    // Runs up to max iterations until done() holds; true when it did.
    bool run_until(const std::function<bool()>& done, int max = 200);
    // Shut-down; the exit code.
    int finish();
    bool finished() const { return ended; }

    // Input as a user gives it: move, press, a frame, release, a frame.
    void click(int x, int y);
    // Clicks the centre of the first widget whose caption is text.
    bool click_caption(const char* text);
    const WIDGET* find_widget(const char* caption);

private:
    platform::headless::HeadlessBackend* headless;
    frame::ProgramRun run;
    bool started = false;
    bool ended = false;
    int exit_code = 0;
};

}  // namespace testing_support
