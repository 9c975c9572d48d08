// The fixture of the benchmarks that run whole updates: a working folder
// with the fonts, the 46 new files and the package -pack made of them (with
// its update.dat.sha256), a second working folder with the same package and
// no checksum file, an old installation whose files have the new files'
// sizes and other bytes, the key saying Version 3.69, and a folder for the
// same files copied by hand.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "install/file_table.h"
#include "process_timing.h"

namespace bench {

struct UpdateFixture {
    fs::path root;       // everything below
    fs::path checked;    // fonts, new files, update.dat and update.dat.sha256
    fs::path unchecked;  // fonts and the same update.dat, no checksum file
    fs::path old, game, copies, registry;
    std::vector<std::string> env;              // the program's backend and key file
    std::vector<std::vector<std::string>> cps;  // by hand: one cp per target folder
};

// The old targets in base (the installation or the copies), and the key
// saying Version 3.69, all on the disk.
inline void reset_targets(const UpdateFixture& f, const fs::path& base) {
    for (const InstallFile& entry : INSTALL_FILES)
        fs::copy_file(f.old / entry.file_name, base / relative(entry),
                      fs::copy_options::overwrite_existing);
    std::ofstream(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg", std::ios::trunc)
        << "Version=Version 3.69\nLocation=" << f.game.string() << "\n";
    run({"sync"}, f.root);
}

// Whether the last update recorded the new version.
inline bool update_done(const UpdateFixture& f) {
    std::ifstream in(f.registry / "Software" / "Quillmoor Ltd" / "Stadiora 01-02.reg");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("Version=Version 3.9.68") != std::string::npos;
}

// Made below base in a folder named after name; packed by updater, whose
// folder holds the fonts. False (said on stderr) when packing failed.
inline bool make_update_fixture(UpdateFixture& f, const fs::path& base, const std::string& name,
                                const fs::path& updater, uint64_t total_mb) {
    f.root = base / ("updater-bench-" + name + "-" + std::to_string(std::random_device()()));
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
    for (const auto& font : fs::directory_iterator(updater.parent_path()))
        if (font.path().extension() == ".fnt") {
            fs::copy_file(font.path(), f.checked / font.path().filename());
            fs::copy_file(font.path(), f.unchecked / font.path().filename());
        }
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < INSTALL_FILE_COUNT; ++i) {
        const uint64_t size = entry_size(i, total_mb << 20);
        write_bytes(f.checked / INSTALL_FILES[i].file_name, size, state);
        write_bytes(f.old / INSTALL_FILES[i].file_name, size, state);
    }
    f.env = {"UPDATER_BACKEND=headless", "UPDATER_REGISTRY=" + f.registry.string()};
    if (run({updater.string(), "-pack", "-silent"}, f.checked, f.env).wall < 0 ||
        !fs::exists(f.checked / "update.dat.sha256")) {
        std::fprintf(stderr, "packing failed\n");
        return false;
    }
    // The same package without its checksum file (the same bytes: a link).
    fs::create_hard_link(f.checked / "update.dat", f.unchecked / "update.dat");
    f.cps.clear();
    for (const char* folder : {"/", "/data/", "/editor/"}) {
        std::vector<std::string> cp = {"cp"};
        for (const InstallFile& entry : INSTALL_FILES)
            if (std::strcmp(entry.subfolder, folder) == 0)
                cp.push_back((f.checked / entry.file_name).string());
        cp.push_back((f.copies / (std::string(folder).substr(1))).string() + "/");
        f.cps.push_back(cp);
    }
    return true;
}

// What a user would do by hand, timed from fresh old copies: `cp` of the 46
// files into the same layout and `sync`, after `sha256sum -c` of the package
// when with_checksum.
inline Time by_hand(const UpdateFixture& f, bool with_checksum) {
    reset_targets(f, f.copies);
    Time time;
    if (with_checksum)
        time += run({"sha256sum", "--quiet", "--strict", "-c", "update.dat.sha256"}, f.checked);
    for (const auto& cp : f.cps) time += run(cp, f.root);
    time += run({"sync"}, f.root);
    return time;
}

// The update (`updater -silent`) started in work (f.checked or f.unchecked)
// over the old installation; wall is negative when it did not complete.
inline Time update(const UpdateFixture& f, const fs::path& program, const fs::path& work,
                   bool quiet = false) {
    reset_targets(f, f.game);
    Time time = run({program.string(), "-silent"}, work, f.env, nullptr, quiet);
    if (time.wall < 0 || !update_done(f)) {
        std::fprintf(stderr, "the update did not complete\n");
        time.wall = -1;
    }
    return time;
}

}  // namespace bench
