// `updater -pack` against `cat` of the same 46 files into one file followed
// by `sync` of that file, each run as its own process, as a user would time
// them: -pack makes its package durable itself (the file and its folder
// entry flushed), so nothing is added to it. The two alternate, repetition
// by repetition, each going first in turn, so a busy machine slows both
// alike; each repetition starts with the outputs removed and the disk idle.
// Printed per total size: min, median and max of each, the ratio of the
// medians (pack time / cat time, so at most 1.00 means the packer keeps up
// with cat) with the spread of the ratios pair by pair, and the peak
// resident memory of the packing process.
//
//   bench_package [--repetitions N] [--with-1g] [--updater PATH] [MB ...]
//
// --updater measures another build of the program (this build's by default).
// Sizes: 46 x 1 byte, 32 MB and 256 MB (1 GB added with --with-1g), or the
// totals given in MB (0 meaning 46 x 1 byte). The files go to
// the temporary folder (TMPDIR, else /tmp): up to three times the total.
#include <fcntl.h>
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
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    double seconds = 0;
    long peak_kib = 0;
};

// Runs argv in folder, its standard output into stdout_path when given (no
// shell in between), the program on its headless backend when headless is
// set; exits the benchmark when it fails. The child's wall-clock time and
// peak resident memory.
Outcome run(const std::vector<std::string>& argv, const fs::path& folder,
            const char* stdout_path = nullptr, bool headless = false) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (stdout_path != nullptr) {
            const int fd = open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
        }
        if (headless) {
            // No display needed; the "Setup" box would go to standard error.
            setenv("UPDATER_BACKEND", "headless", 1);
            const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null < 0 || dup2(null, 2) < 0) _exit(126);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) std::abort();
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0].c_str(), status);
        std::exit(1);
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

// The 46 source files, uneven sizes as real game files are, total bytes in all.
std::vector<std::string> make_sources(const fs::path& folder, uint64_t total) {
    std::vector<std::string> names;
    uint64_t weights[INSTALL_FILE_COUNT];
    uint64_t weight_sum = 0;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) weight_sum += weights[i] = 1 + (i * 37) % 11;
    uint64_t written = 0;
    uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<uint64_t> words(1 << 17);
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        uint64_t size = total == INSTALL_FILE_COUNT ? 1 : total * weights[i] / weight_sum;
        if (i + 1 == INSTALL_FILE_COUNT) size = total - written;
        names.push_back(INSTALL_FILES[i].file_name);
        std::FILE* file = std::fopen((folder / names.back()).c_str(), "wb");
        if (file == nullptr) std::abort();
        for (uint64_t left = size; left > 0;) {
            for (uint64_t& word : words)
                word = state = state * 6364136223846793005u + 1442695040888963407u;
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, words.size() * 8));
            if (std::fwrite(words.data(), 1, chunk, file) != chunk) std::abort();
            left -= chunk;
        }
        std::fclose(file);
        written += size;
    }
    return names;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    std::string size;
    double pack_min, pack_median, pack_max, cat_min, cat_median, cat_max;
    double pair_min, pair_max;  // pack / cat, repetition by repetition
    long pack_peak_kib, cat_peak_kib;
};

Row measure(const std::string& label, uint64_t total, int repetitions, const fs::path& updater) {
    std::random_device random;
    const fs::path folder =
        fs::temp_directory_path() / ("updater-bench-pack-" + std::to_string(random()));
    fs::create_directories(folder);
    for (const auto& font : fs::directory_iterator(UPDATER_DIST_DIR))
        if (font.path().extension() == ".fnt")
            fs::copy_file(font.path(), folder / font.path().filename());
    std::vector<std::string> cat = {"cat"};
    for (const std::string& name : make_sources(folder, total)) cat.push_back(name);
    const std::vector<std::string> pack = {updater.string(), "-pack"};

    // One untimed round of each, so both start from a warm cache.
    run(pack, folder, nullptr, true);
    run(cat, folder, "cat.out");
    if (fs::file_size(folder / "update.dat") != PACKAGE_HEADER_SIZE + total ||
        fs::file_size(folder / "cat.out") != total) {
        std::fprintf(stderr, "wrong output size\n");
        std::exit(1);
    }
    std::vector<double> pack_seconds;
    std::vector<double> cat_seconds;
    long pack_peak = 0;
    long cat_peak = 0;
    for (int r = 0; r < repetitions; ++r) {
        for (int which = 0; which < 2; ++which) {
            // Alternate which goes first.
            const bool packing = (which + r) % 2 == 0;
            fs::remove(folder / "update.dat");
            fs::remove(folder / "cat.out");
            run({"sync"}, folder);
            if (packing) {
                const Outcome outcome = run(pack, folder, nullptr, true);
                pack_seconds.push_back(outcome.seconds);
                pack_peak = std::max(pack_peak, outcome.peak_kib);
            } else {
                const Outcome outcome = run(cat, folder, "cat.out");
                cat_seconds.push_back(outcome.seconds + run({"sync", "cat.out"}, folder).seconds);
                cat_peak = std::max(cat_peak, outcome.peak_kib);
            }
        }
    }
    fs::remove_all(folder);
    std::vector<double> pairs;
    for (size_t r = 0; r < pack_seconds.size(); ++r)
        pairs.push_back(pack_seconds[r] / cat_seconds[r]);
    return {label,
            *std::min_element(pack_seconds.begin(), pack_seconds.end()),
            median(pack_seconds),
            *std::max_element(pack_seconds.begin(), pack_seconds.end()),
            *std::min_element(cat_seconds.begin(), cat_seconds.end()),
            median(cat_seconds),
            *std::max_element(cat_seconds.begin(), cat_seconds.end()),
            *std::min_element(pairs.begin(), pairs.end()),
            *std::max_element(pairs.begin(), pairs.end()),
            pack_peak,
            cat_peak};
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 9;
    bool with_1g = false;
    std::vector<uint64_t> totals_mb;  // chosen sizes, 0 meaning 46 x 1 byte
    fs::path updater = fs::path(UPDATER_DIST_DIR) / "updater";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with-1g") == 0) {
            with_1g = true;
        } else if (std::strcmp(argv[i], "--updater") == 0 && i + 1 < argc) {
            updater = fs::absolute(argv[++i]);
        } else if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
            repetitions = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            totals_mb.push_back(std::strtoull(argv[i], nullptr, 10));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--repetitions N] [--with-1g] [--updater PATH] [MB ...]\n",
                         argv[0]);
            return 2;
        }
    }
    struct Size {
        const char* label;
        uint64_t total;
    };
    std::vector<Size> sizes = {{"46 x 1 B", INSTALL_FILE_COUNT},
                               {"32 MB", uint64_t{32} << 20},
                               {"256 MB", uint64_t{256} << 20}};
    if (with_1g) sizes.push_back({"1 GB", uint64_t{1} << 30});
    std::vector<std::string> labels;
    for (uint64_t mb : totals_mb) labels.push_back(std::to_string(mb) + " MB");
    if (!totals_mb.empty()) sizes.clear();
    for (size_t k = 0; k < totals_mb.size(); ++k)
        sizes.push_back(
            {labels[k].c_str(), totals_mb[k] == 0 ? INSTALL_FILE_COUNT : totals_mb[k] << 20});

    std::printf("%s -pack against cat + sync of its output in %s, %d repetitions, interleaved\n",
                updater.c_str(), fs::temp_directory_path().c_str(), repetitions);
    std::printf("%-9s %24s %24s %16s %10s %10s\n", "total", "pack min/med/max ms",
                "cat+sync min/med/max ms", "pack/cat (pairs)", "pack peak", "cat peak");
    for (const Size& size : sizes) {
        const Row row = measure(size.label, size.total, repetitions, updater);
        std::printf(
            "%-9s %7.1f %7.1f %8.1f %7.1f %7.1f %8.1f %5.2f (%.2f-%.2f) %7.1f MB %7.1f MB\n",
            row.size.c_str(), row.pack_min * 1e3, row.pack_median * 1e3, row.pack_max * 1e3,
            row.cat_min * 1e3, row.cat_median * 1e3, row.cat_max * 1e3,
            row.pack_median / row.cat_median, row.pair_min, row.pair_max,
            static_cast<double>(row.pack_peak_kib) / 1024.0,
            static_cast<double>(row.cat_peak_kib) / 1024.0);
        std::fflush(stdout);
    }
    std::printf(
        "pack/cat is the ratio of the medians (the ratios pair by pair in brackets): 1.00 or less "
        "means -pack is at least as fast as cat + sync;\n"
        "peak is the largest resident memory of the process (goal for -pack: under 16 MB).\n");
    return 0;
}
