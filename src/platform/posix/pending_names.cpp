// A fixed table, so that dropping needs no allocation and no lock: it runs
// from inside the display library when the display is lost, and the program
// ends right after it.
#include "platform/posix/pending_names.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

// More than the program ever has pending at once: a whole group of copies
// waiting for one flush (up to one per entry of the install table, 46) where
// they wait under names, with room to spare.
constexpr int SLOTS = 64;

enum SlotState : int { FREE, FILLING, LIVE };

struct Slot {
    std::atomic<int> state{FREE};
    // A child forked from the program (SDL shows its message boxes from
    // one) that loses the display must leave its parent's files alone.
    pid_t owner = 0;
    char path[PATH_MAX];
};

Slot slots[SLOTS];

}  // namespace

namespace posix {

int pending_name_add(const char* path) {
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX) return -1;
    for (int i = 0; i < SLOTS; ++i) {
        int expected = FREE;
        if (!slots[i].state.compare_exchange_strong(expected, FILLING)) continue;
        slots[i].owner = getpid();
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(LIVE, std::memory_order_release);
        return i;
    }
    return -1;
}

void pending_name_remove(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    // A slot being dropped right now is freed by the drop.
    int expected = LIVE;
    slots[slot].state.compare_exchange_strong(expected, FREE, std::memory_order_acq_rel);
}

}  // namespace posix

void pending_files_drop_all() {
    const pid_t self = getpid();
    for (Slot& slot : slots) {
        int expected = LIVE;
        if (!slot.state.compare_exchange_strong(expected, FILLING, std::memory_order_acquire))
            continue;
        if (slot.owner == self) unlink(slot.path);
        slot.state.store(FREE, std::memory_order_release);
    }
}

}  // namespace platform
