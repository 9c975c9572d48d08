// The whole program against what a user would do by hand, as processes in
// the same run: `updater -silent` started in its working folder, against
// `cp` of the 46 files into the same layout followed by `sync`. Both start
// from the same old installation, whose files have the sizes of the new
// ones (as in a real update), with a warm cache and a clean disk (sync
// before each timed run); the sides take turns, each going first in turn.
// The package -pack made has its update.dat.sha256: the update with it
// (checked) is weighed against `sha256sum -c` + `cp` + `sync`, and the same
// package without it (a second working folder) against `cp` + `sync`.
// Printed per side: min, median and max, and per update the ratio of the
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "process_timing.h"

namespace fs = std::filesystem;
using bench::Figures;
using bench::Time;

namespace {

struct Fixture {
    fs::path root, checked, unchecked, old, game, copies, registry;
    std::vector<std::vector<std::string>> cps;  // one cp per target folder
};

// The old targets (other bytes, the new files' sizes) in one installation,
// and the key saying Version 3.69, all on the disk.
void reset_targets(const Fixture& f, const fs::path& base) {
    for (const InstallFile& entry : INSTALL_FILES)
        fs::copy_file(f.old / entry.file_name, base / bench::relative(entry),
                      fs::copy_options::overwrite_existing);
    std::ofstream(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg", std::ios::trunc)
        << "Version=Version 3.69\nLocation=" << f.game.string() << "\n";
    bench::run({"sync"}, f.root);
}

bool update_done(const Fixture& f) {
    std::ifstream in(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("Version=Version 3.9.68") != std::string::npos;
}

int measure(const std::vector<fs::path>& programs, const fs::path& base, uint64_t total_mb,
            int repetitions) {
    Fixture f;
    f.root = base / ("updater-bench-cp-" + std::to_string(std::random_device()()));
    f.checked = f.root / "work";
    f.unchecked = f.root / "unchecked";
    f.game = f.root / "game";
    f.copies = f.root / "copies";
    f.registry = f.root / "registry";
    f.old = f.root / "old";
    for (const fs::path& folder :
         {f.checked, f.unchecked, f.old, f.game / "data", f.game / "editor", f.copies / "data",
          f.copies / "editor", f.registry / "Software" / "Quillmoor Ltd"})
        fs::create_directories(folder);
    for (const auto& font : fs::directory_iterator(programs.front().parent_path()))
        if (font.path().extension() == ".fnt") {
            fs::copy_file(font.path(), f.checked / font.path().filename());
            fs::copy_file(font.path(), f.unchecked / font.path().filename());
        }
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        const uint64_t size = bench::entry_size(i, total_mb << 20);
        bench::write_bytes(f.checked / INSTALL_FILES[i].file_name, size, state);
        bench::write_bytes(f.old / INSTALL_FILES[i].file_name, size, state);
    }
    const std::vector<std::string> env = {"UPDATER_BACKEND=headless",
                                          "UPDATER_REGISTRY=" + f.registry.string()};
    if (bench::run({programs.front().string(), "-pack", "-silent"}, f.checked, env).wall < 0 ||
        !fs::exists(f.checked / "update.dat.sha256")) {
        std::fprintf(stderr, "packing failed\n");
        return 1;
    }
    // The same package without its checksum file (the same bytes: a link).
    fs::create_hard_link(f.checked / "update.dat", f.unchecked / "update.dat");
    for (const char* folder : {"/", "/data/", "/editor/"}) {
        std::vector<std::string> cp = {"cp"};
        for (const InstallFile& entry : INSTALL_FILES)
            if (std::string(entry.subfolder) == folder)
                cp.push_back((f.checked / entry.file_name).string());
        cp.push_back((f.copies / (std::string(folder).substr(1))).string() + "/");
        f.cps.push_back(cp);
    }
    const auto by_hand = [&](bool with_checksum) {
        reset_targets(f, f.copies);
        Time time;
        if (with_checksum)
            time += bench::run({"sha256sum", "-c", "--quiet", "update.dat.sha256"}, f.checked);
        for (const auto& cp : f.cps) time += bench::run(cp, f.root);
        time += bench::run({"sync"}, f.root);
        return time;
    };
    const auto update = [&](const fs::path& program, const fs::path& work) {
        reset_targets(f, f.game);
        const Time time = bench::run({program.string(), "-silent"}, work, env);
        if (time.wall < 0 || !update_done(f)) {
            std::fprintf(stderr, "the update did not complete\n");
            Time failed;
            failed.wall = -1;
            return failed;
        }
        return time;
    };

    // Side 0: cp + sync; 1: sha256sum -c + cp + sync; then each program
    // without, then with the checksum file.
    std::vector<std::function<Time()>> sides = {[&] { return by_hand(false); },
                                                [&] { return by_hand(true); }};
    for (const fs::path& program : programs) {
        sides.emplace_back([&, program] { return update(program, f.unchecked); });
        sides.emplace_back([&, program] { return update(program, f.checked); });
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
