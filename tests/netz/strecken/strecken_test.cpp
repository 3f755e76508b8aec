// The shared track helpers on a plain square course: the grid, progress since the line, the
// off-track test, moving parts and the item-row spots.
#include "netz/strecken.h"

#include "core/game/game.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "items/item_row_spots.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A square centre line of 4 x `side` metres starting at the origin along +X; no finish marker,
// so the line sits at offset 0.
std::unique_ptr<RaceTrack> quadrat(double side) {
    auto track = std::make_unique<RaceTrack>();
    auto curve = Curve3D::create();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(side, 0, 0), Vec3(side, 0, side), Vec3(0, 0, side)}) curve->add_point(p);
    curve->set_closed(true);
    track->create_child<Path3D>("TrackPath")->set_curve(curve);
    track->bind_nodes();
    return track;
}

}  // namespace

TEST(Strecken, TrackTable) {
    EXPECT_TRUE(Strecken::gueltig(0));
    EXPECT_TRUE(Strecken::gueltig(15));
    EXPECT_FALSE(Strecken::gueltig(16));
    EXPECT_FALSE(Strecken::gueltig(-1));
    EXPECT_EQ(Strecken::name_von(-1), "");
    EXPECT_EQ(Strecken::name_von(16), "");
    EXPECT_EQ(Strecken::name_von(0), Game::TRACKS[0].name);
    EXPECT_EQ(Strecken::szene(3), Game::TRACKS[3].scene);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Strecken::runden(i), Game::TRACKS[size_t(i)].laps.value_or(3)) << i;
}

TEST(Strecken, GridPlacesStandBehindTheLineLeftAndRight) {
    auto track = quadrat(100.0);
    ASSERT_NEAR(track->length(), 400.0, 1e-6);
    // Driving the curve's own way the line is reached along -Z on the side x = 0; the driver's
    // right is +X.
    struct Fall {
        int platz;
        double richtung;
        Vec3 erwartet;
    } faelle[] = {
        {0, 1.0, Vec3(-3.0, 1.1, 8.0)},
        {1, 1.0, Vec3(3.0, 1.1, 8.0)},
        {7, 1.0, Vec3(3.0, 1.1, 35.0)},
        // Backwards the cars stand on the first side, facing -X: right is -Z.
        {0, -1.0, Vec3(8.0, 0.5, 3.0)},
        {7, -1.0, Vec3(35.0, 0.5, -3.0)},
    };
    for (const Fall& f : faelle) {
        const double hoehe = f.richtung > 0 ? 1.1 : 0.5;
        const Transform3D t = Strecken::startplatz(*track, f.platz, f.richtung, hoehe);
        EXPECT_NEAR(glm::length(t.origin - f.erwartet), 0.0, 1e-6) << f.platz << " " << f.richtung;
    }
}

TEST(Strecken, ProgressAndOffTrack) {
    auto track = quadrat(100.0);
    auto car = ArcadeCar::instantiate_scene();
    ASSERT_TRUE(car->ball);
    auto setze = [&](Vec3 p) { car->ball->set_global_position(p); };

    setze(Vec3(50, 0.5, 0));
    EXPECT_NEAR(Strecken::offset_seit_linie(*track, *car, 0.0, 1.0, 400.0), 50.0, 1e-3);
    EXPECT_NEAR(Strecken::offset_seit_linie(*track, *car, 0.0, -1.0, 400.0), 350.0, 1e-3);
    setze(Vec3(0, 0.5, 0));
    const double an_linie = Strecken::offset_seit_linie(*track, *car, 0.0, 1.0, 400.0);
    EXPECT_TRUE(an_linie < 1e-3 || an_linie > 400.0 - 1e-3);
    EXPECT_LT(an_linie, 400.0);

    struct Fall {
        Vec3 p;
        bool abseits;
        const char* warum;
    } faelle[] = {
        {Vec3(50, 0.5, 0), false, "on the line"},
        {Vec3(50, -3.9, 0), false, "a little below"},
        {Vec3(50, -4.5, 0), true, "fallen from a bridge"},
        {Vec3(50, 5.0, 12.5), false, "wide but within the limit"},
        {Vec3(50, 0.5, 13.5), true, "beyond the limit"},
    };
    for (const Fall& f : faelle) {
        setze(f.p);
        EXPECT_EQ(Strecken::abseits(*track, *car), f.abseits) << f.warum;
    }
    track->lagoon = true;
    setze(Vec3(50, -1.6, 0));
    EXPECT_TRUE(Strecken::abseits(*track, *car)) << "drowned";
    track->lagoon = false;
    EXPECT_FALSE(Strecken::abseits(*track, *car));
}

TEST(Strecken, CarTakesTheTracksGroundAndGravity) {
    auto track = quadrat(100.0);
    track->grip_factor = 0.6;
    track->offroad_max_speed = 11.0;
    track->lagoon = true;
    track->gravity_factor = 0.5;
    auto car = ArcadeCar::instantiate_scene();
    Strecken::auto_einrichten(*car, *track);
    EXPECT_DOUBLE_EQ(car->grip_factor, 0.6);
    EXPECT_DOUBLE_EQ(car->max_speed_offroad, 11.0);
    EXPECT_DOUBLE_EQ(car->water_level, -0.3);
    EXPECT_DOUBLE_EQ(car->get_gravity_factor(), 0.5);
}

TEST(Strecken, MovingPartsInTreeOrder) {
    auto track = quadrat(100.0);
    auto* a = track->create_child<RigidBody3D>("A");
    a->set_position(Vec3(1, 2, 3));
    track->create_child<StaticBody3D>("Fest");
    auto* gruppe = track->create_child<Node3D>("Gruppe");
    gruppe->set_position(Vec3(10, 0, 0));
    auto* b = gruppe->create_child<RigidBody3D>("B");
    auto* c = track->create_child<RigidBody3D>("C");
    const std::vector<RigidBody3D*> teile = Strecken::bewegliche_teile(*track);
    ASSERT_EQ(teile, (std::vector<RigidBody3D*>{a, b, c}));
    const VariantArray zustand = Strecken::teile_zustand(teile);
    ASSERT_EQ(zustand.size(), 3u);
    EXPECT_EQ(zustand[1].as_array()[0].as_vec3(), Vec3(10, 0, 0));
    EXPECT_EQ(zustand[0].as_array()[0].as_vec3(), Vec3(1, 2, 3));
    EXPECT_NEAR(zustand[0].as_array()[1].as_quat().w, 1.0, 1e-9);
}

TEST(Strecken, ItemRowSpotsFollowTheRaceRule) {
    // 400 m: one row on its ideal spot, clear of the corners.
    auto klein = quadrat(100.0);
    const std::vector<double> ideal = Strecken::kapsel_stellen(*klein);
    ASSERT_EQ(ideal.size(), 1u);
    EXPECT_NEAR(ideal[0], 220.0, 1e-6);
    // A jump on the ideal spot moves the row by whole 10 m steps, to 40 m before it.
    klein->jumps = {220.0};
    const std::vector<double> verschoben = Strecken::kapsel_stellen(*klein);
    ASSERT_EQ(verschoben.size(), 1u);
    EXPECT_NEAR(verschoben[0], 180.0, 1e-6);
    // 2 rows from 675 m, 3 from 1125 m, never more.
    EXPECT_EQ(Strecken::kapsel_stellen(*quadrat(168.5)).size(), 1u);
    EXPECT_EQ(Strecken::kapsel_stellen(*quadrat(169.0)).size(), 2u);
    EXPECT_EQ(Strecken::kapsel_stellen(*quadrat(281.0)).size(), 2u);
    EXPECT_EQ(Strecken::kapsel_stellen(*quadrat(281.5)).size(), 3u);
    EXPECT_EQ(Strecken::kapsel_stellen(*quadrat(1000.0)).size(), 3u);
}
