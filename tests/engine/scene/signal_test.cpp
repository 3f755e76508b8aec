/*
 * Checks how a signal calls, keeps and drops its slots, both plain lambdas and slots tied to a
 * Node. Connections are made with connect, driven with emit, and judged by counters or logs that
 * the lambdas capture by reference. Many of the tests change things while an emit is still
 * running: a slot disconnects, emits again, frees a receiver or destroys the signal itself.
 */
#include "engine/core/signal.h"
#include "engine/scene/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(Signal, CallsSlotsInConnectionOrderWithArguments) {
    Signal<int, std::string> s;
    std::vector<std::string> log;
    s.connect([&](int n, std::string t) { log.push_back("a" + std::to_string(n) + t); });
    s.connect([&](int n, std::string t) { log.push_back("b" + std::to_string(n) + t); });
    s.emit(1, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"a1x", "b1x"}));
    EXPECT_EQ(s.get_connection_count(), 2);
}

TEST(Signal, DisconnectByHandleAndUnknownHandles) {
    Signal<> s;
    int a = 0, b = 0;
    ConnectionId ca = s.connect([&] { ++a; });
    s.connect([&] { ++b; });
    EXPECT_TRUE(s.is_connected(ca));
    EXPECT_TRUE(s.disconnect(ca));
    EXPECT_FALSE(s.disconnect(ca));
    // 0 is what connect returns for a refused slot, so it names no connection.
    EXPECT_FALSE(s.disconnect(0));
    EXPECT_FALSE(s.is_connected(ca));
    s.emit();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(Signal, ReceiverFreedEndsConnection) {
    Signal<int> s;
    int calls = 0;
    auto receiver = std::make_unique<Node>();
    s.connect(receiver.get(), [&](int) { ++calls; });
    EXPECT_TRUE(s.is_connected_to(receiver.get()));
    s.emit(1);
    receiver.reset();
    // Read before another emit could clean up: the freed receiver's connection no longer counts
    // here.
    EXPECT_EQ(s.get_connection_count(), 0);
    EXPECT_FALSE(s.has_connections());
    s.emit(2);
    EXPECT_EQ(calls, 1);
}

TEST(Signal, MemberFunctionConnection) {
    struct Counter : Node {
        int total = 0;
        void add(int n) { total += n; }
    };
    Signal<int> s;
    auto c = std::make_unique<Counter>();
    s.connect(c.get(), &Counter::add);
    s.emit(4);
    s.emit(5);
    EXPECT_EQ(c->total, 9);
    c.reset();
    s.emit(1);  // must not touch the freed counter
}

TEST(Signal, OneShotAndBoundArguments) {
    Signal<int> s;
    std::vector<int> seen;
    // The bound values follow the emitted one: 1 * 100 + 7 + 2 = 109. A connection that outlived
    // its first call would add 209.
    s.connect(bind_args([&](int v, int extra, const std::string& tag) { seen.push_back(v * 100 + extra + int(tag.size())); }, 7,
                        std::string("ab")),
              CONNECT_ONE_SHOT);
    EXPECT_EQ(s.get_connection_count(), 1);
    s.emit(1);
    s.emit(2);
    EXPECT_EQ(seen, (std::vector<int>{109}));
    EXPECT_EQ(s.get_connection_count(), 0);
}

TEST(Signal, OneShotReEmittedFromItsOwnSlotRunsOnce) {
    Signal<> s;
    int calls = 0;
    s.connect([&] {
        ++calls;
        // Runs while the slot is still on the stack. The connection has to be gone before the slot
        // is called, or this would recurse without end.
        s.emit();
    }, CONNECT_ONE_SHOT);
    s.emit();
    EXPECT_EQ(calls, 1);
}

TEST(Signal, DisconnectDuringEmit) {
    Signal<> s;
    std::vector<int> order;
    // Declared first because the lambdas capture the ids by reference and read them only during
    // emit, after connect has filled them in.
    ConnectionId c1 = 0, c2 = 0, c3 = 0;
    c1 = s.connect([&] {
        order.push_back(1);
        s.disconnect(c1);  // itself
        s.disconnect(c2);  // a later one: not called in this emit
    });
    c2 = s.connect([&] { order.push_back(2); });
    c3 = s.connect([&] {
        order.push_back(3);
        s.connect([&] { order.push_back(4); });  // joins from the next emit
    });
    s.emit();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    order.clear();
    s.emit();
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
    EXPECT_TRUE(s.is_connected(c3));
    // c3 plus the two slots it added, one in each emit: 1 + 2 = 3.
    EXPECT_EQ(s.get_connection_count(), 3);
}

TEST(Signal, DisconnectAllDuringEmitStopsTheRest) {
    Signal<> s;
    int later = 0;
    s.connect([&] { s.disconnect_all(); });
    s.connect([&] { ++later; });
    s.emit();
    s.emit();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(s.get_connection_count(), 0);
}

TEST(Signal, SlotFreeingALaterReceiverSkipsIt) {
    Signal<> s;
    auto victim = std::make_unique<Node>();
    int victim_calls = 0;
    s.connect([&] { victim.reset(); });
    s.connect(victim.get(), [&] { ++victim_calls; });
    s.emit();
    EXPECT_EQ(victim_calls, 0);
}

TEST(Signal, SignalDestroyedByItsOwnSlot) {
    auto s = std::make_unique<Signal<>>();
    int after = 0;
    // Frees the signal while its own emit is on the stack, so emit cannot touch the signal's
    // members once this slot returns.
    s->connect([&] { s.reset(); });
    s->connect([&] { ++after; });
    s->emit();  // must not crash; the rest is skipped
    EXPECT_EQ(after, 0);
    EXPECT_EQ(s, nullptr);
}

TEST(Signal, DisconnectReceiverAndMove) {
    Signal<> s;
    auto r = std::make_unique<Node>();
    int n = 0;
    s.connect(r.get(), [&] { ++n; });
    s.connect(r.get(), [&] { ++n; });
    s.connect([&] { ++n; });
    EXPECT_EQ(s.disconnect_receiver(r.get()), 2);
    Signal<> moved(std::move(s));
    moved.emit();
    s.emit();
    // The receiver's two slots are gone and the third moved along, so it counts once; emitting the
    // moved-from signal adds nothing.
    EXPECT_EQ(n, 1);
}

TEST(Signal, ConnectToFreedOrNullSlotIsRefused) {
    Signal<> s;
    EXPECT_EQ(s.connect(Signal<>::Slot()), 0u);
    EXPECT_EQ(s.get_connection_count(), 0);
}
