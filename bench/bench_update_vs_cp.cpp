// The whole program against what a user would do by hand, as processes in
// the same run: `updater -silent` started in its working folder, against
// `cp` of the 46 files into the same layout followed by `sync`. Both start
// from the same old installation, whose files have the sizes of the new
// ones (as in a real update), with a warm cache and a clean disk (sync
// before each timed run); the sides take turns, each going first in turn.
// The package -pack made has its update.dat.sha256: the update with it
// (checked) is weighed against `sha256sum -c` + `cp` + `sync`, and the same
// package without it (a second working folder) against `cp` + `sync`.
// Printed per side: min, median and max, what the disk did, and per update the ratio of the
// medians with the spread of the ratios pair by pair (one repetition of
// each side), with the updater's peak memory.
//
//   bench_update_vs_cp [MB ...]   totals in MB, 0 meaning 46 files of 1 byte
//                                 (default: 0 32 256; add 1024 for 1 GB)
//   BENCH_REPETITIONS=n           repetitions per side (default 9)
//   BENCH_DIR=folder              where the files go, on the file system to
//                                 measure (default: the temporary folder)
//   BENCH_UPDATERS=a:b            updater programs to compare, each a side of
//                                 its own (default: the one of this build)
//   BENCH_DEVICE=path             whose block device's counters (bytes written
//                                 and discarded, flushes) are printed per side
//                                 (default: BENCH_DIR's; a FUSE file system has
//                                 none: name its image file)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "process_timing.h"
#include "update_fixture.h"

namespace fs = std::filesystem;
using bench::Figures;
using bench::Time;

namespace {

int measure(const std::vector<fs::path>& programs, const fs::path& base, uint64_t total_mb,
            int repetitions) {
    bench::UpdateFixture f;
    if (!bench::make_update_fixture(f, base, "cp", programs.front(), total_mb)) return 1;

    // Side 0: cp + sync; 1: sha256sum -c + cp + sync; then each program
    // without, then with the checksum file.
    std::vector<std::function<Time()>> sides = {[&] { return bench::by_hand(f, false); },
                                                [&] { return bench::by_hand(f, true); }};
    for (const fs::path& program : programs) {
        sides.emplace_back([&, program] { return bench::update(f, program, f.unchecked); });
        sides.emplace_back([&, program] { return bench::update(f, program, f.checked); });
    }
    std::vector<Figures> times;
    if (!bench::interleave(sides, repetitions, times)) return 1;

    char label[32];
    if (total_mb == 0) std::snprintf(label, sizeof label, "46 x 1 byte");
    else std::snprintf(label, sizeof label, "%llu MB", static_cast<unsigned long long>(total_mb));
    const auto print_side = [&](const std::string& name, const Figures& figures) {
        const bench::Spread s = bench::spread(figures.wall);
        std::printf("%-12s %-58s min %8.1f  median %8.1f  max %8.1f ms\n", label, name.c_str(),
                    s.min * 1e3, s.median * 1e3, s.max * 1e3);
        const std::string disk = bench::disk_phrase(figures.disk);
        if (!disk.empty()) std::printf("%-12s   disk, per run: %s\n", label, disk.c_str());
    };
    print_side("cp + sync", times[0]);
    print_side("sha256sum -c + cp + sync", times[1]);
    for (size_t k = 0; k < programs.size(); ++k) {
        for (int checked = 0; checked < 2; ++checked) {
            const Figures& mine = times[2 + 2 * k + static_cast<size_t>(checked)];
            const Figures& against = times[static_cast<size_t>(checked)];
            print_side(programs[k].string() + (checked ? " (checked)" : ""), mine);
            const bench::Spread p = bench::pair_ratios(mine.wall, against.wall);
            std::printf(
                "%-12s   against %-49s ratio of medians %.2f, pair by pair %.2f .. %.2f; "
                "peak %ld KiB\n",
                label, checked ? "sha256sum -c + cp + sync" : "cp + sync",
                bench::median(mine.wall) / bench::median(against.wall), p.min, p.max,
                mine.peak_kib);
        }
    }
    // Each later program against the first (an older build against this one).
    for (size_t k = 1; k < programs.size(); ++k)
        for (size_t checked = 0; checked < 2; ++checked) {
            const Figures& mine = times[2 + 2 * k + checked];
            const Figures& first = times[2 + checked];
            const bench::Spread p = bench::pair_ratios(mine.wall, first.wall);
            std::printf(
                "%-12s %s%s against the first: ratio of medians %.2f, pair by pair %.2f "
                ".. %.2f\n",
                label, programs[k].c_str(), checked ? " (checked)" : "",
                bench::median(mine.wall) / bench::median(first.wall), p.min, p.max);
        }
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(f.root, ignored);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> programs;
    if (const char* list = std::getenv("BENCH_UPDATERS")) {
        std::string text = list;
        for (size_t start = 0; start <= text.size();) {
            const size_t end = std::min(text.find(':', start), text.size());
            if (end > start) programs.emplace_back(fs::absolute(text.substr(start, end - start)));
            start = end + 1;
        }
    }
    if (programs.empty()) programs.emplace_back(fs::path(UPDATER_DIST_DIR) / "updater");
    const char* reps_text = std::getenv("BENCH_REPETITIONS");
    const int repetitions = std::max(1, reps_text != nullptr ? std::atoi(reps_text) : 9);
    const char* dir_text = std::getenv("BENCH_DIR");
    const fs::path base = dir_text != nullptr ? fs::path(dir_text) : fs::temp_directory_path();
    const char* device = std::getenv("BENCH_DEVICE");
    bench::watch_device_of(device != nullptr ? device : base.string());
    std::vector<uint64_t> totals = {0, 32, 256};
    if (argc > 1) {
        totals.clear();
        for (int i = 1; i < argc; ++i) totals.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    std::printf(
        "whole update (-silent, start to exit) against cp + sync in %s, %d repetitions "
        "each, interleaved\n",
        base.c_str(), repetitions);
    for (uint64_t total : totals)
        if (measure(programs, base, total, repetitions) != 0) return 1;
    return 0;
}
