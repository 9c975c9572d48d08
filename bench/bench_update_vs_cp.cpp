// The whole program against what a user would do by hand, as processes in
// the same run: `updater -silent` started in its working folder, against
// `cp` of the 46 files into the same layout followed by `sync`. Both start
// from the same old installation, whose files have the sizes of the new
// ones (as in a real update), with a warm cache and a clean disk (sync
// before each timed run); the sides take turns, each going first in turn.
// Printed per side: min, median and max, the ratio of the medians and the
// spread of the ratios pair by pair (one repetition of each side), with the
// updater's peak memory. When -pack leaves an update.dat.sha256 beside the
// package, the update checks it, and a third side adds `sha256sum` of the
// package (`sha256sum -c`) to `cp` + `sync`.
//
//   bench_update_vs_cp [MB ...]   totals in MB, 0 meaning 46 files of 1 byte
//                                 (default: 0 32 256; add 1024 for 1 GB)
//   BENCH_REPETITIONS=n           repetitions per side (default 9)
//   BENCH_DIR=folder              where the files go, on the file system to
//                                 measure (default: the temporary folder)
//   BENCH_UPDATERS=a:b            updater programs to compare, each a side of
//                                 its own (default: the one of this build)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Child {
    double seconds = 0;
    long peak_kib = 0;
    int status = -1;
};

// Runs argv (found on PATH unless it holds a slash) in folder with env
// added to this process's environment; waits for it.
Child run(const std::vector<std::string>& argv, const fs::path& folder,
          const std::vector<std::string>& env = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    for (const std::string& e : env) env_text.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    Child child;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // What the commands print is not wanted here (failures still show).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    fs::current_path(previous);
    if (spawned != 0) return child;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    child.peak_kib = usage.ru_maxrss;
    child.status = status;
    return child;
}

void write_bytes(const fs::path& path, uint64_t size, uint64_t& state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint64_t> block(1 << 16);
    while (size > 0) {
        for (uint64_t& word : block)
            word = state = state * 6364136223846793005u + 1442695040888963407u;
        const uint64_t chunk = std::min<uint64_t>(size, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(chunk));
        size -= chunk;
    }
}

std::string relative(const InstallFile& entry) {
    return std::string(entry.subfolder).substr(1) + entry.file_name;
}

struct Fixture {
    fs::path root, work, old, game, copies, registry;
    uint64_t total = 0;
};

// The old targets (other bytes, the new files' sizes) in one installation.
void reset_targets(const Fixture& f, const fs::path& base) {
    for (const InstallFile& entry : INSTALL_FILES)
        fs::copy_file(f.old / entry.file_name, base / relative(entry),
                      fs::copy_options::overwrite_existing);
    std::ofstream(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg", std::ios::trunc)
        << "Version=Version 3.69\nLocation=" << f.game.string() << "\n";
    run({"sync"}, f.root);
}

bool update_done(const Fixture& f) {
    std::ifstream in(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("Version=Version 3.9.68") != std::string::npos;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spread(const std::vector<double>& values) {
    return {*std::min_element(values.begin(), values.end()), median(values),
            *std::max_element(values.begin(), values.end())};
}

// Times the sides in turn, repetitions + 1 times (the first not counted:
// every side finds the cache warm); each side's run() gives its seconds, or
// a negative number when it failed.
bool interleave(const std::vector<std::function<double()>>& sides, int repetitions,
                std::vector<std::vector<double>>& times) {
    const int count = static_cast<int>(sides.size());
    times.assign(sides.size(), {});
    for (int rep = -1; rep < repetitions; ++rep) {
        for (int turn = 0; turn < count; ++turn) {
            const int side = (turn + rep + 1) % count;  // each side goes first in turn
            const double seconds = sides[static_cast<size_t>(side)]();
            if (seconds < 0) return false;
            if (rep >= 0) times[static_cast<size_t>(side)].push_back(seconds);
        }
    }
    return true;
}

int measure(const std::vector<fs::path>& programs, const fs::path& base, uint64_t total_mb,
            int repetitions) {
    const fs::path& program = programs.front();
    Fixture f;
    f.root = base / ("updater-bench-cp-" + std::to_string(std::random_device()()));
    f.work = f.root / "work";
    f.game = f.root / "game";
    f.copies = f.root / "copies";
    f.registry = f.root / "registry";
    f.old = f.root / "old";
    for (const fs::path& folder :
         {f.work, f.old, f.game / "data", f.game / "editor", f.copies / "data", f.copies / "editor",
          f.registry / "Software" / "Quillmoor Ltd"})
        fs::create_directories(folder);
    for (const auto& font : fs::directory_iterator(program.parent_path()))
        if (font.path().extension() == ".fnt")
            fs::copy_file(font.path(), f.work / font.path().filename());
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        const uint64_t weight =
            1 + (static_cast<uint64_t>(i) * 37) % 11;  // the weights add up to 270
        const uint64_t size = total_mb == 0 ? 1 : (total_mb << 20) * weight / 270;
        write_bytes(f.work / INSTALL_FILES[i].file_name, size, state);
        write_bytes(f.old / INSTALL_FILES[i].file_name, size, state);
        f.total += size;
    }
    const std::vector<std::string> env = {"UPDATER_BACKEND=headless",
                                          "UPDATER_REGISTRY=" + f.registry.string()};
    if (run({program.string(), "-pack", "-silent"}, f.work, env).status != 0) {
        std::fprintf(stderr, "packing failed\n");
        return 1;
    }
    const bool checksum = fs::exists(f.work / "update.dat.sha256");

    // Sources per target folder, for one cp each.
    std::vector<std::string> cp_root = {"cp"}, cp_data = {"cp"}, cp_editor = {"cp"};
    for (const InstallFile& entry : INSTALL_FILES) {
        const std::string folder = entry.subfolder;
        auto& cp = folder == "/" ? cp_root : folder == "/data/" ? cp_data : cp_editor;
        cp.push_back((f.work / entry.file_name).string());
    }
    cp_root.push_back(f.copies.string() + "/");
    cp_data.push_back((f.copies / "data").string() + "/");
    cp_editor.push_back((f.copies / "editor").string() + "/");
    const auto copy_by_hand = [&](bool with_checksum) {
        reset_targets(f, f.copies);
        double seconds = 0;
        if (with_checksum)
            seconds += run({"sha256sum", "-c", "--quiet", "update.dat.sha256"}, f.work).seconds;
        for (const auto* cp : {&cp_root, &cp_data, &cp_editor}) seconds += run(*cp, f.root).seconds;
        return seconds + run({"sync"}, f.root).seconds;
    };

    // Side 0 is cp + sync, then the updater programs, then cp + sync +
    // sha256sum when the package has its checksum.
    std::vector<std::function<double()>> sides = {[&] { return copy_by_hand(false); }};
    std::vector<long> peak_kib(programs.size());
    for (size_t k = 0; k < programs.size(); ++k) {
        sides.emplace_back([&, k]() -> double {
            reset_targets(f, f.game);
            const Child child = run({programs[k].string(), "-silent"}, f.work, env);
            if (child.status != 0 || !update_done(f)) {
                std::fprintf(stderr, "the update did not complete\n");
                return -1;
            }
            peak_kib[k] = std::max(peak_kib[k], child.peak_kib);
            return child.seconds;
        });
    }
    if (checksum) sides.emplace_back([&] { return copy_by_hand(true); });
    std::vector<std::vector<double>> times;
    if (!interleave(sides, repetitions, times)) return 1;

    char label[32];
    if (total_mb == 0) std::snprintf(label, sizeof label, "46 x 1 byte");
    else std::snprintf(label, sizeof label, "%llu MB", static_cast<unsigned long long>(total_mb));
    const auto print_side = [&](const char* name, const std::vector<double>& seconds) {
        const Spread s = spread(seconds);
        std::printf("%-12s %-48s min %8.1f  median %8.1f  max %8.1f ms\n", label, name, s.min * 1e3,
                    s.median * 1e3, s.max * 1e3);
    };
    print_side("cp + sync", times[0]);
    if (checksum) print_side("cp + sync + sha256sum", times.back());
    for (size_t k = 0; k < programs.size(); ++k) {
        const std::vector<double>& update = times[k + 1];
        print_side(programs[k].c_str(), update);
        const size_t yardsticks = checksum ? 2 : 1;
        for (size_t y = 0; y < yardsticks; ++y) {
            const std::vector<double>& against = y == 0 ? times[0] : times.back();
            std::vector<double> pairs;
            for (size_t r = 0; r < update.size(); ++r) pairs.push_back(update[r] / against[r]);
            const Spread p = spread(pairs);
            std::printf("%-12s   against %-39s ratio of medians %.2f, pair by pair %.2f .. %.2f\n",
                        label, y == 0 ? "cp + sync" : "cp + sync + sha256sum",
                        median(update) / median(against), p.min, p.max);
        }
        std::printf("%-12s   updater peak %ld KiB\n", label, peak_kib[k]);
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
            if (end > start) programs.emplace_back(text.substr(start, end - start));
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
