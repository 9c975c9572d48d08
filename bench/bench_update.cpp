// A whole update of 46 files of about 256 MB in all, through the real main
// loop on the headless backend (from "Next >" on the ready page to the
// completed page), against what a user would do by hand: `cp` of the same
// files followed by `sync` (the same 128 KiB read/write loop, in-process,
// then every copy flushed to the disk). The ratio is printed at the end;
// the goal is 1.3 or less. The files go to the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "frame/entry.h"
#include "frame/frame_state.h"
#include "install/file_table.h"
#include "install/package.h"
#include "install/registry.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "wizard/updater.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t TOTAL_BYTES = uint64_t{256} << 20;

// State shared by the whole run: prepare() fills in the paths and the total, both benchmarks read
// them, Reporter adds up the two times, and main prints the ratio and removes root.
struct Setup {
    fs::path root, work, game, copies, previous;
    uint64_t total = 0;
    double update_seconds = 0;
    double copy_seconds = 0;
};
Setup setup;

// Aborts when the file cannot be opened or is written short, so no benchmark runs on incomplete
// input.
void write_file(const fs::path& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// Builds the folders, the 46 sources, the old installation and the package. It leaves the process
// in the work folder, where the package is made and the updates run; main goes back to the
// previous folder at the end.
void prepare() {
    std::random_device random;
    setup.root = fs::temp_directory_path() / ("updater-bench-update-" + std::to_string(random()));
    setup.work = setup.root / "work";
    setup.game = setup.root / "game";
    setup.copies = setup.root / "copies";
    for (const fs::path& folder :
         {setup.work, setup.game / "data", setup.game / "editor", setup.copies})
        fs::create_directories(folder);
    for (const auto& font : fs::directory_iterator(UPDATER_DIST_DIR))
        if (font.path().extension() == ".fnt")
            fs::copy_file(font.path(), setup.work / font.path().filename());

    std::vector<uint64_t> words;
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        // Weights run from 1 to 11, so sizes range from 994,205 bytes (weight 1) to 10,936,259
        // (weight 11). Rounding down leaves the sum slightly under TOTAL_BYTES, which is why the
        // real total is added up below.
        const uint64_t weight = 1 + (static_cast<uint64_t>(i) * 37) % 11;
        const uint64_t size = TOTAL_BYTES * weight / 270;  // the weights add up to 270
        // One word more than the whole ones covers the remainder: 994,205 bytes is 124,275 words
        // and 5 bytes, so 124,276 words are filled and only the first 994,205 bytes written.
        words.resize(size / 8 + 1);
        // The generator's state carries on from file to file, so each file gets different
        // contents.
        for (uint64_t& word : words)
            word = state = state * 6364136223846793005u + 1442695040888963407u;
        write_file(setup.work / INSTALL_FILES[i].file_name, words.data(), size);
        // The subfolder's first character is dropped so that the rest is joined below the game
        // folder; substr(1) would throw on an empty subfolder.
        write_file(setup.game / (std::string(INSTALL_FILES[i].subfolder).substr(1) +
                                 INSTALL_FILES[i].file_name),
                   "old", 3);
        setup.total += size;
    }
    setup.previous = fs::current_path();
    fs::current_path(setup.work);
    if (!pack_update_package()) std::abort();
    // Set before the first registry_write, so that the Location below and the Version of each pass
    // are written with it in place.
    setenv("UPDATER_REGISTRY", (setup.root / "registry").c_str(), 1);
    if (!registry_write(PRODUCT_KEY_NAME, "Location", setup.game.c_str())) std::abort();
}

// Only the steps from the key press to the completed page are timed; start, the pages before and
// the teardown run with the timer paused. The game folder is not reset between passes, so the
// three-byte "old" files are there for the first one only.
void BM_WholeUpdate(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Written again for each pass, so that every update starts from the same recorded version.
        registry_write(PRODUCT_KEY_NAME, "Version", "Version 3.69");
        frame::reset_state();
        platform::headless::HeadlessBackend& backend = platform::headless::select_fresh();
        frame::ProgramRun run;
        run.start({}, []() -> QMIO* { return new (std::nothrow) UPDATER(); });
        auto* updater = static_cast<UPDATER*>(run.object());
        // Also ends when step() returns false, so a program that stops early cannot hang the
        // benchmark.
        while (updater->page != PAGE_READY && run.step()) {
        }
        // Only queued here; the steps of the timed loop below take it up.
        backend.push_key(platform::VKEY_RETURN);
        state.ResumeTiming();
        while (updater->page != PAGE_COMPLETED && run.step()) {
        }
        state.PauseTiming();
        // The page has to be read before finish, whose callback deletes the object.
        if (updater->page != PAGE_COMPLETED) state.SkipWithError("the update did not complete");
        run.finish([](QMIO* app) { delete static_cast<UPDATER*>(app); });
        // The library stops the timer itself when the loop ends and expects it to be running then.
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.total));
}

void BM_CopyAndSync(benchmark::State& state) {
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        std::vector<std::FILE*> copies;
        for (const InstallFile& entry : INSTALL_FILES) {
            std::FILE* from = std::fopen((setup.work / entry.file_name).c_str(), "rb");
            std::FILE* to = std::fopen((setup.copies / entry.file_name).c_str(), "wb");
            if (from == nullptr || to == nullptr) std::abort();
            // A read shorter than the buffer ends the file: 994,205 bytes take seven full reads of
            // 131,072 and an eighth of 76,701. A size that is an exact multiple ends with a read
            // of 0 bytes, which writes nothing.
            for (;;) {
                const size_t got = std::fread(buffer.data(), 1, buffer.size(), from);
                if (got > 0 && std::fwrite(buffer.data(), 1, got, to) != got) std::abort();
                if (got < buffer.size()) break;
            }
            std::fclose(from);
            // Kept open, since flushing needs the open file and comes only after all files are
            // copied, as a `sync` after `cp` would.
            copies.push_back(to);
        }
        for (std::FILE* copy : copies) {
            platform::flush_to_disk(copy);
            std::fclose(copy);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setup.total));
}

// Adds up the time of each side for the ratio.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and median;
            // counting those would add the same passes again.
            if (run.run_type != Run::RT_Iteration) continue;
            const double seconds = run.GetAdjustedRealTime() / 1e9;
            if (run.benchmark_name().find("WholeUpdate") != std::string::npos)
                setup.update_seconds += seconds;
            if (run.benchmark_name().find("CopyAndSync") != std::string::npos)
                setup.copy_seconds += seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// One iteration per repetition makes each whole update a run of its own, which can be interleaved
// with the copies.
BENCHMARK(BM_WholeUpdate)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();
BENCHMARK(BM_CopyAndSync)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime();

int main(int argc, char** argv) {
    // Alternate the two sides, so both see the same machine load and cache.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes right after the program's name, ahead of the user's own arguments. The array is
    // writable because the library takes char pointers.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Comes after Initialize, which exits by itself on --help, so no files are made in that case.
    prepare();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The working folder lies inside root, so it is left before root is removed.
    fs::current_path(setup.previous);
    std::error_code ignored;
    fs::remove_all(setup.root, ignored);
    // Stays 0 when a benchmark filter leaves out the copy side; no ratio is printed then.
    if (setup.copy_seconds > 0)
        std::printf("whole update / (cp + sync): %.2f (goal: 1.3 or less)\n",
                    setup.update_seconds / setup.copy_seconds);
    return 0;
}
