// Cost of one autopilot step per car: the race autopilot in a field of seven on the test track,
// and the arena autopilot hunting in an open arena.
#include "battle/arenas/battle_arena.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_tree.h"
#include "tools/drive/fixed_boxes.h"
#include "tools/drive/watch_scene.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {


// Each timed iteration is a single drive() call for the next car in turn, so the reported time
// averages over cars in different places. Only the state loop is timed; no physics runs inside it,
// so the world stays as the warm-up left it.
void BM_AiDriverStep(benchmark::State& state) {
    SceneTree tree;
    FixedBoxes boxes;
    auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 2, 7, 1.0, 3);
    // Ownership moves to the tree further down, so this plain pointer is taken first and used from
    // then on.
    WatchScene* watch = scene.get();
    if (!watch->track) {
        state.SkipWithError("Teststrecke nicht ladbar");
        return;
    }
    // Twelve boxes at offsets 0, 60, up to 660 past the finish.
    for (int i = 0; i < 12; ++i)
        boxes.red.push_back(watch->track->transform_at(watch->track->finish_offset() + 60.0 * i, 1.0, 2.0).origin);
    watch->rows = {&boxes};
    tree.get_root()->add_child(std::move(scene));
    watch->freeze_figures();
    // Under way, so the cars spread out and the bends ahead vary.
    for (int i = 0; i < 8 * 60; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
    size_t k = 0;
    for (auto _ : state) {
        WatchScene::Entry& e = watch->entries[k++ % watch->entries.size()];
        e.driver->drive(*e.car, SceneTree::PHYSICS_STEP);
    }
    state.SetLabel("je Wagen und Bild");
}
BENCHMARK(BM_AiDriverStep);

// Set up and timed like the race case, but on a bare floor with eight pilots.
void BM_BattleAiStep(benchmark::State& state) {
    SceneTree tree;
    auto* arena = tree.get_root()->create_child<BattleArena>("Kolosseum");
    auto* floor = arena->create_child<StaticBody3D>("Boden");
    const double h = 90.0;
    const Vec3 a(-h, 0, -h), b(h, 0, -h), c(h, 0, h), d(-h, 0, h);
    // Two triangles sharing the diagonal a to c cover the 180 by 180 square, both wound so that
    // their normals point up.
    floor->create_child<CollisionShape3D>()->set_shape(Shape3D::concave({a, d, c, a, c, b}));
    FixedBoxes boxes;
    for (int i = 0; i < 5; ++i) boxes.green.push_back(Vec3(30.0 * i - 60.0, 0.6, 20.0));
    std::vector<std::unique_ptr<BattleAi>> ais;
    std::vector<ArcadeCar*> cars;
    Rng rng(9);
    for (int i = 0; i < 8; ++i) {
        auto ai = std::make_unique<BattleAi>(rng);
        // The cars keep only raw pointers to their pilots; `ais` owns them, and moving a
        // unique_ptr into it leaves the pilot's address unchanged.
        ai->arena = arena;
        ai->rows = {&boxes};
        auto car = ArcadeCar::instantiate_scene();
        car->device = "";
        car->autopilot = ai.get();
        // A ring of radius 50 in steps of 0.8 rad: the eighth car sits at 5.6 rad, just short of a
        // full turn (6.28).
        car->set_position(Vec3(std::cos(i * 0.8) * 50.0, 1.1, std::sin(i * 0.8) * 50.0));
        cars.push_back(arena->add_child(std::move(car)));
        ais.push_back(std::move(ai));
    }
    // This has to wait until every car exists. Each list holds all eight cars, the pilot's own
    // included.
    for (auto& ai : ais) ai->enemies.assign(cars.begin(), cars.end());
    for (int i = 0; i < 3 * 60; ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
    }
    size_t k = 0;
    for (auto _ : state) {
        // One index serves both vectors, which were filled in step, so a pilot always steers its
        // own car.
        const size_t i = k++ % ais.size();
        ais[i]->drive(*cars[i], SceneTree::PHYSICS_STEP);
    }
    state.SetLabel("je Wagen und Bild");
}
BENCHMARK(BM_BattleAiStep);

}  // namespace

BENCHMARK_MAIN();
