/*
 * Keeps one running time and sets every registered loop from it, so that loops cannot drift apart.
 */
#include "worlds/common/loop_clock.h"

#include "engine/core/features.h"
#include "engine/core/math.h"

bool LoopClock::_editor = false;

bool LoopClock::in_editor() { return _editor && Features::development_run(); }

void LoopClock::set_editor(bool on) { _editor = on; }

LoopClock* LoopClock::of(Node* holder) {
    if (!holder || in_editor()) return nullptr;
    if (auto* c = dynamic_cast<LoopClock*>(holder->get_node_or_null(NAME))) return c;
    return holder->create_child<LoopClock>(NAME);
}

void LoopClock::add(std::function<void(double)> setter, double from, double to, double period) {
    // Written this way round, the test also turns away a NaN period.
    if (!setter || !(period > 0.0)) return;
    _loops.push_back({std::move(setter), from, to, period});
}

void LoopClock::advance(double seconds) {
    _time += seconds;
    // From 0.1 to 2.1 over 56 s, a time of 70 s is 14 s into the second round and gives 0.6.
    for (const Loop& l : _loops) l.setter(l.from + (l.to - l.from) * fposmod(_time, l.period) / l.period);
}
