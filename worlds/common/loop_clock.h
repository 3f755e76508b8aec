#pragma once
// The one clock of a world's looping machines (trains, crane carriages): every loop takes its value
// from the same running time, so machines that start half a cycle apart stay that way. A loop runs
// its value from `from` to `to` over `period` seconds and begins again. Inside the scene editor of a
// development build nothing loops: the machines stay where the build posed them.
#include "engine/scene/node.h"

#include <functional>
#include <string>
#include <vector>

class LoopClock : public Node {
public:
    static constexpr const char* NAME = "Taktgeber";

    explicit LoopClock(std::string name = NAME) : Node(std::move(name)) {}

    // Whether code runs inside the scene editor; only a development build has one.
    static bool in_editor();
    // The editor switches this on while it shows a scene; outside a development build it changes nothing.
    static void set_editor(bool on);

    // The holder's clock, made on first use; null inside the editor, where nothing loops.
    static LoopClock* of(Node* holder);

    void add(std::function<void(double)> setter, double from, double to, double period);
    // Moves every loop on by `seconds` (the tree calls it every frame).
    void advance(double seconds);
    double time() const { return _time; }
    size_t loop_count() const { return _loops.size(); }

protected:
    void _process(double delta) override { advance(delta); }

private:
    struct Loop {
        std::function<void(double)> setter;
        double from, to, period;
    };
    std::vector<Loop> _loops;
    double _time = 0.0;
    static bool _editor;
};
