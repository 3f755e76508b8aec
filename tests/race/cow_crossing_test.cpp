// The road-crossing hazard: its walk and rest cycle, each model's path width and speed, the
// forklift's warning lights, the online state round trip (and what it refuses), and hits on cars
// in a real race.
#include "race/cow_crossing.h"
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/standard_material.h"
#include "toolkit/kit.h"
#include "tests/race/race_fixture.h"
#include "track/race_track.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The step of one physics tick: n ticks stand for n / 60 s, so 30 ticks are half a second.
constexpr double DT = 1.0 / 60.0;

// A crossing in a tree of its own, without a race around it. The tree itself is never stepped, so
// the hazard moves on only through ticks() and the fields a test sets stay put until then.
struct Crossing {
    SceneTree tree;
    CowCrossing* cow = nullptr;
    explicit Crossing(const std::string& model = "cow") {
        cow = tree.get_root()->create_child<CowCrossing>();
        // With the identity transform the crossing's x axis is the world's, which is why the tests
        // may compare cow_position().x with _x directly.
        cow->setup(Transform3D(), {}, model);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) cow->_physics_process(DT);
    }
};
}  // namespace

// Ten fresh crossings, so the checks cover whichever direction and pause each one begins with:
// direction 1 means it stands at -SIDE, direction -1 at +SIDE.
TEST(CowCrossing, StartsAtTheSideItWalksAwayFromAndRests) {
    for (int i = 0; i < 10; ++i) {
        Crossing c;
        EXPECT_DOUBLE_EQ(c.cow->_x, -c.cow->_direction * CowCrossing::SIDE);
        EXPECT_GE(c.cow->_rest, 0.5);
        EXPECT_LE(c.cow->_rest, CowCrossing::REST_MAX);
        EXPECT_FALSE(c.cow->_forklift);
        EXPECT_NEAR(c.cow->cow_position().x, c.cow->_x, 1e-9);
    }
}

TEST(CowCrossing, WalksAcrossTurnsAndRestsAgain) {
    Crossing c;
    CowCrossing& cow = *c.cow;
    cow._direction = 1.0;
    cow._x = -CowCrossing::SIDE;
    // A hair under 0.5 s, so that 30 ticks of 1/60 s use it up despite rounding. With exactly 0.5
    // a tiny remainder could cost one more tick of standing and shift the walk below.
    cow._rest = 0.5 - 1e-9;
    // Standing: the model does not move while the pause runs out.
    c.ticks(30);
    // The tick that ends the pause does not walk as well, so the next 60 ticks are a full second
    // of walking.
    EXPECT_DOUBLE_EQ(cow._x, -CowCrossing::SIDE);
    EXPECT_LE(cow._rest, 0.0);
    // Walking at 2.4 m/s.
    c.ticks(60);
    EXPECT_NEAR(cow._x, -CowCrossing::SIDE + CowCrossing::WALK_SPEED, 1e-9);
    EXPECT_NEAR(cow.cow_position().x, cow._x, 1e-9);
    // On to the far side: stops exactly there, turns round, pauses 2 to 5.5 s.
    c.ticks(int(std::ceil((2 * CowCrossing::SIDE - CowCrossing::WALK_SPEED) / CowCrossing::WALK_SPEED * 60)) + 1);
    // The ticks above cover the path still left, rounded up plus one spare; the overshoot is cut
    // off, hence the exact comparison.
    EXPECT_DOUBLE_EQ(cow._x, CowCrossing::SIDE);
    EXPECT_DOUBLE_EQ(cow._direction, -1.0);
    // The spare tick and the rounding may already have used a little of the new pause, so its
    // lower bound gets two ticks of slack.
    EXPECT_GT(cow._rest, CowCrossing::REST_MIN - 2 * DT);
    EXPECT_LE(cow._rest, CowCrossing::REST_MAX);
    // Facing the way it walks.
    EXPECT_NEAR(cow.figure()->get_rotation().y, -1.5707963, 1e-6);
}

TEST(CowCrossing, EachModelsPathWidthAndSpeed) {
    struct Case {
        const char* key;
        double side, speed;
        bool machine;
    };
    for (const Case& k : {Case{"cow", CowCrossing::SIDE, CowCrossing::WALK_SPEED, false},
                          Case{"forklift", CowCrossing::SIDE, CowCrossing::FORKLIFT_SPEED, true},
                          Case{"ram", CowCrossing::SIDE, CowCrossing::FORKLIFT_SPEED, true},
                          Case{"rover", CowCrossing::ROVER_SIDE, CowCrossing::FORKLIFT_SPEED, true},
                          Case{"traktor", CowCrossing::SIDE, CowCrossing::FORKLIFT_SPEED, true}}) {
        SCOPED_TRACE(k.key);
        Crossing c(k.key);
        CowCrossing& cow = *c.cow;
        EXPECT_DOUBLE_EQ(cow._turn_at, k.side);
        EXPECT_DOUBLE_EQ(cow._speed, k.speed);
        EXPECT_EQ(cow._forklift, k.machine);
        // _forklift is true for every machine in the table, while the lights exist on the forklift
        // alone. The flag therefore cannot tell whether a model has warning lights.
        EXPECT_EQ(cow.find_child("Staplerwarnleuchten") != nullptr, std::string(k.key) == "forklift");
        // A whole crossing stays within the turning points.
        cow._rest = 0.0;
        // The check after each tick would also pass for a hazard that never gets to its edge. The
        // widest value closes that gap: it must equal the turning point exactly within the twelve
        // seconds.
        double widest = 0.0;
        for (int i = 0; i < 60 * 12; ++i) {
            c.ticks(1);
            widest = std::max(widest, std::abs(cow._x));
            ASSERT_LE(std::abs(cow._x), k.side + 1e-9);
        }
        EXPECT_DOUBLE_EQ(widest, k.side);
    }
}

TEST(CowCrossing, ForkliftWarnsBeforeEverySetOff) {
    for (int round = 0; round < 5; ++round) {
        Crossing c("forklift");
        CowCrossing& cow = *c.cow;
        // The very first pause must already leave room for the whole warning, or the forklift
        // could set off with too short a notice.
        EXPECT_GE(cow._rest, CowCrossing::WARNING_LEAD);
        // Count how long the lights blink before the first move; dark while the pause is long.
        double warned = 0.0;
        bool lit_seen = false;
        while (cow._rest > 0.0) {
            // Darkness is demanded only while the pause is more than a tick longer than the lead,
            // so rounding at the boundary cannot fail the test; all later ticks count as warning
            // time.
            if (cow._rest > CowCrossing::WARNING_LEAD + DT) EXPECT_FALSE(cow.warning_lit());
            else warned += DT;
            // Blinking lights are dark part of the time even while warning, so one lit tick is
            // enough here.
            lit_seen = lit_seen || cow.warning_lit();
            c.ticks(1);
        }
        EXPECT_GE(warned, CowCrossing::WARNING_LEAD - 2 * DT);
        EXPECT_TRUE(lit_seen);
        // The first beat is lit: 0.275 s on, 0.225 s off.
        Crossing d("forklift");
        // Sets the pause to the exact start of the warning, which makes the phase of the blinking
        // known.
        d.cow->_rest = CowCrossing::WARNING_LEAD;
        d.ticks(1);
        EXPECT_TRUE(d.cow->warning_lit());
        // This is 17 or 18 ticks, depending on rounding. With the tick before, the warning is 0.30
        // to 0.32 s old: past the 0.275 s of light and before the next beat at 0.5 s.
        d.ticks(int(0.3 / DT));
        EXPECT_FALSE(d.cow->warning_lit());
    }
}

TEST(CowCrossing, NetStateRoundTripAndCorrections) {
    Crossing server, client;
    CowCrossing& a = *server.cow;
    CowCrossing& b = *client.cow;
    a._x = 1.234567;
    a._direction = -1.0;
    a._rest = -0.004;
    // The state is sent in hundredths: 1.234567 leaves as 1.23, and the pause of -0.004 becomes a
    // zero, which still means walking.
    const VariantArray s = a.net_state();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[0].as_real(), 1.23);
    EXPECT_DOUBLE_EQ(s[1].as_real(), -1.0);
    EXPECT_DOUBLE_EQ(s[2].as_real(), -0.0);
    // Fresh state taken over exactly (snapped), walking.
    b._x = 5.0;
    b._direction = 1.0;
    b._rest = 3.0;
    // The copy is 3.77 m off, heads the other way and rests, so all three values must be replaced.
    // The age of 0 adds no walking on top.
    b.net_apply(s, 0.0);
    EXPECT_DOUBLE_EQ(b._x, 1.23);
    EXPECT_DOUBLE_EQ(b._direction, -1.0);
    EXPECT_LE(b._rest, 0.0);
    EXPECT_NEAR(b.cow_position().x, 1.23, 1e-9);
    // Small differences are left alone.
    b.net_apply({Variant(1.5), Variant(-1.0), Variant(0.0)}, 0.0);
    // The state says 1.5, only 0.27 m from the copy's 1.23, with the same direction and both
    // walking. The copy keeps its own place, so the figure does not jump.
    EXPECT_DOUBLE_EQ(b._x, 1.23);
    // An age longer than the pause ends it and walks the rest, stopping at the turning point.
    b.net_apply({Variant(0.0), Variant(1.0), Variant(0.2)}, 0.5);
    EXPECT_DOUBLE_EQ(b._direction, 1.0);
    // Of the 0.5 s of age the pause uses 0.2 s and walking gets the other 0.3 s: 0.3 * 2.4 = 0.72
    // m from the middle.
    EXPECT_NEAR(b._x, 0.3 * CowCrossing::WALK_SPEED, 1e-9);
    EXPECT_LE(b._rest, 0.0);
    b.net_apply({Variant(8.0), Variant(1.0), Variant(0.0)}, 0.5);
    // Half a second at 2.4 m/s would carry 8.0 to 9.2; the position ends at the turning point
    // instead.
    EXPECT_DOUBLE_EQ(b._x, CowCrossing::SIDE);
    // Direction 0 counts as +1; a standing state is taken when the copy walks.
    b.net_apply({Variant(-2.0), Variant(0.0), Variant(3.0)}, 0.0);
    EXPECT_DOUBLE_EQ(b._direction, 1.0);
    EXPECT_DOUBLE_EQ(b._rest, 3.0);
    EXPECT_DOUBLE_EQ(b._x, -2.0);
}

TEST(CowCrossing, NetApplyRefusesBrokenStatesAndClampsThePause) {
    Crossing c;
    CowCrossing& cow = *c.cow;
    cow._x = 1.0;
    cow._direction = 1.0;
    cow._rest = 1.0;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Too few values, a number that is not finite, or text in place of a number. One bad value
    // refuses the whole state: the fourth entry's sound position 0.0 must not be taken either.
    const VariantArray broken[] = {
        {},
        {Variant(1.0), Variant(1.0)},
        {Variant(nan), Variant(1.0), Variant(0.0)},
        {Variant(0.0), Variant(nan), Variant(0.0)},
        {Variant(0.0), Variant(1.0), Variant(inf)},
        {Variant(0.0), Variant(-inf), Variant(0.0)},
        {Variant("x"), Variant(1.0), Variant(0.0)},
    };
    for (const VariantArray& s : broken) {
        cow.net_apply(s, 0.1);
        EXPECT_DOUBLE_EQ(cow._x, 1.0);
        EXPECT_DOUBLE_EQ(cow._direction, 1.0);
        EXPECT_DOUBLE_EQ(cow._rest, 1.0);
    }
    // The state is sound here and only its age is not a number, which is enough to refuse it;
    // otherwise the pause would have dropped from 1.0.
    cow.net_apply({Variant(0.0), Variant(1.0), Variant(0.0)}, nan);
    EXPECT_DOUBLE_EQ(cow._rest, 1.0);
    // A pause of an hour is cut to the longest pause there is.
    cow.net_apply({Variant(1.0), Variant(1.0), Variant(3600.0)}, 0.0);
    EXPECT_DOUBLE_EQ(cow._rest, CowCrossing::REST_MAX);
    // Values far outside the road stay within the turning points.
    cow.net_apply({Variant(1e12), Variant(-1.0), Variant(-1e12)}, 0.0);
    EXPECT_DOUBLE_EQ(cow._x, CowCrossing::SIDE);
    // A pause may run below zero while the hazard walks, but a received one is bounded on that
    // side too.
    EXPECT_GE(cow._rest, -CowCrossing::REST_MAX);
}

TEST(CowCrossing, RacePlacesCrossingsAndTheyHitCarsInReach) {
    Race r("bauernhof", 2, 1);
    RaceController& rc = *r.race;
    ASSERT_TRUE(rc.track);
    ASSERT_EQ(rc.crossings.size(), rc.track->cow_crossings.size());
    ASSERT_FALSE(rc.crossings.empty());
    for (size_t i = 0; i < rc.crossings.size(); ++i) {
        // The track's crossing offsets count from the finish line, so the finish is added before
        // the track turns the sum into a spot.
        const Vec3 want = rc.track->transform_at(rc.finish + rc.track->cow_crossings[i], rc.direction).origin;
        EXPECT_LT(glm::length(rc.crossings[i]->crossing_spot() - want), 1e-6);
        EXPECT_EQ(rc.crossings[i]->cars.size(), size_t(rc.total()));
    }
    for (int i = 0; i < rc.total(); ++i)
        if (r.racer(i).is_ai) {
            EXPECT_EQ(r.racer(i).driver->cows.size(), rc.crossings.size());
        }
    r.frames(5 * 60);
    CowCrossing& cow = *rc.crossings[0];
    ArcadeCar* car = r.player(1).car;
    // Leaves the player's car as the only one this hazard can hit, so no other car plays a part in
    // the shield check.
    cow.cars = {car};
    // Still right after the loop below, because that steps only its own fresh races and this
    // crossing is not ticked meanwhile.
    const Vec3 m = cow.cow_position();
    struct Case {
        Vec3 offset;
        bool hits;
    };
    // In plan the cases lie 3.0, 0, about 2.12 and 2.3 m away. The reach is thus at least 2.3 m
    // but short of 3.0 m, and a car 2.8 m above the hazard passes over it.
    for (const Case& k : {Case{Vec3(3.0, 0.5, 0.0), false}, Case{Vec3(0.0, 2.8, 0.0), false},
                          Case{Vec3(1.5, 0.5, 1.5), true}, Case{Vec3(0.0, 0.5, -2.3), true}}) {
        // A new race for each case, so a spin from one hit cannot be mistaken for a hit in the
        // next.
        Race fresh("bauernhof", 0, 1);
        fresh.frames(5 * 60);
        CowCrossing& c = *fresh.race->crossings[0];
        ArcadeCar* p = fresh.player(1).car;
        c.cars = {p};
        c._rest = 5.0;  // standing still: a standing hazard hits too
        p->ball->set_global_position(c.cow_position() + k.offset);
        // Ticks the hazard alone. A whole frame would also run the physics and could move the ball
        // from its spot before the distance is tested.
        c._physics_process(DT);
        EXPECT_EQ(p->is_spinning(), k.hits) << k.offset.x << " " << k.offset.y << " " << k.offset.z;
    }
    // A shielded car drives through; an invisible one is ignored.
    car->give_shield();
    // The offset is zero, well inside the reach found above, so only the shield can prevent the
    // spin.
    car->ball->set_global_position(m);
    cow._physics_process(DT);
    EXPECT_FALSE(car->is_spinning());
    Race hidden("bauernhof", 0, 1);
    hidden.frames(5 * 60);
    CowCrossing& h = *hidden.race->crossings[0];
    ArcadeCar* ghost = hidden.player(1).car;
    h.cars = {ghost};
    ghost->set_visible(false);
    ghost->ball->set_global_position(h.cow_position());
    h._physics_process(DT);
    EXPECT_FALSE(ghost->is_spinning());
}

TEST(CowCrossing, TheRamRollsItsWheels) {
    Crossing c("ram");
    CowCrossing& cow = *c.cow;
    ASSERT_EQ(cow._wheels.size(), 4u);
    // Comes down to asking that the figure has a height above zero.
    EXPECT_NEAR(Kit::height_of(cow.figure()) > 0 ? 1.0 : 0.0, 1.0, 1e-9);
    Node3D* wheel = cow._wheels[0];
    // The figure's origin lies at ground level, so the height of the wheel's centre above it
    // serves as the radius.
    const double radius = wheel->get_global_position().y - cow.figure()->get_global_position().y;
    EXPECT_GT(radius, 0.2);
    cow._rest = 0.0;
    const Basis before = wheel->get_basis();
    c.ticks(1);
    const double moved = CowCrossing::FORKLIFT_SPEED * DT;
    // The angle between the wheel's y axis before and after the tick. Dividing by the lengths
    // removes any scale, and the clamp keeps a rounding error just above 1 from making acos return
    // NaN.
    const double angle = std::acos(std::clamp(glm::dot(before[1], wheel->get_basis()[1]) /
                                                  (glm::length(before[1]) * glm::length(wheel->get_basis()[1])),
                                              -1.0, 1.0));
    // Rolling without slipping turns a wheel by distance / radius in radians: 0.04 m on a 0.4 m
    // wheel would give 0.1.
    EXPECT_NEAR(angle, moved / radius, 1e-3);
}

TEST(CowCrossing, OnlyTheCowWearsCollarAndBellAndTheyFollowItsNeck) {
    for (const char* model : {"ram", "forklift"}) {
        Crossing c(model);
        EXPECT_EQ(c.cow->find_child("Halsbandbefestigung", true), nullptr) << model;
    }
    Crossing c("cow");
    auto* neck = dynamic_cast<BoneAttachment3D*>(c.cow->find_child("Halsbandbefestigung", true));
    ASSERT_NE(neck, nullptr);
    EXPECT_EQ(neck->get_bone_name(), "Neck");
    auto* holder = dynamic_cast<Node3D*>(neck->find_child("Halsband und Kuhglocke", false));
    ASSERT_NE(holder, nullptr);
    // Collar, loop, bell, rim and clapper are one mesh with a surface per material: red band,
    // brass and the dark clapper.
    ASSERT_EQ(holder->get_child_count(), 1);
    auto* merged = dynamic_cast<MeshInstance3D*>(holder->get_child(0));
    ASSERT_TRUE(merged && merged->get_mesh());
    ASSERT_EQ(merged->get_mesh()->get_surface_count(), 3);
    Vec3 clapper(0.0);
    int clappers = 0;
    for (int s = 0; s < 3; ++s) {
        auto m = std::dynamic_pointer_cast<StandardMaterial>(merged->get_mesh()->surface_get_material(s));
        ASSERT_TRUE(m);
        // The clapper is picked by its colour, so the order of the surfaces does not matter.
        if (m->albedo_color != Color::html("564632")) continue;
        ++clappers;
        Aabb box;
        bool first = true;
        for (const glm::vec3& p : merged->get_mesh()->surface_get_arrays(s).positions) {
            // The box begins at the first vertex; growing it from a default box could draw in the
            // origin and shift the centre.
            box = first ? Aabb(Vec3(p), Vec3(0.0)) : box.expand(Vec3(p));
            first = false;
        }
        clapper = box.center();
    }
    ASSERT_EQ(clappers, 1);
    // The point stays in the mesh's own coordinates and is taken to the world afresh on each call,
    // so the same spot can be compared before and after the neck turns.
    auto clapper_now = [&] { return merged->get_global_transform().xform(clapper); };
    // At rest the holder's metres are the cow's: the clapper hangs 0.921 m above its feet, under
    // the bell's centre.
    Node3D* figure = c.cow->figure();
    // Units of the figure per metre: at a scale of 0.5 this is 2, and a point 2 units up is 1 m
    // up. Dividing by it below gives real metres whatever the model's scale.
    const double metres = 1.0 / basis_get_scale(figure->get_transform().basis).x;
    Vec3 in_cow = figure->get_global_transform().affine_inverse().xform(clapper_now()) / metres;
    EXPECT_NEAR(in_cow.y, 0.994 - 0.073, 1e-3);
    EXPECT_NEAR(in_cow.z, 1.025, 1e-3);
    // Turning the neck takes collar and bell with it.
    auto* skeleton = dynamic_cast<Skeleton3D*>(neck->get_parent());
    ASSERT_NE(skeleton, nullptr);
    const Vec3 before = clapper_now();
    const int bone = skeleton->find_bone("Neck");
    // Multiplied from the right, the 0.4 rad (about 23 degrees) turn about the bone's own x axis
    // and come on top of its present pose.
    skeleton->set_bone_pose_rotation(bone, skeleton->get_bone_pose_rotation(bone) *
                                               quat_from_basis(basis_from_axis_angle(Vec3(1, 0, 0), 0.4)));
    // No frame runs in this test, so the new pose has to be carried through to the attachment by
    // hand before the clapper is measured again.
    skeleton->force_update();
    EXPECT_GT(glm::length(clapper_now() - before), 0.05);
}

TEST(CowCrossing, TheForkliftIsTheWarehouseModelAndKeepsItsWarningLights) {
    Crossing c("forklift");
    CowCrossing& cow = *c.cow;
    ASSERT_NE(cow.figure(), nullptr);
    EXPECT_EQ(cow._player, nullptr) << "a machine, not an animated figure";
    ASSERT_EQ(cow._wheels.size(), 4u);
    for (Node3D* wheel : cow._wheels) {
        const std::string name = wheel->get_name();
        // rfind with position 0 matches only at the start of the name, so it is a prefix test:
        // front wheels have a radius of 0.43 m, the others 0.36 m.
        const double radius = name.rfind("wheel_front_", 0) == 0 ? 0.43 : 0.36;
        EXPECT_NEAR(wheel->get_global_position().y - cow.figure()->get_global_position().y, radius, 1e-9) << name;
    }
    EXPECT_NE(cow.figure()->get_node_or_null("Boxlogo"), nullptr) << "it carries its pallet";
    EXPECT_NE(cow.find_child("Staplerwarnleuchten"), nullptr);
}
