// Packing and extracting 46 files of about 256 MB in all, against the plain
// copies a user would make instead: `cat` of the files into one file for
// packing, `cp` of each file for extracting. Both references are the same
// read/write loop those tools run (128 KiB at a time), done in-process.
// At the end the throughput ratios are printed; the goal is 0.8 or more.
// The files go to the temporary folder (TMPDIR, else /tmp).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "install/package.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t TOTAL_BYTES = uint64_t{256} << 20;
constexpr size_t REFERENCE_BUFFER = 128 * 1024;

struct Setup {
    fs::path folder;
    fs::path previous;
    uint64_t total = 0;
};
Setup setup;

void make_files() {
    std::random_device random;
    setup.folder = fs::temp_directory_path() / ("updater-bench-" + std::to_string(random()));
    fs::create_directories(setup.folder / "extract");
    fs::create_directories(setup.folder / "cp");
    setup.previous = fs::current_path();
    fs::current_path(setup.folder);

    // Uneven sizes, as real game files are.
    uint64_t weights[INSTALL_FILE_COUNT];
    uint64_t weight_sum = 0;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) weight_sum += weights[i] = 1 + (i * 37) % 11;
    std::vector<uint64_t> words;
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        const uint64_t size = i + 1 < INSTALL_FILE_COUNT ? TOTAL_BYTES * weights[i] / weight_sum
                                                         : TOTAL_BYTES - setup.total;
        words.resize(size / 8 + 1);
        for (uint64_t& word : words) word = state = state * 6364136223846793005u + 1442695040888963407u;
        std::FILE* file = std::fopen(INSTALL_FILES[i].file_name, "wb");
        if (file == nullptr || std::fwrite(words.data(), 1, size, file) != size) std::abort();
        std::fclose(file);
        setup.total += size;
    }
}

void remove_files() {
    fs::current_path(setup.previous);
    std::error_code ignored;
    fs::remove_all(setup.folder, ignored);
}

bool copy_stream(std::FILE* from, std::FILE* to, std::vector<char>& buffer) {
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), from);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, to) != got) return false;
        if (got < buffer.size()) return std::ferror(from) == 0;
    }
}

void BM_Pack(benchmark::State& state) {
    for (auto _ : state)
        if (!pack_update_package()) state.SkipWithError("packing failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.total));
}

void BM_CatReference(benchmark::State& state) {
    std::vector<char> buffer(REFERENCE_BUFFER);
    for (auto _ : state) {
        std::FILE* out = std::fopen("cat.out", "wb");
        bool ok = out != nullptr;
        for (int i = 0; ok && i < INSTALL_FILE_COUNT; ++i) {
            std::FILE* in = std::fopen(INSTALL_FILES[i].file_name, "rb");
            ok = in != nullptr && copy_stream(in, out, buffer);
            if (in != nullptr) std::fclose(in);
        }
        if (out != nullptr) ok = std::fclose(out) == 0 && ok;
        if (!ok) state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.total));
}


void BM_ExtractAll(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
            const std::string target = std::string("extract/") + INSTALL_FILES[i].file_name;
            bool source_problem = false;
            if (!extract_file(i, target.c_str(), source_problem))
                state.SkipWithError("extraction failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.total));
}

void BM_CpReference(benchmark::State& state) {
    std::vector<char> buffer(REFERENCE_BUFFER);
    for (auto _ : state) {
        for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
            const std::string target = std::string("cp/") + INSTALL_FILES[i].file_name;
            std::FILE* in = std::fopen(INSTALL_FILES[i].file_name, "rb");
            std::FILE* out = std::fopen(target.c_str(), "wb");
            bool ok = in != nullptr && out != nullptr && copy_stream(in, out, buffer);
            if (in != nullptr) std::fclose(in);
            if (out != nullptr) ok = std::fclose(out) == 0 && ok;
            if (!ok) state.SkipWithError("cp failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.total));
}

// Repetitions run interleaved in random order (see main), so a busy machine
// slows the measured code and its reference alike; the ratios use the best
// repetition of each.
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5)->Repetitions(5);
BENCHMARK(BM_CatReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5)->Repetitions(5);
BENCHMARK(BM_ExtractAll)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5)->Repetitions(5);
BENCHMARK(BM_CpReference)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5)->Repetitions(5);

// Keeps the best time per iteration of every benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best_seconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            double& best = best_seconds.try_emplace(run.run_name.function_name, seconds).first->second;
            if (seconds < best) best = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_ratio(const char* what, const char* measured, const char* reference) {
        const auto a = best_seconds.find(measured);
        const auto b = best_seconds.find(reference);
        if (a == best_seconds.end() || b == best_seconds.end()) return;
        const double mb = static_cast<double>(setup.total) / 1e6;
        std::printf("%-16s %8.0f MB/s vs %8.0f MB/s reference: %.2fx (goal 0.80x)\n", what,
                    mb / a->second, mb / b->second, b->second / a->second);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Interleaved unless the command line says otherwise (it is read later,
    // so it wins).
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    make_files();
    // The extraction reads the package the first packing leaves.
    if (!pack_update_package()) {
        std::fprintf(stderr, "packing failed\n");
        remove_files();
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("packing", "BM_Pack", "BM_CatReference");
    reporter.print_ratio("extracting", "BM_ExtractAll", "BM_CpReference");
    remove_files();
    benchmark::Shutdown();
    return 0;
}
