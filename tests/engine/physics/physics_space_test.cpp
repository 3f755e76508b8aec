// The Bullet side on its own: spaces, bodies, areas, rays, contacts, filters.
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/shape_3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Kind = PhysicsObject::Kind;

// The space is given only a raw pointer, so the caller owns the object and has to hold the result
// for as long as it should take part; a dropped result destroys the body at once. That is why
// tests keep locals they never read again. Declare the space before its objects, so that the
// objects are destroyed first.
std::unique_ptr<PhysicsObject> make(PhysicsSpace& space, Kind kind, std::shared_ptr<Shape3D> shape, const Vec3& at,
                                    const Basis& basis = Basis(1.0)) {
    auto o = std::make_unique<PhysicsObject>(kind);
    o->set_shapes({{std::move(shape), Transform3D()}});
    // Shapes and pose are set before the object joins the space, so it is never in the space
    // without a shape or at the origin by default.
    o->teleport(Transform3D(basis, at));
    space.add_object(o.get());
    return o;
}

// A quad split into a grid of triangles (many seams to roll over), front faces up.
void add_quad(std::vector<Vec3>& faces, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int cells) {
    // a-b along u, a-d along v.
    for (int i = 0; i < cells; ++i) {
        // Bilinear patch: p(0,0) = a, p(1,0) = b, p(1,1) = c and p(0,1) = d, so the four corners
        // need not lie in one plane. The grid gives 2 * cells * cells triangles, three points for
        // each; 8 cells make 128 triangles.
        for (int j = 0; j < cells; ++j) {
            auto p = [&](double u, double v) { return a + (b - a) * u + (d - a) * v + (c - b - d + a) * (u * v); };
            double u0 = double(i) / cells, u1 = double(i + 1) / cells, v0 = double(j) / cells, v1 = double(j + 1) / cells;
            // Both triangles share the diagonal from (u0, v0) to (u1, v1) and are wound the same
            // way. With a-b along +x and a-d along +z, the right-hand normal is +y; swapping b and
            // d would turn the front faces down.
            faces.insert(faces.end(), {p(u0, v0), p(u1, v1), p(u1, v0)});
            faces.insert(faces.end(), {p(u0, v0), p(u0, v1), p(u1, v1)});
        }
    }
}

// A step without an argument is 1/60 s, so 60 steps are one second in the numbers used by the
// tests.
void run(PhysicsSpace& space, int steps) {
    for (int i = 0; i < steps; ++i) space.step();
}

struct EventLog {
    int entered = 0;
    int exited = 0;
};

// Empties the whole queue, not just the entries for this object. Events for other objects are
// thrown away on the way, so two objects cannot be counted by draining for one and then for the
// other.
EventLog drain(PhysicsSpace& space, uint64_t object) {
    EventLog log;
    PhysicsEvent e;
    while (space.next_event(e)) {
        if (e.object != object) continue;
        (e.type == PhysicsEvent::Type::ENTERED ? log.entered : log.exited)++;
    }
    return log;
}

}  // namespace

TEST(PhysicsSpace, SphereRollsDownTriangleRampAndRestsAgainstBox) {
    PhysicsSpace space;
    // Ramp from x = 0 (4 m high) down to x = 12, then a run-out to x = 30 that falls gently
    // towards the box, so the ball settles pressed against it; 12 m wide.
    std::vector<Vec3> faces;
    // The ramp drops 4 m over 12 m, a slope of 1/3. The run-out drops 0.36 m over 18 m, a slope of
    // 0.02. The surface formula in the loop repeats these two slopes and must change along with
    // the corners.
    add_quad(faces, Vec3(0, 4, -6), Vec3(12, 0, -6), Vec3(12, 0, 6), Vec3(0, 4, 6), 8);
    add_quad(faces, Vec3(12, 0, -6), Vec3(30, -0.36, -6), Vec3(30, -0.36, 6), Vec3(12, 0, 6), 8);
    auto ground = make(space, Kind::STATIC, Shape3D::concave(faces), Vec3(0.0));
    // The box is 1 m thick around x = 20.5, so the face the ball meets is at x = 20.
    auto wall = make(space, Kind::STATIC, Shape3D::box(Vec3(1, 2, 12)), Vec3(20.5, 1, 0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0.5, 4.4, 0));

    double max_lift = 0.0;
    for (int i = 0; i < 60 * 12; ++i) {
        space.step();
        Vec3 p = ball->get_transform().origin;
        // On a slope s, the centre of a resting ball is r * sqrt(1 + s * s) above the surface when
        // measured vertically: 0.5 * sqrt(10 / 9) = 0.527 on the ramp. On the run-out the slope is
        // so slight that plain 0.5 will do.
        double surface = p.x < 12 ? 4.0 - p.x / 3.0 : -0.02 * (p.x - 12);
        // Height of the centre above the surface, measured along the vertical.
        double lift = p.y - surface - (p.x < 12 ? 0.5 * std::sqrt(1.0 + 1.0 / 9.0) : 0.5);
        // The first metre is left out because the ball starts about 0.04 m clear of the ramp (4.4
        // - 3.833 - 0.527), which alone would exceed the limit of 0.02. The last metre leaves out
        // the impact on the box.
        if (p.x > 1 && p.x < 19) max_lift = std::max(max_lift, lift);
    }
    Vec3 p = ball->get_transform().origin;
    EXPECT_NEAR(p.x, 20.0 - 0.5, 0.01) << "rests against the box face";
    // The run-out has fallen 0.02 * 7.5 = 0.15 m by x = 19.5, so the centre rests at y = 0.35.
    EXPECT_NEAR(p.y, 0.5 - 0.02 * 7.5, 0.01);
    EXPECT_NEAR(p.z, 0.0, 0.05) << "rolled straight";
    EXPECT_LT(length(ball->get_linear_velocity()), 0.05);
    EXPECT_LT(max_lift, 0.02) << "no hops on the triangle seams or at the foot of the ramp";
}

TEST(PhysicsSpace, BackFacesOfTriangleMeshesCollide) {
    PhysicsSpace space;
    space.set_gravity(Vec3(0, 9.8, 0));  // falls upwards into the underside
    std::vector<Vec3> faces;
    // The corners run along x and then z, so the front faces point up and the ball, rising from y
    // = 0, meets the back. It stops one radius below the sheet, at 2 - 0.5 = 1.5.
    add_quad(faces, Vec3(-5, 2, -5), Vec3(5, 2, -5), Vec3(5, 2, 5), Vec3(-5, 2, 5), 2);
    auto ceiling = make(space, Kind::STATIC, Shape3D::concave(faces), Vec3(0.0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 0, 0));
    run(space, 120);
    EXPECT_NEAR(ball->get_transform().origin.y, 1.5, 0.03);
}

TEST(PhysicsSpace, ShapesRestOnTheFloorAtTheirSize) {
    struct Case {
        const char* name;
        std::shared_ptr<Shape3D> shape;
        double rest_height;
    };
    std::vector<Vec3> hull;
    // The three low bits of i pick the sign on x, y and z, giving the eight corners of a 1 x 0.5 x
    // 1 box. For example, i = 5 gives (0.5, -0.25, 0.5).
    for (int i = 0; i < 8; ++i) hull.push_back(Vec3(i & 1 ? 0.5 : -0.5, i & 2 ? 0.25 : -0.25, i & 4 ? 0.5 : -0.5));
    // The heights fix what the size arguments mean: boxes take full extents, and the capsule's 1.6
    // includes its round ends, since it stands with its centre at 0.8.
    Case cases[] = {
        {"sphere", Shape3D::sphere(0.4), 0.4},
        {"box", Shape3D::box(Vec3(1, 0.6, 1)), 0.3},
        {"capsule", Shape3D::capsule(0.3, 1.6), 0.8},
        {"cylinder", Shape3D::cylinder(0.5, 1.2), 0.6},
        {"convex", Shape3D::convex(hull), 0.25},
    };
    for (Case& c : cases) {
        PhysicsSpace space;
        // One metre thick and centred at -0.5, so the top is at y = 0 and a body's rest height is
        // just its own half height. Other tests use the same floor.
        auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(20, 1, 20)), Vec3(0, -0.5, 0));
        auto body = make(space, Kind::RIGID, c.shape, Vec3(0, c.rest_height + 0.2, 0));
        // Damping the spin helps the upright capsule stay on its round end. If it tipped over, its
        // centre would come to rest at the radius, 0.3, instead of 0.8.
        body->set_angular_damp(5.0);
        run(space, 180);
        EXPECT_NEAR(body->get_transform().origin.y, c.rest_height, 0.03) << c.name;
    }
}

TEST(PhysicsSpace, RaysHitTheNearestAllowedCollider) {
    PhysicsSpace space;
    space.set_gravity(Vec3(0.0));
    auto near_box = make(space, Kind::STATIC, Shape3D::box(Vec3(1)), Vec3(0, 0, -5));
    auto far_box = make(space, Kind::STATIC, Shape3D::box(Vec3(1)), Vec3(0, 0, -10));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 0, -15));
    // The area spans z = -1 to -3 and is therefore the first thing on the ray, so a query that
    // failed to skip areas would return it instead of the near box.
    auto area = make(space, Kind::AREA, Shape3D::box(Vec3(2)), Vec3(0, 0, -2));
    far_box->set_collision_layer(2);

    PhysicsRayQuery q;
    q.from = Vec3(0, 0, 0);
    q.to = Vec3(0, 0, -20);
    // No step has run yet: objects must be visible to rays as soon as they have been added.
    PhysicsRayHit hit = space.intersect_ray(q);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, near_box.get()) << "areas are skipped unless asked for";
    EXPECT_NEAR(hit.position.z, -4.5, 1e-4);
    EXPECT_NEAR(hit.normal.z, 1.0, 1e-4);

    // The default mask still lets the far box through although it is on layer 2, so only the
    // exclusion is being tested here.
    q.exclude = {near_box.get()};
    EXPECT_EQ(space.intersect_ray(q).collider, far_box.get());
    // The exclusion of the near box stays in force. With the mask at 1 the far box drops out as
    // well, which leaves the ball, still on its default layer.
    q.collision_mask = 1;
    EXPECT_EQ(space.intersect_ray(q).collider, ball.get()) << "layer 2 is outside the mask";
    q.exclude.push_back(ball.get());
    EXPECT_FALSE(space.intersect_ray(q));

    PhysicsRayQuery areas;
    areas.from = Vec3(0, 0, 0);
    areas.to = Vec3(0, 0, -20);
    areas.collide_with_areas = true;
    EXPECT_EQ(space.intersect_ray(areas).collider, area.get());
    // With bodies switched off and the one area excluded, there is nothing left to hit.
    areas.collide_with_bodies = false;
    areas.exclude = {area.get()};
    EXPECT_FALSE(space.intersect_ray(areas));

    PhysicsRayQuery bad;
    bad.from = Vec3(NAN, 0, 0);
    EXPECT_FALSE(space.intersect_ray(bad));
    // This point is the centre of the near box, so even a zero-length ray that starts inside a
    // shape has to come back empty.
    bad.from = bad.to = Vec3(0, 0, -5);
    EXPECT_FALSE(space.intersect_ray(bad)) << "a ray of no length hits nothing";
}

TEST(PhysicsSpace, RayHitsTheUndersideOfATriangleMesh) {
    PhysicsSpace space;
    std::vector<Vec3> faces;
    add_quad(faces, Vec3(-5, 2, -5), Vec3(5, 2, -5), Vec3(5, 2, 5), Vec3(-5, 2, 5), 1);
    auto deck = make(space, Kind::STATIC, Shape3D::concave(faces), Vec3(0.0));
    PhysicsRayQuery q;
    // With a single cell the shared diagonal runs along x = z, so the ray at (1, 1) passes exactly
    // through the seam between the two triangles and must not slip between them.
    q.from = Vec3(1, 0, 1);
    q.to = Vec3(1, 5, 1);
    PhysicsRayHit hit = space.intersect_ray(q);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.position.y, 2.0, 1e-4);
    EXPECT_NEAR(hit.normal.y, -1.0, 1e-4) << "the normal faces the ray";
}

TEST(PhysicsSpace, AreaReportsEnterAndExitExactlyOnce) {
    PhysicsSpace space;
    space.set_gravity(Vec3(0.0));
    auto area = make(space, Kind::AREA, Shape3D::box(Vec3(2, 2, 2)), Vec3(0, 0, 0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.3), Vec3(-5, 0, 0));
    // The ball touches the area from x = -1.3 to x = 1.3, the half size 1 plus the radius 0.3. It
    // gets there after about 56 steps and leaves after about 95, well within the 200.
    ball->set_linear_velocity(Vec3(4, 0, 0));

    int entered = 0, exited = 0, inside_steps = 0;
    for (int i = 0; i < 200; ++i) {
        space.step();
        // Drained after every step, so the queue never piles up, and a pair reported again in a
        // later step would push the totals above one.
        EventLog log = drain(space, area->get_id());
        entered += log.entered;
        exited += log.exited;
        if (!area->get_overlapping().empty()) {
            ++inside_steps;
            EXPECT_EQ(area->get_overlapping()[0], ball.get());
        }
    }
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 1);
    // 2.6 m of overlap at 4 m/s is about 39 steps.
    EXPECT_NEAR(inside_steps, 39, 2);
    EXPECT_NEAR(ball->get_transform().origin.x, -5 + 4 * 200 / 60.0, 1e-3) << "an area does not push";
}

TEST(PhysicsSpace, AreaSeesOnlyTheLayersOfItsMask) {
    PhysicsSpace space;
    space.set_gravity(Vec3(0.0));
    auto area = make(space, Kind::AREA, Shape3D::box(Vec3(4)), Vec3(0.0));
    // Being on no layer does not blind the area: what it sees depends on its own mask against the
    // layers of the others.
    area->set_collision_layer(0);
    area->set_collision_mask(1);
    auto seen = make(space, Kind::RIGID, Shape3D::sphere(0.3), Vec3(0.5, 0, 0));
    auto unseen = make(space, Kind::RIGID, Shape3D::sphere(0.3), Vec3(-0.5, 0, 0));
    unseen->set_collision_layer(2);
    // The box spans y = 0.7 to 1.7, inside the area but clear of both spheres, whose tops are at
    // 0.3. Nothing pushes anything else, so the overlaps stay as placed.
    auto wall = make(space, Kind::STATIC, Shape3D::box(Vec3(1)), Vec3(0, 1.2, 0));
    run(space, 2);
    ASSERT_EQ(area->get_overlapping().size(), 2u) << "static bodies count as bodies too";
    // Both slots are checked because the test does not rely on the order of the overlap list.
    EXPECT_EQ(area->get_overlapping()[0] == seen.get() || area->get_overlapping()[1] == seen.get(), true);
    for (PhysicsObject* o : area->get_overlapping()) EXPECT_NE(o, unseen.get());
}

TEST(PhysicsSpace, MonitoringSwitchTakesEffectAtTheEndOfTheNextStep) {
    PhysicsSpace space;
    space.set_gravity(Vec3(0.0));
    auto area = make(space, Kind::AREA, Shape3D::box(Vec3(2)), Vec3(0.0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.3), Vec3(0.0));
    space.step();
    EXPECT_EQ(drain(space, area->get_id()).entered, 1);

    area->set_monitoring(false);
    EXPECT_TRUE(area->is_monitoring()) << "deferred";
    EXPECT_EQ(area->get_overlapping().size(), 1u);
    // The ball has not moved, yet the area must report an exit as it stops monitoring, so that
    // every entry told so far has its matching exit.
    space.step();
    EXPECT_FALSE(area->is_monitoring());
    EXPECT_TRUE(area->get_overlapping().empty());
    EXPECT_EQ(drain(space, area->get_id()).exited, 1);
    run(space, 3);
    EXPECT_EQ(drain(space, area->get_id()).entered, 0);

    area->set_monitoring(true);
    // Turning it on is deferred as well, so two steps are allowed: the switch takes hold at the
    // end of the first. The ball was inside all along and must count as a fresh entry.
    run(space, 2);
    EXPECT_EQ(drain(space, area->get_id()).entered, 1);
}

TEST(PhysicsSpace, RemovingABodyTellsWhoSawIt) {
    PhysicsSpace space;
    space.set_gravity(Vec3(0.0));
    auto area = make(space, Kind::AREA, Shape3D::box(Vec3(2)), Vec3(0.0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.3), Vec3(0.0));
    auto other = make(space, Kind::RIGID, Shape3D::sphere(0.3), Vec3(0.0, 0.5, 0));
    // This step queues two entries for the area, one for each ball. They are left undrained on
    // purpose, as the next removal depends on that.
    space.step();
    // The entry has not been delivered yet: the area never heard of the ball, so it hears nothing.
    EXPECT_TRUE(space.remove_object(ball.get()).empty());
    PhysicsEvent e;
    ASSERT_TRUE(space.next_event(e));
    EXPECT_EQ(e.other, other->get_id()) << "only the other body's entry is left";
    EXPECT_FALSE(space.next_event(e));
    // Delivered entry: removal hands the area back so the exit can be told.
    std::vector<PhysicsObject*> peers = space.remove_object(other.get());
    // The two balls overlap each other too, but neither asked for contact reports, so the area is
    // the only peer to be told.
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0], area.get());
    EXPECT_TRUE(area->get_overlapping().empty());
    // Removal detaches the object without destroying it; the test still owns it and can go on
    // using it.
    EXPECT_EQ(other->get_space(), nullptr);
}

TEST(PhysicsSpace, ContactReportsAreCapped) {
    PhysicsSpace space;
    auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(20, 1, 20)), Vec3(0, -0.5, 0));
    // The plate's top is at y = 0.2, so balls of radius 0.25 start right on it at 0.45. They are
    // 0.6 apart with a diameter of 0.5 and so never touch one another.
    auto plate = make(space, Kind::RIGID, Shape3D::box(Vec3(4, 0.2, 4)), Vec3(0, 0.1, 0));
    std::vector<std::unique_ptr<PhysicsObject>> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(make(space, Kind::RIGID, Shape3D::sphere(0.25), Vec3(-1.5 + 0.6 * i, 0.45, 0)));
    // The plate touches seven bodies, more than the cap of four, so the list must be filled
    // exactly to the cap.
    plate->set_max_contacts_reported(4);
    run(space, 60);
    EXPECT_EQ(plate->get_contacts().size(), 4u);
    EXPECT_LE(plate->get_touching().size(), 4u);
    for (const PhysicsContact& c : plate->get_contacts()) {
        EXPECT_NE(c.other, nullptr);
        if (c.other == floor.get())
            EXPECT_NEAR(c.normal.y, 1.0, 1e-3) << "normals point towards the reporting body";
        else
            EXPECT_NEAR(c.normal.y, -1.0, 1e-3);
    }
    plate->set_max_contacts_reported(20);
    // The higher cap shows only after a step, since the lists are filled while stepping. Touching
    // bodies are listed once each, however many contact points they have.
    space.step();
    EXPECT_EQ(plate->get_touching().size(), 7u) << "the floor and all six balls";
    EXPECT_TRUE(balls[0]->get_contacts().empty()) << "bodies that did not ask report nothing";
}

TEST(PhysicsSpace, ContactEventsNameEachTouchingBodyOnce) {
    PhysicsSpace space;
    auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(20, 1, 20)), Vec3(0, -0.5, 0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 2, 0));
    // Only the ball asks for reports, so the floor is the only possible other party in the events
    // and e.object needs no check.
    ball->set_max_contacts_reported(4);
    ball->set_bounce(0.5);
    int entered = 0;
    for (int i = 0; i < 240; ++i) {
        space.step();
        PhysicsEvent e;
        while (space.next_event(e))
            if (e.type == PhysicsEvent::Type::ENTERED) {
                EXPECT_EQ(e.other, floor->get_id());
                ++entered;
            }
    }
    EXPECT_GE(entered, 2) << "each bounce touches anew";
    EXPECT_EQ(ball->get_touching().size(), 1u) << "resting at the end";
}

TEST(PhysicsSpace, CollisionExceptionsLetPairsPass) {
    PhysicsSpace space;
    auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(20, 1, 20)), Vec3(0, -0.5, 0));
    auto a = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 0.5, 0));
    // The small sideways offset means the two centres do not coincide once the balls sink into
    // each other, which leaves a direction to push them apart in later.
    auto b = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0.02, 1.5, 0));
    // Kept short because a ball balanced off centre on another one will roll off in time.
    run(space, 30);
    EXPECT_NEAR(b->get_transform().origin.y, 1.5, 0.05) << "stacked";

    // Exceptions are mutual: adding or removing one on either body changes both lists, which the
    // checks on b confirm.
    a->add_exception(b.get());
    EXPECT_TRUE(b->has_exception(a.get()));
    run(space, 60);
    EXPECT_NEAR(b->get_transform().origin.y, 0.5, 0.05) << "sinks into the lower ball";
    EXPECT_NEAR(a->get_transform().origin.y, 0.5, 0.05);

    a->remove_exception(b.get());
    EXPECT_FALSE(b->has_exception(a.get()));
    run(space, 120);
    // Two balls of radius 0.5 are clear of each other at a distance of 1.0; 0.9 leaves room for
    // some remaining overlap.
    EXPECT_GT(length(a->get_transform().origin - b->get_transform().origin), 0.9) << "pushed apart again";

    auto ghost = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(5, 2, 0));
    ghost->add_exception(floor.get());
    run(space, 60);
    EXPECT_LT(ghost->get_transform().origin.y, 0.0) << "falls through the floor";
    ghost.reset();  // destroying one side clears the other's list
    EXPECT_TRUE(floor->get_exceptions().empty());
}

TEST(PhysicsSpace, ABodyCollidesWithWhatIsOnItsMask) {
    struct Case {
        uint32_t ball_layer, ball_mask, floor_layer, floor_mask;
        bool collide;
    };
    // The pair collides when ball_mask & floor_layer is not zero; the floor's own mask has no say.
    // In the last case 3 & 2 = 2, so the ball lands, while in the fifth 2 & 1 = 0 and it falls
    // through.
    Case cases[] = {
        {1, 1, 1, 1, true},
        {0, 1, 1, 1, true},   // on no layer itself, it still lands on what it looks at
        {1, 0, 0, 1, false},  // a static body looking at the ball does not hold it
        {0, 1, 0, 1, false},
        {2, 2, 1, 1, false},
        {4, 3, 2, 0, true},
    };
    for (const Case& c : cases) {
        PhysicsSpace space;
        auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(20, 1, 20)), Vec3(0, -0.5, 0));
        floor->set_collision_layer(c.floor_layer);
        floor->set_collision_mask(c.floor_mask);
        auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 1, 0));
        ball->set_collision_layer(c.ball_layer);
        ball->set_collision_mask(c.ball_mask);
        run(space, 60);
        // A ball that is held rests at 0.5. One that falls freely for a second is near 1 - 4.9 =
        // -3.9, so 0.4 separates the two clearly.
        bool rested = ball->get_transform().origin.y > 0.4;
        EXPECT_EQ(rested, c.collide) << c.ball_layer << "/" << c.ball_mask << " on " << c.floor_layer << "/" << c.floor_mask;
    }
}

TEST(PhysicsSpace, ABodyOffTheOthersMaskBouncesOffWithoutPushing) {
    // A thrown bomb on no layer, looking at layer 1, hits a car's ball on layer 1.
    auto throw_at_ball = [](uint32_t bomb_layer, Vec3& ball_velocity, Vec3& bomb_velocity) {
        PhysicsSpace space;
        space.set_gravity(Vec3(0.0));
        auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 0, 0));
        ball->set_mass(1.0);
        auto bomb = make(space, Kind::RIGID, Shape3D::sphere(0.45), Vec3(-3, 0, 0));
        bomb->set_mass(2.0);
        bomb->set_bounce(0.35);
        bomb->set_collision_layer(bomb_layer);
        bomb->set_collision_mask(1);
        bomb->set_linear_velocity(Vec3(10, 0, 0));
        // The surfaces meet at a centre distance of 0.95, after 2.05 m or about 12 steps, which
        // leaves time for the bounce to finish.
        run(space, 30);
        ball_velocity = ball->get_linear_velocity();
        bomb_velocity = bomb->get_linear_velocity();
    };
    Vec3 ball_v, bomb_v;
    throw_at_ball(0, ball_v, bomb_v);
    EXPECT_LT(length(ball_v), 1e-4) << "the car's ball is not pushed";
    // Against something that does not give way, the speed after the hit is -0.35 * 10 = -3.5,
    // whatever the masses are.
    EXPECT_NEAR(bomb_v.x, -3.5, 0.2) << "the bomb bounces back off it as off a wall";
    throw_at_ball(1, ball_v, bomb_v);
    // Now the masses count: 2 * (1 + 0.35) * 10 / (2 + 1) = 9 m/s for the ball. Even with no
    // bounce it would be about 6.7, so 5 is a safe lower bound.
    EXPECT_GT(ball_v.x, 5.0) << "on the ball's mask, the bomb pushes it";
}

TEST(PhysicsSpace, TwoSpacesStepSideBySideWithoutTouching) {
    PhysicsSpace a, b;
    auto floor_a = make(a, Kind::STATIC, Shape3D::box(Vec3(20, 1, 20)), Vec3(0, -0.5, 0));
    auto ball_a = make(a, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 2, 0));
    // Same place in the other space, with no floor there.
    auto ball_b = make(b, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 2, 0));
    auto area_b = make(b, Kind::AREA, Shape3D::box(Vec3(4)), Vec3(0, 2, 0));
    for (int i = 0; i < 120; ++i) {
        a.step();
        b.step();
    }
    EXPECT_NEAR(ball_a->get_transform().origin.y, 0.5, 0.03);
    // Two seconds of free fall are about 19.6 m. The ball is then also well below the end of the
    // ray at y = -5, so the query in b has no body to find.
    EXPECT_LT(ball_b->get_transform().origin.y, -10.0);
    PhysicsRayQuery q;
    q.from = Vec3(0, 5, 0);
    q.to = Vec3(0, -5, 0);
    EXPECT_EQ(b.intersect_ray(q).collider, nullptr) << "b's rays never see a's floor";
    EXPECT_EQ(a.intersect_ray(q).collider, ball_a.get());
    EXPECT_EQ(a.get_step_count(), 120);
    run(a, 30);
    EXPECT_EQ(b.get_step_count(), 120) << "stepping one leaves the other alone";
}

TEST(PhysicsSpace, SameInputsGiveTheSamePositions) {
    // Each call builds its own space and bodies, so no state is carried from one run to the next.
    auto simulate = [] {
        PhysicsSpace space;
        std::vector<Vec3> faces;
        add_quad(faces, Vec3(0, 3, -6), Vec3(12, 0, -6), Vec3(12, 0, 6), Vec3(0, 3, 6), 6);
        auto ground = make(space, Kind::STATIC, Shape3D::concave(faces), Vec3(0.0));
        std::vector<std::unique_ptr<PhysicsObject>> bodies;
        for (int i = 0; i < 12; ++i) {
            bodies.push_back(make(space, Kind::RIGID, i % 2 ? Shape3D::sphere(0.4) : Shape3D::box(Vec3(0.6)),
                                  Vec3(1 + 0.3 * i, 4 + 0.7 * i, -3 + 0.5 * i)));
            bodies.back()->set_linear_velocity(Vec3(0.1 * i, 0, 0.2));
        }
        std::vector<Vec3> trace;
        for (int s = 0; s < 300; ++s) {
            // The impulse comes at a fixed step, so that input given in the middle of a run has to
            // repeat as well.
            if (s == 100) bodies[3]->apply_central_impulse(Vec3(0, 5, 1));
            space.step();
            for (auto& b : bodies) trace.push_back(b->get_transform().origin);
        }
        return trace;
    };
    std::vector<Vec3> first = simulate();
    std::vector<Vec3> second = simulate();
    ASSERT_EQ(first.size(), second.size());
    // Compared exactly, with no tolerance, since a tiny difference grows with every collision. The
    // trace holds 300 * 12 = 3600 positions, and the first mismatch ends the test.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "entry " << i;
}

TEST(PhysicsSpace, KinematicBodyPushesAndStaticFreezeHolds) {
    PhysicsSpace space;
    auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(40, 1, 40)), Vec3(0, -0.5, 0));
    auto pusher = make(space, Kind::KINEMATIC, Shape3D::box(Vec3(1, 2, 4)), Vec3(-3, 1, 0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 0.5, 0));
    for (int i = 0; i < 120; ++i) {
        // Moved by set_transform before each step instead of by teleport. The body advances 4 / 60
        // m in a step, and the velocity of 4 m/s read below comes from that motion, as none is
        // ever set.
        pusher->set_transform(Transform3D(Basis(1.0), Vec3(-3 + 4.0 * (i + 1) / 60.0, 1, 0)));
        space.step();
    }
    EXPECT_NEAR(pusher->get_transform().origin.x, 5.0, 1e-5);
    // The box's front face ends at x = 5.5, so a ball touching it would have its centre near 6.
    EXPECT_GT(ball->get_transform().origin.x, 5.4) << "pushed ahead of the moving box";
    EXPECT_NEAR(pusher->get_linear_velocity().x, 4.0, 0.05);

    // Freezing as static: gravity no longer moves it and its velocity is gone.
    ball->set_kind(Kind::STATIC);
    ball->teleport(Transform3D(Basis(1.0), Vec3(10, 5, 0)));
    run(space, 30);
    EXPECT_EQ(ball->get_transform().origin, Vec3(10, 5, 0));
    EXPECT_EQ(ball->get_linear_velocity(), Vec3(0.0));
    ball->set_kind(Kind::RIGID);
    // From rest, the 4.5 m drop takes just under a second, about 58 steps, so 90 leave time to
    // settle.
    run(space, 90);
    EXPECT_NEAR(ball->get_transform().origin.y, 0.5, 0.03) << "falls again once unfrozen";
}

TEST(PhysicsSpace, ContinuousDetectionStopsSmallFastBodies) {
    auto shoot = [](bool ccd) {
        PhysicsSpace space;
        space.set_gravity(Vec3(0.0));
        auto wall = make(space, Kind::STATIC, Shape3D::box(Vec3(0.1, 4, 4)), Vec3(5, 0, 0));
        auto bullet = make(space, Kind::RIGID, Shape3D::sphere(0.1), Vec3(0, 0, 0));
        bullet->set_continuous_cd(ccd);
        // At 300 m/s the ball covers 5 m in one step, while the wall is only 0.1 m thick. Checking
        // the positions at step ends alone can miss it.
        bullet->set_linear_velocity(Vec3(300, 0, 0));
        run(space, 10);
        return bullet->get_transform().origin.x;
    };
    EXPECT_GT(shoot(false), 10.0) << "tunnels without";
    EXPECT_LT(shoot(true), 5.0);
}

TEST(PhysicsSpace, BodySettingsAct) {
    PhysicsSpace space;
    // There is no floor, and the four spheres are 5 m apart along z, so each one shows only the
    // effect of its own settings.
    auto floating = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 10, 0));
    floating->set_gravity_scale(0.0);
    auto heavy = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 10, 5));
    heavy->set_gravity_scale(2.0);
    auto damped = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 10, 10));
    damped->set_gravity_scale(0.0);
    damped->set_linear_damp(1.0);
    damped->set_linear_velocity(Vec3(10, 0, 0));
    auto pushed = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 10, 15));
    pushed->set_gravity_scale(0.0);
    pushed->set_mass(2.0);
    pushed->apply_central_force(Vec3(120, 0, 0));  // one step: dv = F/m * dt = 1 m/s
    run(space, 60);
    EXPECT_NEAR(floating->get_transform().origin.y, 10.0, 1e-6);
    EXPECT_NEAR(heavy->get_linear_velocity().y, -19.6, 0.01);
    // Damping multiplies the speed by 1 - damp * dt in each step, which gives 3.65 after 60 steps.
    // Continuous decay would give 10 / e = 3.68, which is outside the tolerance.
    EXPECT_NEAR(damped->get_linear_velocity().x, 10.0 * std::pow(1.0 - 1.0 / 60.0, 60), 0.01);
    EXPECT_NEAR(pushed->get_linear_velocity().x, 1.0, 1e-4) << "a force acts for one step only";
    pushed->apply_central_impulse(Vec3(2, 0, 0));
    // Read without a step in between: the impulse adds 2 / 2 = 1 m/s to the 1 m/s left by the
    // force.
    EXPECT_NEAR(pushed->get_linear_velocity().x, 2.0, 1e-4) << "an impulse acts at once";
    pushed->set_angular_velocity(Vec3(0, 3, 0));
    EXPECT_NEAR(pushed->get_angular_velocity().y, 3.0, 1e-6);
}

TEST(PhysicsSpace, BadInputIsRefused) {
    PhysicsSpace space;
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 1, 0));
    // All the bad values go in before the one valid step, so any that had been stored would spread
    // into the transform or velocity checked after it.
    ball->set_linear_velocity(Vec3(NAN, 0, 0));
    ball->apply_central_force(Vec3(INFINITY, 0, 0));
    ball->teleport(Transform3D(Basis(1.0), Vec3(NAN)));
    ball->teleport(Transform3D(Basis(0.0), Vec3(1)));
    ball->set_mass(-3);
    space.step(NAN);
    space.step(-1);
    EXPECT_EQ(space.get_step_count(), 0);
    space.step();
    EXPECT_TRUE(is_finite(ball->get_transform().origin));
    EXPECT_TRUE(is_finite(ball->get_linear_velocity()));
    EXPECT_GT(ball->get_mass(), 0.0);

    // Broken meshes keep their good triangles; an empty one collides with nothing.
    std::vector<Vec3> faces = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(NAN, 0, 0), Vec3(1, 1, 1),
                               Vec3(2, 2, 2), Vec3(5, 5, 5)};
    auto mesh = Shape3D::concave(faces);
    EXPECT_EQ(mesh->get_triangle_count(), 1);
    // Both meshes have no usable triangle, yet they stay in the space for the steps at the end,
    // which must cope with them.
    auto empty = make(space, Kind::STATIC, Shape3D::concave({}), Vec3(0.0));
    auto degenerate = make(space, Kind::STATIC, Shape3D::concave({Vec3(0), Vec3(0), Vec3(0)}), Vec3(0.0));
    EXPECT_GT(Shape3D::sphere(-1)->get_radius(), 0.0);
    EXPECT_GT(Shape3D::box(Vec3(NAN, 1, 1))->get_size().x, 0.0);
    run(space, 5);
}

TEST(PhysicsSpace, SleepingBodiesWakeWhenTheirSupportChanges) {
    PhysicsSpace space;
    auto floor = make(space, Kind::STATIC, Shape3D::box(Vec3(4, 1, 4)), Vec3(0, -0.5, 0));
    auto ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(0, 0.5, 0));
    auto other_floor = make(space, Kind::STATIC, Shape3D::box(Vec3(4, 1, 4)), Vec3(10, -0.5, 0));
    auto other_ball = make(space, Kind::RIGID, Shape3D::sphere(0.5), Vec3(10, 0.5, 0));
    // Four seconds without disturbance, so that both balls fall asleep; the wake-up checks mean
    // nothing unless they do, hence the ASSERTs.
    run(space, 240);
    ASSERT_TRUE(ball->is_sleeping());
    ASSERT_TRUE(other_ball->is_sleeping());
    // Support is lost in two ways, by moving the floor and by changing its layer. Neither touches
    // the ball itself, so a ball that was not woken would stay hanging at 0.5.
    floor->teleport(Transform3D(Basis(1.0), Vec3(0, -5, 0)));
    other_floor->set_collision_layer(2);  // off the ball's mask
    // Half a second of fall is about 1.2 m, which puts the centres near -0.7. The lowered floor
    // has its top at -4.5, so it does not catch the ball before the check.
    run(space, 30);
    EXPECT_LT(ball->get_transform().origin.y, 0.0);
    EXPECT_LT(other_ball->get_transform().origin.y, 0.0);
}
