/*
 * Builds a small physics world for the car tests and moves it forward in fixed steps. The
 * constructor lays the ground, add_car places a car that takes its input from the world's own
 * pilot, and step or seconds then run the scene tree. The tree owns the nodes, so the pointers
 * handed out are only valid while the FlatGround lives.
 */
#include "flat_ground.h"

#include "engine/physics/collision_shape_3d.h"

#include <cmath>

FlatGround::FlatGround(const std::string& group) {
    // Two triangles rather than a box: rays against a 4 km box lose precision and miss now and then.
    const double h = 2000.0;
    const Vec3 a(-h, 0, -h), b(h, 0, -h), c(h, 0, h), d(-h, 0, h);
    auto body = std::make_unique<StaticBody3D>("Ground");
    // Both triangles share the diagonal from a to c and have the same winding, so they face the
    // same way.
    body->create_child<CollisionShape3D>()->set_shape(Shape3D::concave({a, d, c, a, c, b}));
    if (!group.empty()) body->add_to_group(group);
    ground = tree.get_root()->add_child(std::move(body));
}

StaticBody3D* FlatGround::add_patch(const std::string& group, const Vec3& center, const Vec3& size, double top) {
    auto body = std::make_unique<StaticBody3D>("Ground");
    // The body sits at the middle of its box, so it is lowered by half the height: top 0 and
    // size.y 0.2 give a centre at -0.1. center.y is not used.
    body->set_position(Vec3(center.x, top - size.y / 2, center.z));
    body->create_child<CollisionShape3D>()->set_shape(Shape3D::box(size));
    if (!group.empty()) body->add_to_group(group);
    return tree.get_root()->add_child(std::move(body));
}

ArcadeCar* FlatGround::add_car(const std::string& vehicle_id, const Vec3& at,
                               const std::function<void(ArcadeCar&)>& configure) {
    auto car = ArcadeCar::instantiate_scene();
    car->vehicle_id = vehicle_id;
    car->device = "";
    car->autopilot = &pilot;
    car->set_position(at + Vec3(0.0, 1.1, 0.0));
    // This has to run before add_child, so that a test can set values the car reads on entering
    // the tree.
    if (configure) configure(*car);
    return tree.get_root()->add_child(std::move(car));
}

void FlatGround::step() {
    tree.process_pass(SceneTree::PHYSICS_STEP);
    tree.physics_pass();
    tree.end_of_frame();
}

void FlatGround::seconds(double s) {
    // Rounded to the nearest whole step, so that a product just below a whole number does not lose
    // one.
    int n = int(std::lround(s * SceneTree::PHYSICS_TICKS_PER_SECOND));
    for (int i = 0; i < n; ++i) step();
}

double heading(const ArcadeCar& car) {
    Vec3 f = -car.car_mesh->get_global_basis()[2];
    // Facing -X gives f = (-1, 0, 0) and atan2(1, 0), a quarter turn to the left.
    return std::atan2(-f.x, -f.z);
}
