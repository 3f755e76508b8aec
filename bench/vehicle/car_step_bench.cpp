// One car's fixed physics step: the car's own work (ground ray, surfaces, forces, steering,
// alignment) and the whole physics pass of a world with one and with eight cars.
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"
#include "vehicle/autopilot.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Full throttle and a little steering: the cars circle on the ground for ever.
class Circler : public Autopilot {
public:
    void drive(ArcadeCar& car, double) override { car.set_ai_input(1.0, 0.4, false); }
};

struct World {
    SceneTree tree;
    Circler pilot;
    std::vector<ArcadeCar*> cars;

    explicit World(int count) {
        const double h = 2000.0;
        const Vec3 a(-h, 0, -h), b(h, 0, -h), c(h, 0, h), d(-h, 0, h);
        auto ground = std::make_unique<StaticBody3D>("Ground");
        ground->create_child<CollisionShape3D>()->set_shape(Shape3D::concave({a, d, c, a, c, b}));
        tree.get_root()->add_child(std::move(ground));
        for (int i = 0; i < count; ++i) {
            auto car = ArcadeCar::instantiate_scene();
            car->device = "";
            car->autopilot = &pilot;
            car->set_position(Vec3(i * 40.0, 1.1, 0.0));
            cars.push_back(tree.get_root()->add_child(std::move(car)));
        }
        for (int i = 0; i < 120; ++i) step();  // settled and moving
    }
    void step() {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
    }
};

void BM_CarPhysicsProcess(benchmark::State& state) {
    World world(1);
    ArcadeCar* car = world.cars[0];
    for (auto _ : state) {
        car->_physics_process(SceneTree::PHYSICS_STEP);
        benchmark::DoNotOptimize(car->forward_speed);
    }
}
BENCHMARK(BM_CarPhysicsProcess);

void BM_PhysicsPassWithCars(benchmark::State& state) {
    World world(int(state.range(0)));
    for (auto _ : state) world.step();
    state.counters["per_car"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsPassWithCars)->Arg(1)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
