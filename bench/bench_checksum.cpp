// What the package's checksum file costs, against the tools a user has, each
// side a process of its own, in the same run, taking turns (each side goes
// first in turn), with a warm cache:
//
//   check:  the whole package hashed and compared with update.dat.sha256 by
//           the program's own check (this program started again with
//           --check, so both sides start a process), against
//           `sha256sum update.dat` (output to /dev/null);
//   update: `updater -silent` with update.dat.sha256 beside the package
//           (checked, then the 46 files replaced durably, Version recorded),
//           against `sha256sum -c update.dat.sha256`, `cp` of the 46 files
//           into the same layout and `sync`; and `updater -silent` without
//           the checksum file, to show the check's share.
//
// Printed per size: min, median and max of each side's wall-clock time and
// the ratio of the medians (the spread shows how noisy the machine was), and
// the same of its processor time (user + system of every process it ran),
// which a machine busy with other work disturbs less.
//
//   bench_checksum [MB ...]     package sizes in MB (default: 56 256)
//   BENCH_REPETITIONS=n         repetitions per side (default 7)
//   BENCH_UPDATER=path          the updater to measure (default: this build's)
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "install/package_check.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Seconds of one timed side: wall clock and processor; negative when a
// process did not exit with 0.
struct Time {
    double wall = 0;
    double cpu = 0;
    Time& operator+=(const Time& other) {
        if (wall < 0 || other.wall < 0) wall = -1;
        else wall += other.wall, cpu += other.cpu;
        return *this;
    }
};

double seconds_of(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs argv (found on PATH unless it holds a slash) in folder with env added,
// its output to /dev/null.
Time run(const std::vector<std::string>& argv, const fs::path& folder,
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Time time;
    time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    time.cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) time.wall = -1;
    return time;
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

double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    std::vector<double> wall, cpu;
    double median() const { return median_of(wall); }
    double cpu_median() const { return median_of(cpu); }
};

void print(const char* label, const char* side, const Figures& f) {
    std::printf(
        "  %-7s %-36s wall min %8.1f median %8.1f max %8.1f | cpu min %8.1f median %8.1f max "
        "%8.1f ms\n",
        label, side, *std::min_element(f.wall.begin(), f.wall.end()) * 1e3, f.median() * 1e3,
        *std::max_element(f.wall.begin(), f.wall.end()) * 1e3,
        *std::min_element(f.cpu.begin(), f.cpu.end()) * 1e3, f.cpu_median() * 1e3,
        *std::max_element(f.cpu.begin(), f.cpu.end()) * 1e3);
}

// Times the sides in turn, repetitions times each after one run of each
// that is not counted; before runs each side's set-up, untimed.
bool interleave(std::vector<Figures>& figures, int repetitions,
                const std::vector<Time (*)(void*)>& sides, void* context) {
    figures.assign(sides.size(), Figures());
    for (int rep = -1; rep < repetitions; ++rep) {
        for (size_t turn = 0; turn < sides.size(); ++turn) {
            const size_t side = (turn + static_cast<size_t>(rep + 1)) % sides.size();
            const Time time = sides[side](context);
            if (time.wall < 0) return false;
            if (rep < 0) continue;
            figures[side].wall.push_back(time.wall);
            figures[side].cpu.push_back(time.cpu);
        }
    }
    return true;
}

struct Fixture {
    fs::path self, updater, root, work, unchecked, old, game, copies, registry;
    std::vector<std::string> headless;
    std::vector<std::vector<std::string>> cps;
};

// The old installation (other bytes, the new files' sizes) in base, and the
// key saying Version 3.69, all on the disk.
void reset_targets(const Fixture& f, const fs::path& base) {
    for (const InstallFile& entry : INSTALL_FILES)
        fs::copy_file(f.old / entry.file_name, base / relative(entry),
                      fs::copy_options::overwrite_existing);
    std::ofstream(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg", std::ios::trunc)
        << "Version=Version 3.69\nLocation=" << f.game.string() << "\n";
    run({"sync"}, f.root);
}

Time check_by_program(void* context) {
    const auto& f = *static_cast<Fixture*>(context);
    return run({f.self.string(), "--check"}, f.work);
}

Time check_by_sha256sum(void* context) {
    return run({"sha256sum", "update.dat"}, static_cast<Fixture*>(context)->work);
}

Time update_checked(void* context) {
    const auto& f = *static_cast<Fixture*>(context);
    reset_targets(f, f.game);
    return run({f.updater.string(), "-silent"}, f.work, f.headless);
}

Time update_unchecked(void* context) {
    const auto& f = *static_cast<Fixture*>(context);
    reset_targets(f, f.game);
    return run({f.updater.string(), "-silent"}, f.unchecked, f.headless);
}

Time by_hand(void* context) {
    const auto& f = *static_cast<Fixture*>(context);
    reset_targets(f, f.copies);
    Time time = run({"sha256sum", "--quiet", "--strict", "-c", "update.dat.sha256"}, f.work);
    for (const auto& cp : f.cps) time += run(cp, f.root);
    time += run({"sync"}, f.root);
    return time;
}

int measure(Fixture f, uint64_t total_mb, int repetitions) {
    f.root = fs::temp_directory_path() /
             ("updater-bench-checksum-" + std::to_string(std::random_device()()));
    f.work = f.root / "work";
    f.unchecked = f.root / "unchecked";
    f.game = f.root / "game";
    f.copies = f.root / "copies";
    f.registry = f.root / "registry";
    f.old = f.root / "old";
    for (const fs::path& folder :
         {f.work, f.unchecked, f.old, f.game / "data", f.game / "editor", f.copies / "data",
          f.copies / "editor", f.registry / "Software" / "Quillmoor Ltd"})
        fs::create_directories(folder);
    for (const auto& font : fs::directory_iterator(f.updater.parent_path()))
        if (font.path().extension() == ".fnt") {
            fs::copy_file(font.path(), f.work / font.path().filename());
            fs::copy_file(font.path(), f.unchecked / font.path().filename());
        }
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        const uint64_t weight = 1 + (static_cast<uint64_t>(i) * 37) % 11;  // 270 in all
        const uint64_t size = (total_mb << 20) * weight / 270;
        write_bytes(f.work / INSTALL_FILES[i].file_name, size, state);
        write_bytes(f.old / INSTALL_FILES[i].file_name, size, state);
    }
    f.headless = {"UPDATER_BACKEND=headless", "UPDATER_REGISTRY=" + f.registry.string()};
    if (run({f.updater.string(), "-pack"}, f.work, f.headless).wall < 0) {
        std::fprintf(stderr, "packing failed\n");
        return 1;
    }
    // The same package without its checksum file (the same bytes: a link).
    fs::create_hard_link(f.work / "update.dat", f.unchecked / "update.dat");
    for (const char* folder : {"/", "/data/", "/editor/"}) {
        std::vector<std::string> cp = {"cp"};
        for (const InstallFile& entry : INSTALL_FILES)
            if (std::strcmp(entry.subfolder, folder) == 0)
                cp.push_back((f.work / entry.file_name).string());
        cp.push_back((f.copies / (std::string(folder).substr(1))).string() + "/");
        f.cps.push_back(cp);
    }

    const double package_mb = static_cast<double>(fs::file_size(f.work / "update.dat")) / 1e6;
    std::printf("package of %.1f MB (%llu MiB of files)\n", package_mb,
                static_cast<unsigned long long>(total_mb));
    std::vector<Figures> check;
    if (!interleave(check, repetitions, {check_by_program, check_by_sha256sum}, &f)) {
        std::fprintf(stderr, "a check failed\n");
        return 1;
    }
    print("check", "updater's check (SHA-256, compare)", check[0]);
    print("", "sha256sum update.dat", check[1]);
    std::printf(
        "  check / sha256sum, ratio of medians: wall %.2f (%.0f MB/s against %.0f MB/s), cpu "
        "%.2f\n",
        check[0].median() / check[1].median(), package_mb / check[0].median(),
        package_mb / check[1].median(), check[0].cpu_median() / check[1].cpu_median());
    std::vector<Figures> update;
    if (!interleave(update, repetitions, {update_checked, by_hand, update_unchecked}, &f)) {
        std::fprintf(stderr, "an update failed\n");
        return 1;
    }
    print("update", "updater -silent, checked", update[0]);
    print("", "sha256sum -c + cp + sync", update[1]);
    print("", "updater -silent, no checksum file", update[2]);
    std::printf(
        "  checked update / (sha256sum -c + cp + sync), ratio of medians: wall %.2f, cpu %.2f; "
        "the check adds %.1f ms wall, %.1f ms cpu to the update's medians\n",
        update[0].median() / update[1].median(), update[0].cpu_median() / update[1].cpu_median(),
        (update[0].median() - update[2].median()) * 1e3,
        (update[0].cpu_median() - update[2].cpu_median()) * 1e3);
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(f.root, ignored);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The child side of the check: the package in the working folder
    // against its checksum file, exit 0 only when it matches.
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0)
        return check_whole_package() == PackageCheckState::verified ? 0 : 1;
    Fixture f;
    f.self = fs::canonical("/proc/self/exe");
    const char* updater = std::getenv("BENCH_UPDATER");
    f.updater = updater != nullptr ? fs::path(updater) : fs::path(UPDATER_DIST_DIR) / "updater";
    const char* reps_text = std::getenv("BENCH_REPETITIONS");
    const int repetitions = std::max(3, reps_text != nullptr ? std::atoi(reps_text) : 7);
    std::vector<uint64_t> totals = {56, 256};
    if (argc > 1) {
        totals.clear();
        for (int i = 1; i < argc; ++i) totals.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    std::printf("the package's check against sha256sum, and the checked update against "
                "sha256sum -c + cp + sync: processes, interleaved, %d repetitions each\n",
                repetitions);
    for (uint64_t total : totals)
        if (measure(f, total, repetitions) != 0) return 1;
    return 0;
}
