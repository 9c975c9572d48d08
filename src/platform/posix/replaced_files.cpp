// One worker thread that closes the files commits replaced, in the order
// they were handed over. The last close of a replaced file frees its blocks
// (and trims them, with discard) on the thread that closes it.
#include "platform/posix/replaced_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/platform.h"

namespace platform {

namespace {

class Releaser {
public:
    ~Releaser() { end(); }

    void release(int fd) {
        std::unique_lock<std::mutex> lock(mutex);
        if (!worker.joinable()) {
            try {
                worker = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                lock.unlock();
                close(fd);
                return;
            }
        }
        held.push_back(fd);
        work.notify_one();
    }

    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return held.empty() && !closing; });
    }

    void end() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!worker.joinable()) return;
            stopping = true;
            work.notify_one();
        }
        worker.join();
        std::unique_lock<std::mutex> lock(mutex);
        stopping = false;
    }

private:
    // Closes what was handed over until told to stop, then what is left.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return !held.empty() || stopping; });
            if (held.empty()) return;
            const int fd = held.front();
            held.pop_front();
            closing = true;
            lock.unlock();
            close(fd);
            lock.lock();
            closing = false;
            if (held.empty()) idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable work, idle;
    std::deque<int> held;
    bool closing = false;
    bool stopping = false;
    std::thread worker;
};

Releaser& releaser() {
    // Destroyed at exit: the worker is joined before the program ends.
    static Releaser instance;
    return instance;
}

}  // namespace

namespace posix {

int replaced_file_hold(const char* path) {
    return open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

void replaced_file_release(int fd) {
    if (fd >= 0) releaser().release(fd);
}

}  // namespace posix

void replaced_files_wait_freed() { releaser().wait(); }

void replaced_files_end() { releaser().end(); }

}  // namespace platform
