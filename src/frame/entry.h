// The program's entry point, shared by the real main() and the tests.
#pragma once

#include "frame/options.h"

class QMIO;

namespace frame {

// The main loop cut into its steps, so tests can run it one iteration at a
// time; run_program strings them together.
class ProgramRun {
public:
    // Stores the program's options, creates the application object (whose
    // constructor is the start-up sequence) and runs the first frame.
    void start(const ProgramOptions& options, QMIO* (*make_app)());
    // One iteration: stops at a close request seen at the top, else pumps
    // (dispatch, present) and runs a frame. False once the loop has ended.
    bool step();
    // Destroys the application object; gives the exit code.
    int finish(void (*destroy_app)(QMIO*));
    bool looping() const { return loop; }
    QMIO* object() const { return app_object; }

private:
    QMIO* app_object = nullptr;
    bool loop = false;
};

// Runs the whole program and returns its exit code.
int run_program(const ProgramOptions& options, QMIO* (*make_app)(), void (*destroy_app)(QMIO*));

}  // namespace frame
