// One frame over a big idle tree, a frame with some busy nodes, node churn, and signal emits.
#include "engine/scene/main_loop.h"
#include "engine/scene/node_3d.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Busy : Node3D {
    double t = 0;
    Busy() : Node3D("Busy") {}
    void _process(double delta) override { t += delta; }
    void _physics_process(double delta) override { set_position(Vec3(t, delta, 0)); }
};

// 10,000 nodes: 100 groups of 10 holders with 9 leaves each (Node3D and plain Node mixed).
void build_idle_tree(Node* root, int busy_every) {
    auto scene = std::make_unique<Node3D>("Scene");
    int count = 1, made = 0;
    while (count < 10000) {
        Node3D* group = scene->create_child<Node3D>("Group");
        ++count;
        for (int h = 0; h < 10 && count < 10000; ++h) {
            Node* holder = group->create_child<Node>("Holder");
            ++count;
            for (int l = 0; l < 9 && count < 10000; ++l, ++count) {
                if (busy_every > 0 && ++made % busy_every == 0)
                    holder->create_child<Busy>();
                else
                    holder->create_child<Node3D>("Leaf");
            }
        }
        group->add_to_group("groups");
    }
    root->add_child(std::move(scene));
}

void BM_FrameIdleTree(benchmark::State& state) {
    MainLoop loop;
    build_idle_tree(loop.tree().get_root(), 0);
    for (int i = 0; i < 3; ++i) loop.step(1.0 / 60.0);  // idle nodes drop out of the lists
    for (auto _ : state) loop.step(1.0 / 60.0);
    state.counters["nodes"] = loop.tree().get_node_count();
}
BENCHMARK(BM_FrameIdleTree)->Unit(benchmark::kMicrosecond);

void BM_FrameTreeWithBusyNodes(benchmark::State& state) {
    MainLoop loop;
    build_idle_tree(loop.tree().get_root(), int(state.range(0)));
    for (int i = 0; i < 3; ++i) loop.step(1.0 / 60.0);
    for (auto _ : state) loop.step(1.0 / 60.0);
    state.counters["nodes"] = loop.tree().get_node_count();
}
BENCHMARK(BM_FrameTreeWithBusyNodes)->Arg(100)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_FrameChurn100Nodes(benchmark::State& state) {
    MainLoop loop;
    build_idle_tree(loop.tree().get_root(), 100);
    Node* scene = loop.tree().get_root()->get_child(0);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) scene->create_child<Busy>()->queue_free();
        loop.step(1.0 / 60.0);
    }
}
BENCHMARK(BM_FrameChurn100Nodes)->Unit(benchmark::kMicrosecond);

// Building a 10,000-node scene, putting it in the tree and running its first frame (the frame
// in which idle nodes drop out of the process lists), then freeing it.
void BM_SceneLoadFirstFrameAndFree(benchmark::State& state) {
    MainLoop loop;
    for (auto _ : state) {
        build_idle_tree(loop.tree().get_root(), 100);
        loop.step(1.0 / 60.0);
        loop.tree().get_root()->get_child(0)->queue_free();
        loop.tree().end_of_frame();
    }
    state.counters["sizeof_node"] = sizeof(Node);
    state.counters["sizeof_node3d"] = sizeof(Node3D);
}
BENCHMARK(BM_SceneLoadFirstFrameAndFree)->Unit(benchmark::kMillisecond);

void BM_SignalEmit(benchmark::State& state) {
    Signal<int> s;
    Node receiver;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i) s.connect(&receiver, [&sum](int v) { sum += v; });
    for (auto _ : state) {
        s.emit(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SignalEmit)->Arg(0)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
