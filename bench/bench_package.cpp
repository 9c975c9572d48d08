// `updater -pack` against `cat` of the same 46 files into one file followed
// by `sync` of that file, each run as its own process, as a user would time
// them: -pack makes its package and its checksum file durable itself (each
// file and its folder entry flushed), so nothing is added to it. A third
// side adds `sha256sum` of cat's output before its sync, as -pack also
// writes update.dat.sha256. The sides take turns, repetition by repetition,
// each going first in turn, so a busy machine slows them alike; each
// repetition starts with the outputs removed and the disk idle.
// Printed per total size: min, median and max of each, what the disk did, and per updater the
// ratio of the medians against each cat side (at most 1.00 means the packer
// keeps up) with the spread of the ratios pair by pair, and the peak
// resident memory of the packing process.
//
//   bench_package [--repetitions N] [--with-1g] [--updater PATH]... [MB ...]
//
// --updater measures another build of the program (this build's by
// default); given more than once, each is a side of its own. Sizes: 46 x 1
// byte, 32 MB and 256 MB (1 GB added with --with-1g), or the totals given in
// MB (0 meaning 46 x 1 byte). The files go to the temporary folder (TMPDIR,
// else /tmp): up to three times the total. Each side's disk work (bytes
// written and discarded, flushes) is read from the counters of the
// temporary folder's block device, or BENCH_DEVICE's (a path on it, or its
// node; an image file for a FUSE file system).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "process_timing.h"

namespace fs = std::filesystem;
using bench::Figures;
using bench::Time;

namespace {

// The 46 source files, uneven sizes as real game files are, total bytes in
// all (0: one byte each).
std::vector<std::string> make_sources(const fs::path& folder, uint64_t total) {
    std::vector<std::string> names;
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        names.push_back(INSTALL_FILES[i].file_name);
        bench::write_bytes(folder / names.back(), bench::entry_size(i, total), state);
    }
    return names;
}

bool measure(const std::string& label, uint64_t total, int repetitions,
             const std::vector<fs::path>& updaters) {
    std::random_device random;
    const fs::path folder =
        fs::temp_directory_path() / ("updater-bench-pack-" + std::to_string(random()));
    fs::create_directories(folder);
    for (const auto& font : fs::directory_iterator(UPDATER_DIST_DIR))
        if (font.path().extension() == ".fnt")
            fs::copy_file(font.path(), folder / font.path().filename());
    std::vector<std::string> cat = {"cat"};
    uint64_t bytes = 0;
    for (const std::string& name : make_sources(folder, total)) {
        cat.push_back(name);
        bytes += fs::file_size(folder / name);
    }
    const std::vector<std::string> headless = {"UPDATER_BACKEND=headless"};
    const auto clean = [&] {
        std::error_code ignored;
        for (const char* name : {"update.dat", "update.dat.sha256", "cat.out"})
            fs::remove(folder / name, ignored);
        bench::run({"sync"}, folder);
    };
    const auto by_cat = [&](bool with_sha256sum) {
        clean();
        Time time = bench::run(cat, folder, {}, "cat.out");
        if (with_sha256sum) time += bench::run({"sha256sum", "cat.out"}, folder);
        time += bench::run({"sync", "cat.out"}, folder);
        return time;
    };
    std::vector<std::function<Time()>> sides = {[&] { return by_cat(false); },
                                                [&] { return by_cat(true); }};
    for (const fs::path& updater : updaters)
        sides.emplace_back([&, updater] {
            clean();
            const Time time =
                bench::run({updater.string(), "-pack"}, folder, headless, nullptr, true);
            if (fs::file_size(folder / "update.dat") != PACKAGE_HEADER_SIZE + bytes ||
                !fs::exists(folder / "update.dat.sha256")) {
                std::fprintf(stderr, "%s -pack: wrong output\n", updater.c_str());
                Time failed;
                failed.wall = -1;
                return failed;
            }
            return time;
        });
    std::vector<Figures> times;
    const bool measured = bench::interleave(sides, repetitions, times);
    fs::remove_all(folder);
    if (!measured) return false;
    const char* const names[] = {"cat + sync", "cat + sha256sum + sync"};
    for (size_t s = 0; s < sides.size(); ++s) {
        const bench::Spread w = bench::spread(times[s].wall);
        const std::string name = s < 2 ? names[s] : updaters[s - 2].string() + " -pack";
        std::printf("%-9s %-58s min %8.1f  median %8.1f  max %8.1f ms, peak %.1f MB\n",
                    label.c_str(), name.c_str(), w.min * 1e3, w.median * 1e3, w.max * 1e3,
                    static_cast<double>(times[s].peak_kib) / 1024.0);
        const std::string disk = bench::disk_phrase(times[s].disk);
        if (!disk.empty()) std::printf("%-9s   disk, per run: %s\n", label.c_str(), disk.c_str());
        if (s < 2) continue;
        for (size_t y = 0; y < 2; ++y) {
            const bench::Spread p = bench::pair_ratios(times[s].wall, times[y].wall);
            std::printf("%-9s   against %-49s ratio of medians %.2f, pair by pair %.2f .. %.2f\n",
                        label.c_str(), names[y],
                        bench::median(times[s].wall) / bench::median(times[y].wall), p.min, p.max);
        }
    }
    for (size_t s = 3; s < sides.size(); ++s) {
        const bench::Spread p = bench::pair_ratios(times[s].wall, times[2].wall);
        std::printf(
            "%-9s %s -pack against the first: ratio of medians %.2f, pair by pair %.2f .. "
            "%.2f\n",
            label.c_str(), updaters[s - 2].c_str(),
            bench::median(times[s].wall) / bench::median(times[2].wall), p.min, p.max);
    }
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 9;
    bool with_1g = false;
    std::vector<uint64_t> totals_mb;  // chosen sizes, 0 meaning 46 x 1 byte
    std::vector<fs::path> updaters;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with-1g") == 0) {
            with_1g = true;
        } else if (std::strcmp(argv[i], "--updater") == 0 && i + 1 < argc) {
            updaters.push_back(fs::absolute(argv[++i]));
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            totals_mb.push_back(std::strtoull(argv[i], nullptr, 10));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--repetitions N] [--with-1g] [--updater PATH]... [MB ...]\n",
                         argv[0]);
            return 2;
        }
    }
    if (updaters.empty()) updaters.push_back(fs::path(UPDATER_DIST_DIR) / "updater");
    if (totals_mb.empty()) totals_mb = {0, 32, 256};
    if (with_1g) totals_mb.push_back(1024);
    const char* device = std::getenv("BENCH_DEVICE");
    bench::watch_device_of(device != nullptr ? device : fs::temp_directory_path().string());
    std::printf("-pack against cat + sync of its output in %s, %d repetitions, interleaved\n",
                fs::temp_directory_path().c_str(), repetitions);
    for (const uint64_t mb : totals_mb) {
        const std::string label = mb == 0 ? "46 x 1 B" : std::to_string(mb) + " MB";
        if (!measure(label, mb << 20, repetitions, updaters)) return 1;
    }
    std::printf(
        "peak is the largest resident memory of the process (goal for -pack: under 16 "
        "MB).\n");
    return 0;
}
