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
#include <string>
#include <vector>

#include "install/file_table.h"
#include "install/package_check.h"
#include "process_timing.h"
#include "update_fixture.h"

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

struct Fixture : bench::UpdateFixture {
    fs::path self, updater;
};

Time check_by_program(const Fixture& f) { return run({f.self.string(), "--check"}, f.checked); }

Time check_by_sha256sum(const Fixture& f) { return run({"sha256sum", "update.dat"}, f.checked); }

Time update_checked(const Fixture& f) { return bench::update(f, f.updater, f.checked, true); }

Time update_unchecked(const Fixture& f) { return bench::update(f, f.updater, f.unchecked, true); }

int measure(Fixture f, uint64_t total_mb, int repetitions) {
    if (!bench::make_update_fixture(f, fs::temp_directory_path(), "checksum", f.updater, total_mb))
        return 1;

    const double package_mb = static_cast<double>(fs::file_size(f.checked / "update.dat")) / 1e6;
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
    if (!bench::interleave({[&] { return update_checked(f); }, [&] { return bench::by_hand(f, true); },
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
