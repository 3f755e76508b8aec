// A race's physics load: 8 balls driven round a 50,000-triangle track mesh with 200 static boxes
// of scenery beside the road. Target: a step well under 0.5 ms.
#include "tests/support/alloc_counter.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/scene/scene_tree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times the same driving load at two levels, straight in a PhysicsSpace and through a SceneTree,
// and separately the building of the mesh shape. The road mesh, the boxes, the starting places and
// the height check all take their geometry from road_point, so a change there moves them together.
// Both driving benchmarks settle the balls untimed, then apply drive_force before each timed step.
constexpr double TRACK_RADIUS = 150.0;
constexpr double ROAD_WIDTH = 14.0;
constexpr int RINGS = 2500;   // segments round the loop
constexpr int ACROSS = 10;    // quads across the road: 2 × 2500 × 10 = 50,000 triangles
constexpr int CARS = 8;
constexpr int BOXES = 200;

// Lateral is metres outward from the centre line. The height makes three waves per loop, and the
// outer edge lies higher: at angle 0, lateral 7 gives (157, 0.14, 0) and lateral -7 gives (143,
// -0.14, 0).
Vec3 road_point(double angle, double lateral) {
    double r = TRACK_RADIUS + lateral;
    return Vec3(std::cos(angle) * r, 3.0 * std::sin(3.0 * angle) + 0.02 * lateral, std::sin(angle) * r);
}

// Returns a plain triangle list, three points per triangle with no shared indices: 150,000 points
// in all.
std::vector<Vec3> track_faces() {
    std::vector<Vec3> faces;
    faces.reserve(size_t(RINGS) * ACROSS * 6);
    for (int i = 0; i < RINGS; ++i) {
        double a0 = TAU * i / RINGS, a1 = TAU * (i + 1) / RINGS;
        for (int j = 0; j < ACROSS; ++j) {
            double l0 = -ROAD_WIDTH / 2 + ROAD_WIDTH * j / ACROSS, l1 = -ROAD_WIDTH / 2 + ROAD_WIDTH * (j + 1) / ACROSS;
            Vec3 p00 = road_point(a0, l0), p01 = road_point(a0, l1), p10 = road_point(a1, l0), p11 = road_point(a1, l1);
            // Both triangles share the diagonal p00 to p11 and wind the same way,
            // counter-clockwise seen from above. Reordering one of them alone would turn its face
            // against its neighbours'.
            faces.insert(faces.end(), {p00, p10, p11, p00, p11, p01});
        }
    }
    return faces;
}

// Even boxes stand inside the loop and odd ones outside, 3 m beyond the road's edge. Box 0 lands
// at (140, 0.8, 0): 10 m inward, where the bank is 0.2 lower, then raised by 1.
Vec3 box_place(int i) {
    double angle = TAU * i / BOXES;
    Vec3 p = road_point(angle, (i % 2 ? 1 : -1) * (ROAD_WIDTH / 2 + 3.0));
    return p + Vec3(0, 1.0, 0);
}

// Each ball starts about 3 m further round and 1.3 m further out than the one before, from -4.5 to
// 4.6, inside the road's ±7. The lane formula is repeated in drive_force and must stay the same in
// both.
Vec3 car_start(int i) { return road_point(0.02 * i, -4.5 + 1.3 * i) + Vec3(0, 0.6, 0); }

constexpr double CAR_MASS = 30.0;
constexpr double CAR_SPEED = 28.0;

// Drive round the loop like a steering car: hold the lane and the speed along the road.
Vec3 drive_force(int lane, const Vec3& p, const Vec3& v) {
    Vec3 flat_p(p.x, 0.0, p.z);
    Vec3 out = normalized(flat_p);
    // Points towards growing angle: at angle 0, out is +x and the tangent +z.
    Vec3 tangent(-out.z, 0.0, out.x);
    double offset = length(flat_p) - (TRACK_RADIUS - 4.5 + 1.3 * lane);
    // Being off the lane turns into a sideways speed back to it, 2 m/s per metre. A ball 1 m too
    // far out is asked for 28 m/s along the road and 2 m/s inward.
    Vec3 wanted = tangent * CAR_SPEED - out * offset * 2.0;
    Vec3 flat_v(v.x, 0.0, v.z);
    // The first term closes the speed error at 4 per second, so 1 m/s of error gives a force of
    // 120. The second is the constant inward pull of the curve, 30 × 28² / 150 = 156.8, without
    // which the balls would settle outside their lanes. Height is left to gravity and the road.
    return (wanted - flat_v) * CAR_MASS * 4.0 - out * (CAR_SPEED * CAR_SPEED / TRACK_RADIUS) * CAR_MASS;
}

void BM_SpaceStep(benchmark::State& state) {
    PhysicsSpace space;
    std::vector<std::unique_ptr<PhysicsObject>> objects;
    auto add = [&](PhysicsObject::Kind kind, std::shared_ptr<Shape3D> shape, const Vec3& at) {
        auto o = std::make_unique<PhysicsObject>(kind);
        o->set_shapes({{std::move(shape), Transform3D()}});
        o->teleport(Transform3D(Basis(1.0), at));
        // The space gets a bare pointer while the vector owns the object. Holding unique_ptrs
        // keeps that address valid when the vector grows.
        space.add_object(o.get());
        objects.push_back(std::move(o));
        return objects.back().get();
    };
    add(PhysicsObject::Kind::STATIC, Shape3D::concave(track_faces()), Vec3(0.0));
    auto box = Shape3D::box(Vec3(1.5, 2.0, 1.5));
    for (int i = 0; i < BOXES; ++i) add(PhysicsObject::Kind::STATIC, box, box_place(i));
    std::vector<PhysicsObject*> cars;
    auto sphere = Shape3D::sphere(0.5);
    for (int i = 0; i < CARS; ++i) {
        PhysicsObject* ball = add(PhysicsObject::Kind::RIGID, sphere, car_start(i));
        ball->set_mass(CAR_MASS);
        ball->set_max_contacts_reported(4);
        // The balls get no force while settling, so one at rest could otherwise fall asleep and
        // lighten the load.
        ball->set_can_sleep(false);
        cars.push_back(ball);
    }
    for (int s = 0; s < 120; ++s) space.step();  // settle onto the road
    AllocCounter::start();
    for (auto _ : state) {
        for (int i = 0; i < CARS; ++i)
            cars[i]->apply_central_force(drive_force(i, cars[i]->get_transform().origin, cars[i]->get_linear_velocity()));
        space.step();
        // Draining the events inside the loop makes their reading part of the measured step.
        PhysicsEvent e;
        while (space.next_event(e)) benchmark::DoNotOptimize(e);
    }
    state.counters["allocs"] = benchmark::Counter(double(AllocCounter::stop()), benchmark::Counter::kAvgIterations);
    double speed = 0.0, height = 0.0;
    for (PhysicsObject* car : cars) {
        speed += length(car->get_linear_velocity());
        Vec3 p = car->get_transform().origin;
        // atan2 recovers the ball's angle, and the height is taken from the centre line there. The
        // bank puts the outermost lane about 0.09 above it and the innermost as much below, which
        // nearly cancels in the mean.
        height += p.y - road_point(std::atan2(p.z, p.x), 0.0).y;
    }
    // Sanity of the load: the cars still drive on the road at their speed.
    state.counters["car_speed"] = speed / CARS;
    state.counters["car_height"] = height / CARS;
    state.counters["triangles"] = double(RINGS * ACROSS * 2);
}
BENCHMARK(BM_SpaceStep)->Unit(benchmark::kMicrosecond);

// The same through the node layer: a tree's physics pass with body nodes synced after the step.
void BM_TreePhysicsPass(benchmark::State& state) {
    SceneTree tree;
    Node* root = tree.get_root();
    auto* track = root->create_child<StaticBody3D>("Track");
    track->create_child<CollisionShape3D>()->set_shape(Shape3D::concave(track_faces()));
    auto box = Shape3D::box(Vec3(1.5, 2.0, 1.5));
    for (int i = 0; i < BOXES; ++i) {
        auto* b = root->create_child<StaticBody3D>("Prop");
        b->set_position(box_place(i));
        b->create_child<CollisionShape3D>()->set_shape(box);
    }
    std::vector<RigidBody3D*> balls;
    auto sphere = Shape3D::sphere(0.5);
    for (int i = 0; i < CARS; ++i) {
        // The parent stays at the origin, so the ball's local start is also its global one.
        auto* car = root->create_child<Node3D>("Car");
        auto* ball = car->create_child<RigidBody3D>("Ball");
        ball->set_position(car_start(i));
        ball->create_child<CollisionShape3D>()->set_shape(sphere);
        ball->set_mass(CAR_MASS);
        ball->set_contact_monitor(true);
        ball->set_max_contacts_reported(4);
        ball->set_can_sleep(false);
        balls.push_back(ball);
    }
    for (int s = 0; s < 120; ++s) tree.physics_pass();
    AllocCounter::start();
    for (auto _ : state) {
        for (int i = 0; i < CARS; ++i)
            balls[i]->apply_central_force(drive_force(i, balls[i]->get_global_position(), balls[i]->get_linear_velocity()));
        tree.physics_pass();
    }
    state.counters["allocs"] = benchmark::Counter(double(AllocCounter::stop()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TreePhysicsPass)->Unit(benchmark::kMicrosecond);

void BM_BuildTrackShape(benchmark::State& state) {
    // Made once outside the loop, so that generating the points is not timed.
    std::vector<Vec3> faces = track_faces();
    for (auto _ : state) {
        auto shape = Shape3D::concave(faces);
        benchmark::DoNotOptimize(shape->bt_shape());
    }
}
BENCHMARK(BM_BuildTrackShape)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
