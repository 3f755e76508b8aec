// The race weather per kind, on mobile builds, under each player's camera and following it, and
// the finish confetti that removes itself.
#include "core/input/controls.h"
#include "core/game/game.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gradient.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "race/race_controller.h"
#include "race/race_weather.h"
#include "tests/race/records_sandbox.h"
#include "tools/drive/race_starter.h"
#include "track/race_track.h"
#include "vehicle/chase_camera.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The material sits in one of two places: a quad mesh carries its own, while another mesh, such as
// the one used for leaves, holds it on surface 0. The result is null when the material is not a
// StandardMaterial, so check it before reading a field.
std::shared_ptr<StandardMaterial> look_of(const CpuParticles3D& p) {
    auto mesh = p.get_mesh();
    if (auto quad = std::dynamic_pointer_cast<QuadMesh>(mesh))
        return std::dynamic_pointer_cast<StandardMaterial>(quad->get_material());
    return std::dynamic_pointer_cast<StandardMaterial>(mesh->surface_get_material(0));
}

}  // namespace

TEST(RaceWeather, EachKindFallsWithItsOwnNumbers) {
    struct Case {
        const char* kind;
        int count, mobile;
        double lifetime, speed, box_height;
        bool glowing;
        StandardMaterial::BillboardMode facing;
    };
    using B = StandardMaterial::BillboardMode;
    // The mobile counts equal the full count divided by 3.5 and cut to a whole number: 500 / 3.5 =
    // 142.86 gives 142, so rounding up would fail here. Change both columns together.
    const Case cases[] = {
        {"snow", 900, 257, 5.0, 3.0, 2.0, false, B::ENABLED},  {"rain", 1400, 400, 1.2, 22.0, 2.0, false, B::FIXED_Y},
        {"ash", 500, 142, 6.0, 1.0, 4.0, true, B::ENABLED},    {"leaves", 260, 74, 7.0, 1.5, 2.0, false, B::ENABLED},
        {"sparkle", 400, 114, 4.0, 0.3, 4.0, true, B::ENABLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const RaceWeather::Kind* kind = RaceWeather::find(c.kind);
        ASSERT_TRUE(kind);
        std::unique_ptr<CpuParticles3D> p = RaceWeather::make(c.kind, false);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->get_amount(), c.count);
        EXPECT_EQ(RaceWeather::make(c.kind, true)->get_amount(), c.mobile);
        EXPECT_DOUBLE_EQ(p->get_lifetime(), c.lifetime);
        // The emitter is run ahead by one whole lifetime, so the air is already full of particles
        // when the race is first seen instead of filling from the top.
        EXPECT_DOUBLE_EQ(p->get_pre_process_time(), c.lifetime);
        // The speed in the table is a middle value, spread by 30 percent either way: rain at 22
        // falls at 15.4 to 28.6.
        EXPECT_DOUBLE_EQ(p->get_initial_velocity_min(), 0.7 * c.speed);
        EXPECT_DOUBLE_EQ(p->get_initial_velocity_max(), 1.3 * c.speed);
        // Gravity is compared with the kind's own entry, so this checks that make() passes it on,
        // not which value it has.
        EXPECT_EQ(p->get_gravity(), kind->gravity);
        EXPECT_EQ(p->get_emission_box_extents(), Vec3(35.0, c.box_height, 35.0));
        EXPECT_EQ(p->get_position(), Vec3(0.0, 12.0, -15.0));
        EXPECT_EQ(p->get_direction(), Vec3(0.0, -1.0, 0.0));
        EXPECT_DOUBLE_EQ(p->get_spread(), 15.0);
        // Particles live in world space. The camera test below depends on this: with local
        // coordinates, flakes already falling would swing round with the view.
        EXPECT_FALSE(p->get_use_local_coordinates());
        auto look = look_of(*p);
        ASSERT_TRUE(look);
        EXPECT_EQ(look->shading_mode, StandardMaterial::ShadingMode::UNSHADED);
        EXPECT_EQ(look->transparency, StandardMaterial::Transparency::ALPHA);
        EXPECT_EQ(look->billboard_mode, c.facing);
        // Glowing kinds use three times their listed colour with alpha 1, so channels may go above
        // 1. The colour of the other kinds is not checked here.
        if (c.glowing) {
            EXPECT_EQ(look->albedo_color, Color(kind->color.r * 3, kind->color.g * 3, kind->color.b * 3, 1.0f));
        }
    }
    // Leaves: the leaf mesh, double-sided, coloured from the autumn gradient, spinning.
    std::unique_ptr<CpuParticles3D> leaves = RaceWeather::make("leaves", false);
    EXPECT_FALSE(std::dynamic_pointer_cast<QuadMesh>(leaves->get_mesh()));
    EXPECT_EQ(look_of(*leaves)->cull_mode, StandardMaterial::CullMode::DISABLED);
    EXPECT_TRUE(look_of(*leaves)->vertex_color_use_as_albedo);
    ASSERT_TRUE(leaves->get_color_initial_ramp());
    EXPECT_DOUBLE_EQ(leaves->get_angular_velocity_max(), 180.0);
    // No weather for the default and for anything unknown.
    EXPECT_FALSE(RaceWeather::make("", false));
    EXPECT_FALSE(RaceWeather::make("hagel", false));
}

// Separate objects mean that changing one gradient cannot recolour leaves that hold another. The
// samples are taken at both ends and in the middle and must match the colours exactly, without
// tolerance.
TEST(RaceWeather, LeafColoursAreANewGradientEachTime) {
    auto a = RaceController::_leaf_colors();
    auto b = RaceController::_leaf_colors();
    EXPECT_NE(a.get(), b.get());
    ASSERT_EQ(a->get_point_count(), 3);
    EXPECT_EQ(a->sample(0.0), Color(0.9f, 0.35f, 0.08f));
    EXPECT_EQ(a->sample(0.5), Color(0.7f, 0.15f, 0.08f));
    EXPECT_EQ(a->sample(1.0), Color(0.95f, 0.75f, 0.15f));
}

// Without opponents the two players are the only racers, which is why the loop can read a hud from
// each of them. The race pointer is taken before the scene moves into the tree; the move passes on
// ownership and leaves the object where it is.
TEST(RaceWeather, TwoPlayersOnSnowEachHaveTheirOwnAndItFollowsTheCamera) {
    RecordsSandbox::fresh("wetter");
    SceneTree tree;
    RaceChoices c;
    c.track = "schnee";
    c.opponents = 0;
    c.players = 2;
    RaceStarter starter(c);
    RaceController* rc = starter.race;
    tree.get_root()->add_child(std::move(starter.scene));
    ASSERT_TRUE(rc->track);
    ASSERT_EQ(rc->track->weather, "snow");
    std::vector<CpuParticles3D*> emitters;
    for (auto& r : rc->_racers) {
        auto* camera = r->hud->get_node_as<ChaseCamera>("ChaseCamera");
        auto* snow = camera->get_node_as<CpuParticles3D>("Wetter");
        ASSERT_TRUE(snow);
        emitters.push_back(snow);
    }
    ASSERT_EQ(emitters.size(), 2u);
    EXPECT_NE(emitters[0], emitters[1]);
    // Turn the first camera: the emitter goes with it, the falling flakes stay in the world.
    CpuParticles3D* snow = emitters[0];
    auto* camera = static_cast<Node3D*>(snow->get_parent());
    // Lets flakes fall for half a second without running a frame. No further step follows, so the
    // positions stored below can be compared exactly after the turn.
    snow->advance(0.5);
    const Vec3 emitter_before = snow->get_global_position();
    std::vector<Vec3> flakes;
    for (const auto& p : snow->get_particles()) flakes.push_back(p.position);
    camera->set_process(false);
    camera->rotate_y(1.2);
    // The emitter hangs 15 units along the camera's -Z, so turning a level camera by 1.2 rad moves
    // it 2 * 15 * sin(0.6), about 16.9 units. The limit of 5 leaves room for a tilted camera.
    EXPECT_GT(glm::length(snow->get_global_position() - emitter_before), 5.0);
    for (size_t i = 0; i < flakes.size(); ++i) EXPECT_EQ(snow->get_particles()[i].position, flakes[i]);
    // Controls is shared by the whole process, so players left in it would carry over into the
    // next test.
    Controls::instance().players.clear();
}

TEST(RaceWeather, ConfettiBurstsOnceAndGoesAfterFourSeconds) {
    std::unique_ptr<CpuParticles3D> c = RaceWeather::confetti(false);
    EXPECT_EQ(c->get_amount(), 150);
    EXPECT_EQ(RaceWeather::confetti(true)->get_amount(), 60);
    EXPECT_TRUE(c->get_one_shot());
    EXPECT_DOUBLE_EQ(c->get_lifetime(), 3.0);
    EXPECT_DOUBLE_EQ(c->get_explosiveness_ratio(), 0.9);
    EXPECT_DOUBLE_EQ(c->get_spread(), 40.0);
    EXPECT_EQ(c->get_gravity(), Vec3(0.0, -5.0, 0.0));
    EXPECT_EQ(c->get_color_initial_ramp()->get_point_count(), 5);

    RecordsSandbox::fresh("konfetti");
    SceneTree tree;
    RaceChoices choices;
    choices.opponents = 0;
    RaceStarter starter(choices);
    RaceController* rc = starter.race;
    tree.get_root()->add_child(std::move(starter.scene));
    // The burst starts 2 units above the point passed in: y = 1 becomes 3, while x and z stay.
    rc->_confetti(Vec3(3.0, 1.0, 4.0));
    auto* burst = rc->world->get_node_as<CpuParticles3D>("Konfetti");
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->get_global_position(), Vec3(3.0, 3.0, 4.0));
    // At 60 steps a second these 230 frames make 3.83 s and the 20 below bring it to 4.17 s, so
    // the removal is pinned closely around the 4 s mark, one second after a 3 s particle lifetime.
    for (int f = 0; f < 230; ++f) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.end_of_frame();
    }
    EXPECT_TRUE(rc->world->get_node_or_null("Konfetti")) << "still there before 4 s";
    for (int f = 0; f < 20; ++f) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.end_of_frame();
    }
    EXPECT_FALSE(rc->world->get_node_or_null("Konfetti"));
    Controls::instance().players.clear();
}
