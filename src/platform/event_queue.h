// The events a backend has made of its system's messages, waiting to be
// handed out one at a time, with the rules every backend follows: a paint
// request is owed rather than queued and comes out once nothing else waits,
// so any number of requests in between draw the page once; a flood of input
// beyond the queue's room loses its newest events.
#pragma once

#include "platform/platform.h"

namespace platform {

class EventQueue {
public:
    static constexpr int CAPACITY = 64;

    // Queues an event; a paint event is taken as a paint request.
    void push(const Event& event);
    void push(EventType type);
    // Queues the pointer's move to (x, y) in the client area.
    void push_mouse_move(int x, int y);
    void request_paint() { paint_owed = true; }

    // Whether events wait in the queue itself (an owed paint aside): a
    // backend converts its system's messages until one does.
    bool has_queued() const { return count > 0; }
    // Call once the system's messages are converted. An owed paint joins the
    // queue when nothing else waits; true when an event is ready.
    bool ready();
    // Hands out the oldest ready event; false when none is ready.
    bool take(Event& event);
    // Nothing queued and no paint owed: a wait may sleep.
    bool idle() const { return count == 0 && !paint_owed; }
    // Forgets everything (the window is gone).
    void clear();

private:
    Event events[CAPACITY];
    int head = 0;
    int count = 0;
    bool paint_owed = false;
};

}  // namespace platform
