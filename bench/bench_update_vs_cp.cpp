// The whole program against what a user would do by hand, as processes in
// the same run: the updater started headless in its working folder, clicked
// through ("Next >" by Enter) and left by Escape once the update is done,
// against `cp` of the 46 files into the same layout followed by `sync`.
// Both start from the same old installation, whose files have the sizes of
// the new ones (as in a real update), with a warm cache and a clean disk
// (sync before each timed run); the sides take turns, and the ratio of the
// medians is printed with the updater's peak memory.
//
//   bench_update_vs_cp [MB ...]   totals in MB, 0 meaning 46 files of 1 byte
//                                 (default: 0 32 256; add 1024 for 1 GB)
//   BENCH_REPETITIONS=n           repetitions per side (default 5)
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
    const int spawned = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data());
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

int measure(const std::vector<fs::path>& programs, uint64_t total_mb, int repetitions) {
    const fs::path& program = programs.front();
    Fixture f;
    f.root =
        fs::temp_directory_path() / ("updater-bench-cp-" + std::to_string(std::random_device()()));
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
    const std::vector<std::string> headless = {"UPDATER_BACKEND=headless",
                                               "UPDATER_REGISTRY=" + f.registry.string()};
    if (run({program.string(), "-pack"}, f.work, headless).status != 0) {
        std::fprintf(stderr, "packing failed\n");
        return 1;
    }
    // The update alone: without its checksum file the package is not
    // hashed first (bench_checksum weighs that check), and the run takes the
    // 48 frames the script gives it.
    fs::remove(f.work / "update.dat.sha256");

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

    // Enter as soon as the ready page is up, Escape with the run's last step
    // (48 steps): an idle frame would sleep, and the check below makes sure
    // the update really completed.
    std::vector<std::string> env = headless;
    env.push_back("UPDATER_HEADLESS_SCRIPT=frames 1; key 13; frames 48; key 27");

    // Side 0 is cp + sync, side 1 + k the updater programs[k].
    const int sides = 1 + static_cast<int>(programs.size());
    std::vector<std::vector<double>> times(static_cast<size_t>(sides));
    std::vector<long> peak_kib(programs.size());
    // One run of each first, not counted: every side finds the cache warm.
    for (int rep = -1; rep < repetitions; ++rep) {
        for (int turn = 0; turn < sides; ++turn) {
            const int side = (turn + rep + 1) % sides;  // each side goes first in turn
            if (side > 0) {
                reset_targets(f, f.game);
                const Child child =
                    run({programs[static_cast<size_t>(side - 1)].string()}, f.work, env);
                if (child.status != 0 || !update_done(f)) {
                    std::fprintf(stderr, "the update did not complete\n");
                    return 1;
                }
                if (rep >= 0) times[static_cast<size_t>(side)].push_back(child.seconds);
                peak_kib[static_cast<size_t>(side - 1)] =
                    std::max(peak_kib[static_cast<size_t>(side - 1)], child.peak_kib);
            } else {
                reset_targets(f, f.copies);
                double seconds = 0;
                for (const auto* cp : {&cp_root, &cp_data, &cp_editor})
                    seconds += run(*cp, f.root).seconds;
                seconds += run({"sync"}, f.root).seconds;
                if (rep >= 0) times[0].push_back(seconds);
            }
        }
    }
    char label[32];
    if (total_mb == 0) std::snprintf(label, sizeof label, "46 x 1 byte");
    else std::snprintf(label, sizeof label, "%llu MB", static_cast<unsigned long long>(total_mb));
    const double copy_median = median(times[0]);
    for (size_t k = 0; k < programs.size(); ++k) {
        const std::vector<double>& update_times = times[k + 1];
        const double update_median = median(update_times);
        std::printf(
            "%-12s %s: update min %8.1f ms median %8.1f ms | cp+sync min %8.1f ms median %8.1f ms "
            "| "
            "ratio of medians %.2f | updater peak %ld KiB\n",
            label, programs[k].c_str(),
            *std::min_element(update_times.begin(), update_times.end()) * 1e3, update_median * 1e3,
            *std::min_element(times[0].begin(), times[0].end()) * 1e3, copy_median * 1e3,
            update_median / copy_median, peak_kib[k]);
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
    const int repetitions = std::max(5, reps_text != nullptr ? std::atoi(reps_text) : 5);
    std::vector<uint64_t> totals = {0, 32, 256};
    if (argc > 1) {
        totals.clear();
        for (int i = 1; i < argc; ++i) totals.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    std::printf("whole update (headless, start to exit) against cp + sync, %d repetitions each\n",
                repetitions);
    for (uint64_t total : totals)
        if (measure(programs, total, repetitions) != 0) return 1;
    return 0;
}
