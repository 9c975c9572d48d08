// What the disk under the measured folder did while a side ran: bytes
// written, bytes discarded and cache flushes, from the kernel's counters of
// the block device (/sys/dev/block/MAJOR:MINOR/stat). The wall time of a
// side that writes the same bytes as another is decided by these: each flush
// waits for the disk's cache, each discard for the blocks it frees.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

struct DiskWork {
    double written_mb = 0;
    double discarded_mb = 0;
    long flushes = 0;
    DiskWork& operator+=(const DiskWork& other) {
        written_mb += other.written_mb;
        discarded_mb += other.discarded_mb;
        flushes += other.flushes;
        return *this;
    }
};

// The counters' file watched; empty when the device is not known (a FUSE
// file system has none of its own: give BENCH_DEVICE then).
inline std::string& watched_device_stat() {
    static std::string path;
    return path;
}

// Watches the block device holding path (a block device node: that device).
// False, watching nothing, when the kernel keeps no counters for it.
inline bool watch_device_of(const std::string& path) {
    watched_device_stat().clear();
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    const dev_t device = S_ISBLK(info.st_mode) ? info.st_rdev : info.st_dev;
    if (major(device) == 0) return false;  // no block device behind it (FUSE, tmpfs)
    const std::string stat_path = "/sys/dev/block/" + std::to_string(major(device)) + ":" +
                                  std::to_string(minor(device)) + "/stat";
    if (!std::ifstream(stat_path)) return false;
    watched_device_stat() = stat_path;
    return true;
}

// The watched device's counters now (all zero when none is watched). The
// fields: reads, merges, sectors, ticks; writes, merges, sectors, ticks; in
// flight, io ticks, queue time; discards, merges, sectors, ticks; flushes,
// ticks. Sectors are 512 bytes whatever the device's own size.
inline DiskWork disk_counters() {
    DiskWork work;
    if (watched_device_stat().empty()) return work;
    std::ifstream in(watched_device_stat());
    std::vector<unsigned long long> fields;
    unsigned long long value = 0;
    while (in >> value) fields.push_back(value);
    if (fields.size() < 17) return work;
    work.written_mb = static_cast<double>(fields[6]) * 512 / (1 << 20);
    work.discarded_mb = static_cast<double>(fields[13]) * 512 / (1 << 20);
    work.flushes = static_cast<long>(fields[15]);
    return work;
}

inline DiskWork operator-(const DiskWork& after, const DiskWork& before) {
    DiskWork work;
    work.written_mb = after.written_mb - before.written_mb;
    work.discarded_mb = after.discarded_mb - before.discarded_mb;
    work.flushes = after.flushes - before.flushes;
    return work;
}

// The median of each counter over the runs of one side, as a phrase
// ("257.1 MB written, 5 flushes, 256.0 MB discarded"); empty when no device
// is watched.
inline std::string disk_phrase(const std::vector<DiskWork>& runs) {
    if (watched_device_stat().empty() || runs.empty()) return "";
    const auto median_of = [&](auto field) {
        std::vector<double> values;
        for (const DiskWork& run : runs) values.push_back(field(run));
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    };
    char text[160];
    std::snprintf(text, sizeof text, "%.1f MB written, %.0f flushes, %.1f MB discarded",
                  median_of([](const DiskWork& w) { return w.written_mb; }),
                  median_of([](const DiskWork& w) { return static_cast<double>(w.flushes); }),
                  median_of([](const DiskWork& w) { return w.discarded_mb; }));
    return text;
}

}  // namespace bench
