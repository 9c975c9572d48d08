// Arbitrary bytes as "update.dat" for the real installation run: the check
// before the first file must let through exactly the packages whose every
// image can be read, and then every target must hold exactly its image; a
// package it refuses must leave every target untouched. The header check of
// the shipped table runs from memory on every input; the run itself uses a
// table of three entries (one per target folder), so that a package it
// takes costs three replacements, not 46. The folders live in memory
// (/dev/shm) and exist only while the fuzzer runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "install/file_table.h"
#include "install/install_run.h"
#include "install/package_header.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    fs::path root, work, game;
    Scratch() {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("updater-fuzz-run-" + std::to_string(std::random_device()()));
        work = root / "work";
        game = root / "game";
        fs::create_directories(work);
        fs::create_directories(game / "data");
        setenv("UPDATER_REGISTRY", (root / "registry").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string target_of(const InstallFile& entry) {
    return std::string(entry.subfolder).substr(1) + entry.file_name;
}

const InstallFile FUZZ_ENTRIES[] = {
    {"st0102.exe", "/"}, {"club.dat", "/data/"}, {"faq.txt", "/editor/"}};
const InstallTable FUZZ_TABLE{FUZZ_ENTRIES, 3};

void write_markers(const Scratch& scratch) {
    for (const InstallFile& entry : FUZZ_ENTRIES) {
        fs::create_directories((scratch.game / target_of(entry)).parent_path());
        std::ofstream(scratch.game / target_of(entry), std::ios::binary | std::ios::trunc) << "old";
    }
}

// A package the check takes never sends a read past its end.
void check_shipped_header(const uint8_t* data, size_t size) {
    const InstallTable& table = shipped_install_table();
    if (size < PACKAGE_HEADER_SIZE) return;
    PackageHeader header;
    std::memcpy(header.bytes, data, PACKAGE_HEADER_SIZE);
    if (!header.complete(table, static_cast<int64_t>(size))) return;
    for (int i = 0; i < table.count; ++i) {
        const int64_t offset = header.image_offset(table, i);
        if (header.slot(i) < 0 || offset < static_cast<int64_t>(PACKAGE_HEADER_SIZE) ||
            offset + header.slot(i) > static_cast<int64_t>(size))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Scratch scratch;
    static const bool markers = (write_markers(scratch), true);
    (void)markers;
    check_shipped_header(data, size);

    const InstallTable& table = FUZZ_TABLE;
    const size_t header_size = PackageHeader::size(table);
    std::ofstream(scratch.work / "update.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PackageHeader header;
    const bool whole_header = size >= header_size;
    if (whole_header) std::memcpy(header.bytes, data, header_size);
    const bool readable = whole_header && header.complete(table, static_cast<int64_t>(size));

    const fs::path previous = fs::current_path();
    fs::current_path(scratch.work);
    StepOutcome outcome = StepOutcome::progressed;
    {
        InstallRun run(table);
        for (int steps = 0; outcome == StepOutcome::progressed && steps < 10; ++steps)
            outcome = run.step(scratch.game.c_str(), "readme_eng.txt").outcome;
    }
    fs::current_path(previous);

    if (!readable) {
        if (outcome != StepOutcome::source_problem) std::abort();
        for (const InstallFile& entry : FUZZ_ENTRIES)
            if (read_all(scratch.game / target_of(entry)) != "old") std::abort();
        return 0;
    }
    if (outcome != StepOutcome::completed) std::abort();
    for (int i = 0; i < table.count; ++i) {
        const int64_t offset = header.image_offset(table, i);
        const std::string expected(reinterpret_cast<const char*>(data) + offset,
                                   static_cast<size_t>(header.slot(i)));
        if (read_all(scratch.game / target_of(table.entries[i])) != expected) std::abort();
    }
    write_markers(scratch);
    return 0;
}
