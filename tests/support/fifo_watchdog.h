// Guards a test against a FIFO that the code under test should never wait
// on: after a grace period it keeps opening the FIFO for writing, so a
// reader blocked in its open gets going again and the test fails instead of
// hanging. released() tells whether that was needed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace testing_support {

class FifoWatchdog {
public:
    explicit FifoWatchdog(const std::filesystem::path& fifo,
                          std::chrono::seconds grace = std::chrono::seconds(10))
        : thread([this, fifo, grace] {
              const auto start = std::chrono::steady_clock::now();
              while (!stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  if (std::chrono::steady_clock::now() - start < grace) continue;
                  // Succeeds only while a reader has the FIFO open.
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      was_released = true;
                      ::close(fd);
                  }
              }
          }) {}
    ~FifoWatchdog() {
        stop = true;
        thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool released() const { return was_released; }

private:
    std::atomic<bool> stop{false};
    std::atomic<bool> was_released{false};
    std::thread thread;
};

}  // namespace testing_support
