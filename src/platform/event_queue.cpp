/*
 * A ring buffer of events plus one flag for an owed paint, which ready() turns into a real event
 * only once the ring is empty.
 */
#include "platform/event_queue.h"

namespace platform {

void EventQueue::push(const Event& event) {
    if (event.type == EventType::paint) {
        request_paint();
        return;
    }
    if (count == CAPACITY) return;
    // The slot wraps round: with head 62 and count 3 the event goes to slot 1.
    events[(head + count) % CAPACITY] = event;
    ++count;
}

void EventQueue::push(EventType type) {
    Event event;
    event.type = type;
    push(event);
}

void EventQueue::push_mouse_move(int x, int y) {
    Event event;
    event.type = EventType::mouse_move;
    event.x = static_cast<int16_t>(x);
    event.y = static_cast<int16_t>(y);
    push(event);
}

bool EventQueue::ready() {
    if (count == 0 && paint_owed) {
        // Cleared as the paint is queued, so a request made while it waits there is owed anew.
        paint_owed = false;
        Event paint;
        paint.type = EventType::paint;
        events[head] = paint;
        count = 1;
    }
    return count > 0;
}

bool EventQueue::take(Event& event) {
    if (!ready()) return false;
    event = events[head];
    head = (head + 1) % CAPACITY;
    --count;
    return true;
}

void EventQueue::clear() {
    head = count = 0;
    paint_owed = false;
}

}  // namespace platform
