// The event queue every backend hands its events out of: repeated paint
// requests draw once, after everything else that waits; a flood loses its
// newest events; a window that goes takes its events with it.
#include <gtest/gtest.h>

#include <string>

#include "platform/event_queue.h"

namespace {

using platform::Event;
using platform::EventQueue;
using platform::EventType;

Event key(int32_t code) {
    Event event;
    event.type = EventType::key_down;
    event.key = code;
    return event;
}

// What the queue hands out, one letter per event: P paint, K key (with its
// code), C close, M mouse move.
std::string drain(EventQueue& queue) {
    std::string out;
    Event event;
    while (queue.take(event)) {
        switch (event.type) {
        case EventType::paint: out += 'P'; break;
        case EventType::key_down: out += 'K' + std::to_string(event.key); break;
        case EventType::close: out += 'C'; break;
        case EventType::mouse_move: out += 'M'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

TEST(EventQueue, PaintRequestsMergeAndComeOutOnceNothingElseWaits) {
    EventQueue queue;
    queue.request_paint();
    queue.push(key(1));
    Event paint;
    paint.type = EventType::paint;
    queue.push(paint);  // a paint event is a request like any other
    queue.push(EventType::close);
    queue.request_paint();
    EXPECT_FALSE(queue.idle());
    EXPECT_EQ(drain(queue), "K1CP");
    EXPECT_TRUE(queue.idle());

    // A request made while the paint already waits at the head is a new one.
    queue.request_paint();
    ASSERT_TRUE(queue.ready());
    queue.request_paint();
    queue.push(key(2));
    EXPECT_EQ(drain(queue), "PK2P");
}

TEST(EventQueue, OwedPaintAloneIsReadyButNotQueued) {
    EventQueue queue;
    EXPECT_TRUE(queue.idle());
    EXPECT_FALSE(queue.ready());
    queue.request_paint();
    // A backend keeps converting its system's messages while only a paint is owed.
    EXPECT_FALSE(queue.has_queued());
    EXPECT_FALSE(queue.idle());
    queue.push(EventType::mouse_move);
    EXPECT_TRUE(queue.has_queued());
    EXPECT_EQ(drain(queue), "MP");
}

TEST(EventQueue, AFloodLosesItsNewestEventsButNotThePaint) {
    EventQueue queue;
    for (int i = 0; i < EventQueue::CAPACITY + 5; ++i) queue.push(key(i));
    queue.request_paint();
    std::string expected;
    for (int i = 0; i < EventQueue::CAPACITY; ++i) expected += 'K' + std::to_string(i);
    EXPECT_EQ(drain(queue), expected + "P");
}

TEST(EventQueue, ClearForgetsQueuedEventsAndTheOwedPaint) {
    EventQueue queue;
    queue.push(key(1));
    queue.request_paint();
    queue.clear();
    EXPECT_TRUE(queue.idle());
    EXPECT_EQ(drain(queue), "");
    queue.push(key(2));  // usable again, from the start
    EXPECT_EQ(drain(queue), "K2");
}

}  // namespace
