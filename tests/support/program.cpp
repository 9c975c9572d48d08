/*
 * Runs the updater inside a test, with temporary folders to work in. TestProgram resets the frame
 * state and selects a headless backend on construction; start() then supplies the options and the
 * UPDATER factory, frame() advances the loop, and finish() deletes the object. The widget and
 * click helpers work on that object, so they belong between start() and finish().
 */
#include "support/program.h"

#include <atomic>
#include <cstring>
#include <new>
#include <random>

#include "frame/frame_state.h"
#include "frame/options.h"

namespace fs = std::filesystem;

namespace testing_support {

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // The random part separates test programs running at the same time, the counter separates
    // folders within one process.
    root = fs::temp_directory_path() /
           ("updater-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
    fs::create_directories(root);
}

TempFolder::~TempFolder() {
    // The error_code overloads keep file system errors from being thrown out of a destructor,
    // which would end the process. A failed increment yields the end iterator, so the loop still
    // stops.
    std::error_code ignored;
    // Read-only files and folders must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

// The old folder is saved before the change. Objects must end in reverse order of creation, and
// before the TempFolder they entered is removed.
WorkingFolder::WorkingFolder(const fs::path& folder) : previous(fs::current_path()) {
    fs::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

void copy_fonts(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(UPDATER_DIST_DIR)) {
        if (entry.path().extension() == ".fnt")
            fs::copy_file(entry.path(), folder / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
}

TestProgram::TestProgram() {
    frame::reset_state();
    headless = &platform::headless::select_fresh();
}

TestProgram::~TestProgram() {
    // A test that leaves early, as after a failed ASSERT, still gets its shut-down, and while the
    // backend is installed.
    if (started && !ended) finish();
    platform::set_backend(nullptr);
}

UPDATER& TestProgram::updater() { return *static_cast<UPDATER*>(run.object()); }

void TestProgram::start(const std::vector<const char*>& arguments) {
    started = true;
    std::vector<const char*> argv{"updater"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    run.start(read_options(static_cast<int>(argv.size()), argv.data()),
              []() -> QMIO* { return new (std::nothrow) UPDATER(); });
    if (!run.looping()) {
        // The loop never began; keep the object for inspection until finish().
    }
}

bool TestProgram::frame() { return run.step(); }

bool TestProgram::run_until(const std::function<bool()>& done, int max) {
    // The condition is tested before each frame, so one that already holds runs none. It is tested
    // again when the loop ends, as the last frame may have fulfilled it.
    for (int i = 0; i < max; ++i) {
        if (done()) return true;
        if (!frame()) return done();
    }
    return done();
}

int TestProgram::finish() {
    // Repeated calls return the stored exit code without a second shut-down.
    if (!ended) {
        exit_code = run.finish([](QMIO* app) { delete static_cast<UPDATER*>(app); });
        ended = true;
    }
    return exit_code;
}

void TestProgram::click(int x, int y) {
    headless->push_mouse_move(x, y);
    headless->push_button(true);
    // A frame between press and release lets the program see the button down before it goes up.
    frame();
    headless->push_button(false);
    frame();
}

const WIDGET* TestProgram::find_widget(const char* caption) {
    for (const std::unique_ptr<WIDGET>& widget : updater().widgets)
        if (widget != nullptr && std::strcmp(widget->text, caption) == 0) return widget.get();
    return nullptr;
}

bool TestProgram::click_caption(const char* text) {
    const WIDGET* widget = find_widget(text);
    if (widget == nullptr) return false;
    // Integer halves suffice: x 10 and width 81 give 50.
    click(widget->x + widget->width / 2, widget->y + widget->height / 2);
    return true;
}

}  // namespace testing_support
