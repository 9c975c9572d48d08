// The Windows window's costs, for a run under Wine (bench/wine_window.sh) or
// on Windows: presenting a whole 640x480 frame and a progress-bar piece
// through the win32 backend, against a memcpy of the same bytes; then the CPU
// the real main loop uses while the window sits open with nothing to do
// (process time over wall time; 0.01 = 1 % of one core). Google Benchmark is
// not built for Windows here, so this times itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/entry.h"
#include "frame/frame_state.h"
#include "frame/qmio.h"
#include "platform/platform.h"
#include "platform/win32/win32_backend.h"
#include "render/folder.h"
#include "resources/resources.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int STRIDE = WIDTH * 2;
constexpr size_t FRAME_BYTES = size_t{STRIDE} * HEIGHT;

double seconds_now() {
    static LARGE_INTEGER frequency{};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double process_cpu_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// Wall time and this process's CPU time per call (a busy machine stretches
// the first; the second leaves out Wine's server and the X server).
void report(const char* name, int count, double seconds, double cpu_seconds, size_t bytes) {
    const double per_call = seconds / count;
    std::printf("%-32s %8.1f us wall %8.1f us cpu %8.1f MB/s  (%d runs)\n", name, per_call * 1e6,
                cpu_seconds / count * 1e6, static_cast<double>(bytes) / per_call / 1e6, count);
    std::fflush(stdout);
}

// Times presents of one rectangle until about `budget` seconds have passed.
void time_present(platform::Backend& backend, const std::vector<uint16_t>& frame, const char* name,
                  int x0, int y0, int x1, int y1, double budget) {
    for (int i = 0; i < 10; ++i)
        backend.present(frame.data(), STRIDE, WIDTH, HEIGHT, x0, y0, x1, y1);
    GdiFlush();
    int count = 0;
    const double cpu_start = process_cpu_seconds();
    const double start = seconds_now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 10; ++i)
            backend.present(frame.data(), STRIDE, WIDTH, HEIGHT, x0, y0, x1, y1);
        count += 10;
        elapsed = seconds_now() - start;
    } while (elapsed < budget);
    GdiFlush();
    report(name, count, seconds_now() - start, process_cpu_seconds() - cpu_start,
           size_t{2} * (x1 - x0 + 1) * (y1 - y0 + 1));
}

void time_memcpy(const std::vector<uint16_t>& frame, double budget) {
    std::vector<uint16_t> target(frame.size());
    int count = 0;
    const double cpu_start = process_cpu_seconds();
    const double start = seconds_now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 100; ++i) {
            std::memcpy(target.data(), frame.data(), FRAME_BYTES);
            // Keeps the copy from being left out as unused.
            asm volatile("" : : "r"(target.data()) : "memory");
        }
        count += 100;
        elapsed = seconds_now() - start;
    } while (elapsed < budget);
    report("memcpy of the frame", count, elapsed, process_cpu_seconds() - cpu_start, FRAME_BYTES);
}

double idle_until = 0;

class IdleApp final : public QMIO {
public:
    IdleApp() {
        FOLDER folder;
        open_graphics(640, 480, "Idle benchmark", &folder);
    }
    void redraw_screen() override {}
    bool run_frame() override {
        ++frames;
        return graphics_ready() && seconds_now() < idle_until;
    }
    static inline long frames = 0;
};

// The idle loop waits for an event with no end of its own: a message posted
// once the time is up lets it see that and end.
DWORD WINAPI wake_when_idle_ends(void* seconds) {
    Sleep(static_cast<DWORD>(*static_cast<double*>(seconds) * 1000) + 50);
    if (platform::win32::Win32Backend* backend = platform::win32::active_backend())
        PostMessageW(backend->window_handle(), WM_NULL, 0, 0);
    return 0;
}

void time_idle(double seconds) {
    frame::reset_state();
    const double cpu_start = process_cpu_seconds();
    const double wall_start = seconds_now();
    idle_until = wall_start + seconds;
    HANDLE waker = CreateThread(nullptr, 0, wake_when_idle_ends, &seconds, 0, nullptr);
    frame::run_program(
        "", []() -> QMIO* { return new IdleApp(); },
        [](QMIO* app) { delete static_cast<IdleApp*>(app); });
    const double wall = seconds_now() - wall_start;
    const double cpu = process_cpu_seconds() - cpu_start;
    if (waker != nullptr) {
        WaitForSingleObject(waker, INFINITE);
        CloseHandle(waker);
    }
    std::printf("idle window: cpu_per_wall %.4f over %.1f s, %.0f frames/s\n", cpu / wall, wall,
                static_cast<double>(IdleApp::frames) / wall);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    double idle_seconds = 5;
    if (argc == 3 && std::strcmp(argv[1], "--idle") == 0) idle_seconds = std::atof(argv[2]);
    if (!platform::select_backend("win32")) return 2;
    platform::Backend& backend = platform::backend();
    if (!backend.create_window("Present benchmark", WIDTH, HEIGHT, resources::window_icon()))
        return 1;
    platform::Event event;
    const double settle = seconds_now() + 0.3;
    while (seconds_now() < settle) {
        while (backend.next_event(event)) {
        }
        backend.wait_event(10);
    }
    std::vector<uint16_t> frame(static_cast<size_t>(WIDTH) * HEIGHT);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>((i * 7) & 0x7FFF);

    time_present(backend, frame, "present 640x480", 0, 0, WIDTH - 1, HEIGHT - 1, 2.0);
    time_present(backend, frame, "present 201x21 (progress bar)", 116, 320, 316, 340, 1.0);
    time_memcpy(frame, 1.0);
    backend.destroy_window();

    if (idle_seconds > 0) time_idle(idle_seconds);
    return 0;
}
