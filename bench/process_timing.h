// What the benchmarks that time whole processes share: starting a command as
// a child and timing it, the fixture's file contents and sizes, taking turns
// between the sides of a comparison, and the figures printed (min, median,
// max, ratio of medians and its spread pair by pair).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "disk_work.h"
#include "install/file_table.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

// One finished child: wall-clock and processor seconds (user + system), its
// peak resident memory, what the watched disk did meanwhile, and whether it
// exited with 0. Summed over the processes of one side; wall is negative
// once any of them failed.
struct Time {
    double wall = 0;
    double cpu = 0;
    long peak_kib = 0;
    DiskWork disk;
    Time& operator+=(const Time& other) {
        if (wall < 0 || other.wall < 0) wall = -1;
        else wall += other.wall, cpu += other.cpu;
        peak_kib = std::max(peak_kib, other.peak_kib);
        disk += other.disk;
        return *this;
    }
};

inline double seconds_of(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs argv (found on PATH unless it holds a slash) in folder with env added
// to this process's environment, no shell in between; its standard output
// goes to stdout_path (or /dev/null), its standard error stays unless quiet.
inline Time run(const std::vector<std::string>& argv, const fs::path& folder,
                const std::vector<std::string>& env = {}, const char* stdout_path = nullptr,
                bool quiet = false) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    for (const std::string& e : env) env_text.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = stdout_path != nullptr ? (folder / stdout_path).string() : "/dev/null";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const DiskWork disk_before = disk_counters();
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    Time time;
    if (spawned != 0) {
        time.wall = -1;
        return time;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    time.cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    time.peak_kib = usage.ru_maxrss;
    time.disk = disk_counters() - disk_before;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) time.wall = -1;
    return time;
}

// size bytes that do not compress, from state (advanced).
inline void write_bytes(const fs::path& path, uint64_t size, uint64_t& state) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::vector<uint64_t> block(1 << 16);
    while (size > 0) {
        for (uint64_t& word : block)
            word = state = state * 6364136223846793005u + 1442695040888963407u;
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, block.size() * 8));
        if (std::fwrite(block.data(), 1, chunk, file) != chunk) break;
        size -= chunk;
    }
    std::fclose(file);
}

// Entry i's share of total bytes: uneven, as real game files are (the
// weights add up to 270); 0 means one byte each.
inline uint64_t entry_size(int i, uint64_t total) {
    if (total == 0) return 1;
    return total * (1 + (static_cast<uint64_t>(i) * 37) % 11) / 270;
}

// An entry's path inside an installation ("data/x.dat").
inline std::string relative(const InstallFile& entry) {
    return std::string(entry.subfolder).substr(1) + entry.file_name;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread(const std::vector<double>& values) {
    return {*std::min_element(values.begin(), values.end()), bench::median(values),
            *std::max_element(values.begin(), values.end())};
}

// The ratios a[r] / b[r], repetition by repetition.
inline Spread pair_ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> pairs;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r) pairs.push_back(a[r] / b[r]);
    return spread(pairs);
}

// Each side's wall and processor seconds and its disk's work, repetition by
// repetition.
struct Figures {
    std::vector<double> wall, cpu;
    std::vector<DiskWork> disk;
    long peak_kib = 0;
};

// Times the sides in turn, repetitions + 1 times, each side going first in
// turn; the first round is not counted (every side finds the cache warm).
// A side does its own untimed set-up and returns its timed part; false when
// one failed.
inline bool interleave(const std::vector<std::function<Time()>>& sides, int repetitions,
                       std::vector<Figures>& figures) {
    const size_t count = sides.size();
    figures.assign(count, Figures());
    for (int rep = -1; rep < repetitions; ++rep) {
        for (size_t turn = 0; turn < count; ++turn) {
            const size_t side = (turn + static_cast<size_t>(rep + 1)) % count;
            const Time time = sides[side]();
            if (time.wall < 0) return false;
            if (rep < 0) continue;
            figures[side].wall.push_back(time.wall);
            figures[side].cpu.push_back(time.cpu);
            figures[side].disk.push_back(time.disk);
            figures[side].peak_kib = std::max(figures[side].peak_kib, time.peak_kib);
        }
    }
    return true;
}

}  // namespace bench
