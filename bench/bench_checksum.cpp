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
#include "process_timing.h"

namespace fs = std::filesystem;
using bench::Figures;
using bench::Time;

namespace {

Time run(const std::vector<std::string>& argv, const fs::path& folder,
         const std::vector<std::string>& env = {}) {
    return bench::run(argv, folder, env, nullptr, true);
}

void print(const char* label, const char* side, const Figures& f) {
    const bench::Spread wall = bench::spread(f.wall);
    const bench::Spread cpu = bench::spread(f.cpu);
    std::printf(
        "  %-7s %-36s wall min %8.1f median %8.1f max %8.1f | cpu min %8.1f median %8.1f max "
        "%8.1f ms\n",
        label, side, wall.min * 1e3, wall.median * 1e3, wall.max * 1e3, cpu.min * 1e3,
        cpu.median * 1e3, cpu.max * 1e3);
}

double median(const std::vector<double>& values) { return bench::median(values); }

struct Fixture {
    fs::path self, updater, root, work, unchecked, old, game, copies, registry;
    std::vector<std::string> headless;
    std::vector<std::vector<std::string>> cps;
};

// The old installation (other bytes, the new files' sizes) in base, and the
// key saying Version 3.69, all on the disk.
void reset_targets(const Fixture& f, const fs::path& base) {
    for (const InstallFile& entry : INSTALL_FILES)
        fs::copy_file(f.old / entry.file_name, base / bench::relative(entry),
                      fs::copy_options::overwrite_existing);
    std::ofstream(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg", std::ios::trunc)
        << "Version=Version 3.69\nLocation=" << f.game.string() << "\n";
    run({"sync"}, f.root);
}

Time check_by_program(const Fixture& f) { return run({f.self.string(), "--check"}, f.work); }

Time check_by_sha256sum(const Fixture& f) { return run({"sha256sum", "update.dat"}, f.work); }

Time update_checked(const Fixture& f) {
    reset_targets(f, f.game);
    return run({f.updater.string(), "-silent"}, f.work, f.headless);
}

Time update_unchecked(const Fixture& f) {
    reset_targets(f, f.game);
    return run({f.updater.string(), "-silent"}, f.unchecked, f.headless);
}

Time by_hand(const Fixture& f) {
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
        const uint64_t size = bench::entry_size(i, total_mb << 20);
        bench::write_bytes(f.work / INSTALL_FILES[i].file_name, size, state);
        bench::write_bytes(f.old / INSTALL_FILES[i].file_name, size, state);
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
    if (!bench::interleave(
            {[&] { return check_by_program(f); }, [&] { return check_by_sha256sum(f); }},
            repetitions, check)) {
        std::fprintf(stderr, "a check failed\n");
        return 1;
    }
    print("check", "updater's check (SHA-256, compare)", check[0]);
    print("", "sha256sum update.dat", check[1]);
    std::printf(
        "  check / sha256sum, ratio of medians: wall %.2f (%.0f MB/s against %.0f MB/s), cpu "
        "%.2f\n",
        median(check[0].wall) / median(check[1].wall), package_mb / median(check[0].wall),
        package_mb / median(check[1].wall), median(check[0].cpu) / median(check[1].cpu));
    std::vector<Figures> update;
    if (!bench::interleave({[&] { return update_checked(f); }, [&] { return by_hand(f); },
                            [&] { return update_unchecked(f); }},
                           repetitions, update)) {
        std::fprintf(stderr, "an update failed\n");
        return 1;
    }
    print("update", "updater -silent, checked", update[0]);
    print("", "sha256sum -c + cp + sync", update[1]);
    print("", "updater -silent, no checksum file", update[2]);
    std::printf(
        "  checked update / (sha256sum -c + cp + sync), ratio of medians: wall %.2f, cpu %.2f; "
        "the check adds %.1f ms wall, %.1f ms cpu to the update's medians\n",
        median(update[0].wall) / median(update[1].wall),
        median(update[0].cpu) / median(update[1].cpu),
        (median(update[0].wall) - median(update[2].wall)) * 1e3,
        (median(update[0].cpu) - median(update[2].cpu)) * 1e3);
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
    std::printf(
        "the package's check against sha256sum, and the checked update against "
        "sha256sum -c + cp + sync: processes, interleaved, %d repetitions each\n",
        repetitions);
    for (uint64_t total : totals)
        if (measure(f, total, repetitions) != 0) return 1;
    return 0;
}
