// Ctrl-C, SIGTERM and a hang-up become a request the program answers between
// two files; a pipe or a log nobody reads any more becomes a failed write
// (EPIPE) instead of the end of the process.
#include "platform/posix/interruptions.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace platform {

namespace {

volatile sig_atomic_t caught = 0;
int wake[2] = {-1, -1};

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void on_stop(int signal) {
    if (caught != 0) {
        // Asked again while the program winds down: end now, still leaving
        // no copy behind (the targets are each old or new at any moment).
        pending_files_drop_all();
        _exit(128 + signal);
    }
    caught = signal;
    const int saved = errno;
    if (wake[1] >= 0) {
        const char byte = 1;
        const ssize_t ignored = write(wake[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

// Handled rather than ignored: an ignored signal would stay ignored in the
// programs the desktop opener starts.
void on_broken_pipe(int) {}

bool left_to_default(int signal) {
    struct sigaction current = {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

}  // namespace

void catch_interruptions() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    struct sigaction action = {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    for (const int signal : STOP_SIGNALS) sigaddset(&action.sa_mask, signal);
    // Calls in progress go on: the run looks at the request between files.
    action.sa_flags = SA_RESTART;
    // A signal the starting process chose to ignore (nohup) stays ignored.
    for (const int signal : STOP_SIGNALS)
        if (left_to_default(signal)) sigaction(signal, &action, nullptr);
}

void ignore_broken_pipes() {
    if (left_to_default(SIGPIPE)) {
        struct sigaction pipe_action = {};
        pipe_action.sa_handler = on_broken_pipe;
        sigemptyset(&pipe_action.sa_mask);
        pipe_action.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &pipe_action, nullptr);
    }
}

int interruption() { return caught; }

const char* interruption_name(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

namespace posix {

int interruption_wake_descriptor() { return wake[0]; }

}  // namespace posix

}  // namespace platform
