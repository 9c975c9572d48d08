// One worker thread that closes the files commits replaced, in the order
// they were handed over. The last close of a replaced file frees its blocks
// (and trims them, with discard) on the thread that closes it. The same
// thread flushes a group of copies to the disk while the run writes the
// next group; a flush goes before the closes waiting, as the run waits for
// it and not for them.
#include "platform/posix/replaced_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
        if (!started()) {
            lock.unlock();
            close(fd);
            return;
        }
        held.push_back(fd);
        ++handed;
        work.notify_one();
    }

    void flush(std::function<bool()> job) {
        std::unique_lock<std::mutex> lock(mutex);
        flush_result = false;
        flush_done = false;
        if (!started()) {
            lock.unlock();
            const bool result = job();
            lock.lock();
            flush_result = result;
            flush_done = true;
            return;
        }
        flush_job = std::move(job);
        work.notify_one();
    }

    bool flush_done_now() {
        std::unique_lock<std::mutex> lock(mutex);
        return flush_done;
    }

    bool flush_wait() {
        std::unique_lock<std::mutex> lock(mutex);
        flushed.wait(lock, [this] { return flush_done; });
        return flush_result;
    }

    // Waits for the files handed over before the previous call.
    void begin_group() {
        std::unique_lock<std::mutex> lock(mutex);
        const uint64_t target = group_start;
        group_start = handed;
        freed_enough.wait(lock, [&] { return closed >= target; });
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
    // With the mutex held: whether the worker runs (started now if not).
    bool started() {
        if (worker.joinable()) return true;
        try {
            worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    // Flushes and closes what was handed over until told to stop, then
    // what is left.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return !held.empty() || flush_job || stopping; });
            if (flush_job) {
                const std::function<bool()> job = std::move(flush_job);
                flush_job = nullptr;
                lock.unlock();
                const bool result = job();
                lock.lock();
                flush_result = result;
                flush_done = true;
                flushed.notify_all();
                continue;
            }
            if (held.empty()) return;
            const int fd = held.front();
            held.pop_front();
            lock.unlock();
            close(fd);
            lock.lock();
            ++closed;
            freed_enough.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable work, freed_enough, flushed;
    std::deque<int> held;
    std::function<bool()> flush_job;  // handed over, not yet started
    bool flush_done = true;
    bool flush_result = true;
    uint64_t handed = 0;       // files handed over so far
    uint64_t closed = 0;       // of those, closed
    uint64_t group_start = 0;  // handed at the last begin_group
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

int replaced_file_hold(const char* path) { return open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC); }

void replaced_file_release(int fd) {
    if (fd >= 0) releaser().release(fd);
}

void flush_on_worker(std::function<bool()> flush) { releaser().flush(std::move(flush)); }

bool flush_on_worker_wait() { return releaser().flush_wait(); }

bool flush_on_worker_done() { return releaser().flush_done_now(); }

}  // namespace posix

void replaced_files_begin_group() { releaser().begin_group(); }

void replaced_files_end() { releaser().end(); }

}  // namespace platform
