// The warehouse hall on its track (the box round the route, the columns off the road, the lamp
// grid handed to a copy of the road material, the road lights), the racks' batch and draws, the
// barrier meshes, the forklift's nodes, and the poses of the receiving dock and the two bays.
#include "engine/core/rng.h"
#include "engine/render/animation_player.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "tests/track/track/track_fixture.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "worlds/city/city_streets.h"
#include "worlds/common/loop_clock.h"
#include "worlds/warehouse/warehouse.h"
#include "worlds/warehouse/warehouse_quality_bay.h"
#include "worlds/warehouse/warehouse_receiving_dock.h"
#include "worlds/warehouse/warehouse_sorting_bay.h"
#include "worlds/common/world_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Loads the warehouse track into the given tree, which then owns it. The builders must be
// installed first, because the hall is built while add_child runs; callers read the finished hall
// at once, without running a frame. Returns null when the scene does not load or its root is no
// RaceTrack, so each caller asserts on the result.
RaceTrack* load_hall(SceneTree& tree) {
    WorldBuilders::install();
    auto node = TrackSceneLoader::load("scenes/tracks/lagerhalle");
    if (!node || !cast<RaceTrack>(node.get())) return nullptr;
    return cast<RaceTrack>(tree.get_root()->add_child(std::move(node)));
}

// Instance transforms of the batch at path below holder. A null holder, an absent node and a batch
// without a multimesh all give an empty list, so one emptiness check by the caller covers every
// case.
std::vector<Transform3D> instances(Node* holder, const std::string& path) {
    std::vector<Transform3D> out;
    auto* node = holder ? cast<MultiMeshInstance3D>(holder->get_node_or_null(path)) : nullptr;
    if (!node || !node->get_multimesh()) return out;
    for (int i = 0; i < node->get_multimesh()->get_instance_count(); ++i)
        out.push_back(node->get_multimesh()->get_instance_transform(i));
    return out;
}

// Direct children whose name begins with prefix; rfind with start position 0 can match only at the
// front of the name. The parent is dereferenced unchecked and must not be null.
std::vector<Node*> children_starting(Node* parent, const std::string& prefix) {
    std::vector<Node*> out;
    for (Node* c : parent->get_children())
        if (c->get_name().rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

// A straight aisle along x: the centre-line samples CityStreets keeps, every 2 m.
void straight_road(double from, double to) {
    // The samples are static and outlive a test, so the old road has to go before the new one is
    // written. The end is exclusive: -200 to 200 gives the 200 points from -200 to 198.
    CityStreets::_road.clear();
    for (double x = from; x < to; x += 2.0) CityStreets::_road.push_back(Vec2(x, 0.0));
}

// Distance in the ground plane; height is ignored, so points at different levels can still be
// compared.
double plan_distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Number of parts waiting in the static batch, summed over all kinds. A key with an empty list
// adds nothing, so looking up a kind with operator[] does not change the count.
size_t batched() {
    size_t n = 0;
    for (const auto& [key, list] : Warehouse::_parts) n += list.size();
    return n;
}

}  // namespace

TEST(Warehouse, TheHallBoxesTheRouteAndKeepsItsColumnsOffTheRoad) {
    SceneTree tree;
    RaceTrack* t = load_hall(tree);
    ASSERT_NE(t, nullptr);
    // The bounds start inside out, so the first sample sets both corners.
    Vec2 lo(1e18), hi(-1e18);
    // The hall's box is compared to within 1e-9, so this walk has to meet the same extreme points
    // as the hall's own. Another step than 4 m would find slightly different ones on a curved
    // route.
    for (double d = 0.0; d < t->length(); d += 4.0) {
        const Vec3 p = t->transform_at(d).origin;
        lo = glm::min(lo, Vec2(p.x, p.z));
        hi = glm::max(hi, Vec2(p.x, p.z));
    }
    // The box is the route's extent plus 42 m on each side. These are plan coordinates: the y of
    // _low and _high holds world z.
    EXPECT_NEAR(Warehouse::_low.x, lo.x - 42.0, 1e-9);
    EXPECT_NEAR(Warehouse::_low.y, lo.y - 42.0, 1e-9);
    EXPECT_NEAR(Warehouse::_high.x, hi.x + 42.0, 1e-9);
    EXPECT_NEAR(Warehouse::_high.y, hi.y + 42.0, 1e-9);

    Node* hall = t->get_node_or_null(CityStreets::HOLDER);
    ASSERT_NE(hall, nullptr);
    auto* floor = cast<Node3D>(hall->get_node_or_null("Hallenboden"));
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(floor->get_position().y, Warehouse::FLOOR_Y, 1e-12);
    // The last value is the expected x of the gate's +z axis: the west gate stands at low x and
    // faces +1, the east gate at high x and faces -1, so both look inward.
    for (auto [name, x, z, into] : {std::tuple{"Ladetor West", Warehouse::_low.x, 68.0, 1.0},
                                    std::tuple{"Ladetor Ost", Warehouse::_high.x, 107.0, -1.0}}) {
        auto* gate = cast<Node3D>(hall->get_node_or_null(name));
        ASSERT_NE(gate, nullptr) << name;
        EXPECT_NEAR(plan_distance(gate->get_position(), Vec3(x, 0, z)), 0.0, 1e-9) << name;
        EXPECT_NEAR(gate->get_basis()[2].x, into, 1e-9) << name << ": +z points into the hall";
    }
    ASSERT_NE(hall->get_node_or_null("Ladetor Ost/Lkw-Entladung"), nullptr);
    // The aisles: every rack in the eight batches, barriers in the gaps, each bay once.
    for (const char* title : {"Blaue Regalstützen", "Regalstreben", "Anfahrschutz", "Orange Regalböden", "Probierboxen",
                              "Kraftkartons", "Packband", "Aufdrucke der Probierboxen"})
        EXPECT_FALSE(instances(hall, title).empty()) << title;
    EXPECT_GT(children_starting(hall, "Gelb-schwarze Betonblockade").size(), 10u);
    EXPECT_EQ(children_starting(hall, SortingBay::NAME).size(), 1u);
    EXPECT_EQ(children_starting(hall, QualityBay::NAME).size(), 1u);
    // An empty batch shows that the build has handed its parts over to the nodes; leftovers would
    // mean racks without geometry.
    EXPECT_TRUE(Warehouse::_parts.empty());
    EXPECT_EQ(hall->get_node_or_null("Ladetor West/Lkw-Entladung"), nullptr);

    const std::string ceiling = std::string(Warehouse::CEILING) + "/";
    const auto columns = instances(hall, ceiling + "Hallenstützen");
    ASSERT_FALSE(columns.empty());
    for (const Transform3D& c : columns) {
        EXPECT_GT(CityStreets::_road_distance(Vec3(c.origin.x, 0, c.origin.z)), 20.0);
        // Columns stand on a grid counted from the low corner, 36 m apart in x and 44.8 m in z. A
        // column at _low.x + 72 gives k = 2; one moved sideways to clear the road would give a
        // fraction and fail. Grid points near the road are therefore left out, not shifted.
        const double k = (c.origin.x - Warehouse::_low.x) / 36.0, i = (c.origin.z - Warehouse::_low.y) / 44.8;
        EXPECT_NEAR(k, std::round(k), 1e-9);
        EXPECT_NEAR(i, std::round(i), 1e-9);
    }
    // Cells too close to the east wall or the wall at high z get no band.
    const auto bands = instances(hall, ceiling + "Lichtbänder");
    ASSERT_FALSE(bands.empty());
    for (const Transform3D& b : bands) {
        EXPECT_LE(b.origin.x, Warehouse::_high.x - 5.0);
        EXPECT_LE(b.origin.z, Warehouse::_high.y - 3.0);
        EXPECT_NEAR(b.origin.y, Warehouse::LIGHT_Y, 1e-12);
    }

    // The road lights stand every 38 m from curve offset 18, 12 m over the centre line.
    int lamps = 0;
    // The position in the child list serves as the lamp's number, so the lights have to be added
    // in route order: number 0 belongs to offset 18, number 1 to 56, number 2 to 94.
    for (Node* n : children_starting(hall->get_node_or_null(Warehouse::CEILING), "Fahrbahnlicht")) {
        const Vec3 want = t->transform_at(18.0 + 38.0 * lamps).origin + Vec3(0, 12, 0);
        EXPECT_NEAR(length(cast<Node3D>(n)->get_position() - want), 0.0, 1e-9) << lamps;
        ++lamps;
    }
    // The last light still lies before the end of the lap. A 400 m lap would give ceil(382 / 38) =
    // 11 lights, the last at 398.
    EXPECT_EQ(lamps, int(std::ceil((t->length() - 18.0) / 38.0)));
}

TEST(Warehouse, TheRoadGetsACopyOfItsMaterialWithTheLampGrid) {
    WorldBuilders::install();
    // The scene is loaded by hand here instead of through load_hall, because the road's material
    // has to be read before the track enters the tree and the hall replaces it.
    auto scene = TrackSceneLoader::load("scenes/tracks/lagerhalle");
    auto* mesh = scene ? cast<MeshInstance3D>(scene->get_node_or_null("Road/RoadMesh")) : nullptr;
    ASSERT_NE(mesh, nullptr);
    // Holding a shared pointer keeps the first material alive, so its address cannot be reused by
    // the copy and the comparison of pointers below stays meaningful.
    const std::shared_ptr<Material> own = mesh->get_material_override();
    SceneTree tree;
    // The tree takes over the scene, but the node objects stay where they are, so mesh is still
    // valid afterwards.
    auto* t = cast<RaceTrack>(tree.get_root()->add_child(std::move(scene)));
    auto* road = dynamic_cast<ShaderMaterial*>(mesh->get_material_override().get());
    ASSERT_NE(road, nullptr);
    EXPECT_NE(road, own.get()) << "the scene's own material stays as it was";
    EXPECT_EQ(road->get_program_name(), "asphalt");
    // The metadata has to come along with the copy, not just the shader parameters.
    EXPECT_TRUE(road->has_meta("road_texture"));
    // x and y lie half a step in from the hall's low corner: 9.0 is half of 18 and 9.5 half of 19,
    // the values in z and w. The vector holds floats while the corners are doubles, hence the
    // wider tolerance.
    const glm::vec4 grid = road->get_shader_parameter("warehouse_lamp_grid").as_vec4();
    EXPECT_NEAR(grid.x, Warehouse::_low.x + 9.0, 1e-3);
    EXPECT_NEAR(grid.y, Warehouse::_low.y + 9.5, 1e-3);
    EXPECT_FLOAT_EQ(grid.z, 18.0f);
    EXPECT_FLOAT_EQ(grid.w, 19.0f);
    EXPECT_FLOAT_EQ(road->get_shader_parameter("warehouse_lamp_height").as_float(), 18.65f);
    ASSERT_NE(t, nullptr);
}

TEST(Warehouse, ARackBatchesItsPartsAndDrawsInItsOrder) {
    straight_road(-200.0, 200.0);
    SceneTree tree;
    auto* track = make_track(tree, circle_curve(400.0), circle_point(400.0, 0.0));
    // The rack's spot and frame come from the track; the clearance from the straight samples.
    Warehouse::begin();
    // Two generators with one seed: the rack uses the first, and the second replays its draws
    // below to predict what was built.
    Rng rng(7), copy(7);
    const double used = Warehouse::rack(*track, 10.0, -1.0, 30.0, rng);
    // The return value is the length used up along the route: 12 m between the end posts, as
    // checked below, plus 0.3 m.
    EXPECT_DOUBLE_EQ(used, 12.3);
    EXPECT_EQ(Warehouse::_parts["post"].size(), 4u);
    EXPECT_EQ(Warehouse::_parts["foot"].size(), 4u);
    EXPECT_EQ(Warehouse::_parts["brace"].size(), 8u);
    EXPECT_EQ(Warehouse::_parts["shelf"].size(), 4u);

    // Replay the draws: a missing slot takes one, a filled one seven.
    size_t cartons = 0, boxes = 0;
    for (int slot = 0; slot < 24; ++slot) {
        // The order of the draws matters as much as their number. The first decides whether the
        // slot stays empty, the second between carton and box; swapping them would change the
        // counts for the same seed.
        if (copy.randf() < Warehouse::BOX_MISSING) continue;
        const bool carton = copy.randf() < Warehouse::BOX_CARTON;
        // These five values do not affect the counts, but they have to be drawn to keep the replay
        // in step for the next slot.
        for (int k = 0; k < 5; ++k) copy.randf();
        (carton ? cartons : boxes) += 1;
    }
    // Both generators give the same next number only if they have advanced equally far, so one
    // draw too many or too few in the rack shows here.
    EXPECT_EQ(rng.randf(), copy.randf()) << "the rack drew exactly its slots' numbers";
    EXPECT_EQ(Warehouse::_parts["carton"].size(), cartons);
    EXPECT_EQ(Warehouse::_parts["tape"].size(), cartons);
    EXPECT_EQ(Warehouse::_parts["box"].size(), boxes);
    EXPECT_EQ(Warehouse::_parts["logo"].size(), boxes);

    // The posts stand at the rack's corners, 31.7 m out on the left, at height 5.
    const Transform3D spot = track->transform_at(16.0);
    const Vec3 out = -normalized(flat(spot.basis[0]));
    const Vec3 centre = flat(spot.origin + out * 31.7);
    for (const Transform3D& p : Warehouse::_parts["post"]) {
        EXPECT_NEAR(p.origin.y, 5.0, 1e-9);
        const Vec3 d = flat(p.origin) - centre;
        EXPECT_NEAR(std::abs(glm::dot(d, out)), 1.7, 1e-6);
        EXPECT_NEAR(std::abs(glm::dot(d, normalized(flat(spot.basis[2])))), 6.0, 1e-6);
    }
    // Every good stands on its shelf, its print on the face toward the road.
    for (const Transform3D& g : Warehouse::_parts["box"]) {
        // The length of the y axis is the box's vertical scale. Taking off the scaled 0.8 and the
        // fixed offsets 0.12 and 0.31 has to leave a whole multiple of LEVEL_HEIGHT, zero for the
        // lowest shelf.
        const double sy = glm::length(g.basis[1]);
        const double shelf = std::fmod(g.origin.y - 0.8 * sy - 0.12 - 0.31, Warehouse::LEVEL_HEIGHT);
        // Rounding can leave the remainder just under a full level instead of at 0, so the
        // distance to the nearer multiple is measured.
        EXPECT_NEAR(std::min(shelf, Warehouse::LEVEL_HEIGHT - shelf), 0.0, 1e-9);
    }
    // The print's +z axis points against the outward direction; -0.99 allows about 8 degrees of
    // turn.
    for (const Transform3D& l : Warehouse::_parts["logo"]) EXPECT_LT(glm::dot(normalized(l.basis[2]), out), -0.99);

    Node3D holder;
    Warehouse::finish(&holder);
    EXPECT_TRUE(Warehouse::_parts.empty());
    std::vector<std::string> titles;
    for (Node* c : holder.get_children()) titles.push_back(c->get_name());
    const std::vector<std::string> want = {"Blaue Regalstützen", "Regalstreben", "Anfahrschutz", "Orange Regalböden",
                                           "Probierboxen", "Kraftkartons", "Packband", "Aufdrucke der Probierboxen"};
    // The child order is fixed as well as the names: finish adds one node for each kind in this
    // order and empties the batch.
    EXPECT_EQ(titles, want);
    EXPECT_EQ(instances(&holder, "Regalstreben").size(), 8u);
}

TEST(Warehouse, ARefusedFootprintAddsAndDrawsNothing) {
    SceneTree tree;
    auto* track = make_track(tree, circle_curve(400.0), circle_point(400.0, 0.0));
    // The road's samples follow the circle: a rack only 2 m out is too close to it.
    CityStreets::_road.clear();
    for (double d = 0.0; d < track->length(); d += 2.0) {
        const Vec3 p = track->transform_at(d).origin;
        CityStreets::_road.push_back(Vec2(p.x, p.z));
    }
    Warehouse::begin();
    Rng rng(11), fresh(11);
    // Exactly 0 is the sign of refusal, in contrast to the positive length of a rack that was
    // placed.
    EXPECT_EQ(Warehouse::rack(*track, 30.0, -1.0, 2.0, rng), 0.0);
    EXPECT_EQ(batched(), 0u);
    // The footprint has to be tested before the first draw. Otherwise a refused rack would shift
    // the random sequence and change the goods in all racks after it.
    EXPECT_EQ(rng.randf(), fresh.randf());
    Node3D holder;
    Warehouse::finish(&holder);
    EXPECT_EQ(holder.get_child_count(), 0) << "an empty batch gives no node";
    EXPECT_GT(Warehouse::rack(*track, 30.0, -1.0, 10.6, rng), 0.0) << "at the street front it fits";
}

TEST(Warehouse, BarriersOfOneLengthShareOneMesh) {
    // The mesh cache is static and may hold lengths from an earlier build; without clearing it the
    // count of 2 below would depend on which tests ran before.
    Warehouse::_barrier_models.clear();
    Node3D holder;
    Warehouse::barrier(&holder, Transform3D(Basis(1.0), Vec3(1, 0, 2)), 2.4);
    Warehouse::barrier(&holder, Transform3D(Basis(1.0), Vec3(5, 0, 2)), 2.4);
    Warehouse::barrier(&holder, Transform3D(), 3.0);
    ASSERT_EQ(holder.get_child_count(), 3);
    auto* a = cast<MeshInstance3D>(holder.get_child(0));
    auto* b = cast<MeshInstance3D>(holder.get_child(1));
    auto* c = cast<MeshInstance3D>(holder.get_child(2));
    EXPECT_EQ(a->get_name(), "Gelb-schwarze Betonblockade");
    EXPECT_EQ(a->get_mesh(), b->get_mesh());
    EXPECT_NE(a->get_mesh(), c->get_mesh());
    EXPECT_EQ(Warehouse::_barrier_models.size(), 2u);
    // The material sits on the shared mesh's surface, so barriers of one length share it too and
    // need no override of their own.
    EXPECT_EQ(a->get_material_override(), nullptr);
    auto* m = dynamic_cast<ShaderMaterial*>(a->get_mesh()->surface_get_material(0).get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get_program_name(), "warehouse_barrier");
    // The length passed in runs along z; width and height stay fixed, and the base lies at y = 0,
    // so a pose on the floor needs no lift.
    const Aabb box = a->get_mesh()->get_aabb();
    EXPECT_NEAR(box.size.x, 0.96, 1e-6);
    EXPECT_NEAR(box.size.y, 1.02, 1e-6);
    EXPECT_NEAR(box.size.z, 2.4, 1e-6);
    EXPECT_NEAR(box.position.y, 0.0, 1e-9);
    // A later build reuses the cached mesh.
    Node3D again;
    Warehouse::barrier(&again, Transform3D(), 2.4);
    EXPECT_EQ(cast<MeshInstance3D>(again.get_child(0))->get_mesh(), a->get_mesh());
}

TEST(Warehouse, TheForkliftsNodeLayout) {
    // With load = true the pallet is part of the truck and there is no separate carrier. With
    // false the forks hang on their own node, which the receiving dock needs in order to lower
    // them.
    for (bool load : {true, false}) {
        auto lift = Warehouse::forklift(load);
        ASSERT_NE(lift, nullptr);
        struct Wheel {
            const char* name;
            Vec3 at;
        };
        // The number at the end of a wheel's name is its side and equals the sign of its x. The
        // axle heights differ, 0.43 in front and 0.36 at the rear, and serve as rolling radii in
        // the dock's cycle.
        for (const Wheel& w : {Wheel{"wheel_front_-1", {-0.74, 0.43, 0.53}}, Wheel{"wheel_front_1", {0.74, 0.43, 0.53}},
                               Wheel{"wheel_rear_-1", {-0.74, 0.36, -1.03}}, Wheel{"wheel_rear_1", {0.74, 0.36, -1.03}}}) {
            auto* wheel = cast<Node3D>(lift->get_node_or_null(w.name));
            ASSERT_NE(wheel, nullptr) << w.name;
            EXPECT_NEAR(length(wheel->get_position() - w.at), 0.0, 1e-9) << w.name;
        }
        EXPECT_EQ(children_starting(lift.get(), "wheel_").size(), 4u);
        for (Node* n : lift->find_children("*", true)) EXPECT_EQ(dynamic_cast<AnimationPlayer*>(n), nullptr);
        EXPECT_NE(lift->get_node_or_null("BodyAndDetails"), nullptr);
        auto* carrier = cast<Node3D>(lift->get_node_or_null("Gabelträger"));
        EXPECT_EQ(carrier != nullptr, !load);
        if (carrier) {
            EXPECT_EQ(carrier->get_position(), Vec3(0.0));
            EXPECT_NE(carrier->get_node_or_null("BodyAndDetails"), nullptr) << "the forks, merged";
        }
        EXPECT_EQ(children_starting(lift.get(), "Boxlogo").size(), load ? 3u : 0u);
        EXPECT_EQ(children_starting(lift.get(), "Seitendruck").size(), load ? 3u : 0u);
    }
    auto pallet = Warehouse::forklift_load();
    EXPECT_EQ(children_starting(pallet.get(), "Boxlogo").size(), 3u);
}

TEST(ReceivingDock, DeckHeightAndTheUnloadingCycle) {
    // The deck is level at 1.26 up to z = -0.35, falls to 0.027 at z = 6.3 and stays there.
    // Halfway, at z = 2.975, the height is the mean, 0.6435.
    EXPECT_DOUBLE_EQ(ReceivingDock::_deck_height(-5.0), 1.26);
    EXPECT_DOUBLE_EQ(ReceivingDock::_deck_height(-0.35), 1.26);
    EXPECT_NEAR(ReceivingDock::_deck_height((6.3 - 0.35) / 2), (1.26 + 0.027) / 2, 1e-12);
    EXPECT_NEAR(ReceivingDock::_deck_height(6.3), 0.027, 1e-12);
    EXPECT_NEAR(ReceivingDock::_deck_height(20.0), 0.027, 1e-12);

    Node3D gate;
    Node3D* dock = ReceivingDock::build(&gate, Warehouse::forklift(false), Warehouse::forklift_load());
    ASSERT_NE(dock, nullptr);
    const ReceivingDock::Rig rig = ReceivingDock::_rig(dock);
    ASSERT_NE(rig.forklift, nullptr);
    ASSERT_NE(rig.carrier, nullptr);
    ASSERT_NE(rig.load, nullptr);
    ASSERT_NE(rig.dropped, nullptr);
    ASSERT_EQ(rig.wheels.size(), 4u);
    EXPECT_EQ(children_starting(dock, "Lkw-Rad").size(), 10u);

    // Pitch from the height of the forward axis, positive when the forks point upward. The clamp
    // is needed because rounding can push the component just past 1, where asin gives NaN.
    auto pitch = [&] { return std::asin(std::clamp(rig.forklift->get_basis()[2].y, -1.0, 1.0)); };
    // The build leaves the first pose: on the ramp on the way out, pitched, load on the forks.
    const double trip = 0.4067;
    // The way out covers 16.8 m, from -2.8 in the trailer to 14.0 at the drop. A share of 0.4067
    // gives z = 4.03, between the ramp's ends at -0.35 and 6.3. The share is rounded to four
    // places, so the tolerance is 2 mm.
    EXPECT_NEAR(rig.forklift->get_position().z, -2.8 + 16.8 * trip, 2e-3);
    EXPECT_GT(pitch(), 0.1) << "forks toward the trailer, up the slope";
    EXPECT_TRUE(rig.load->is_visible());
    EXPECT_FALSE(rig.dropped->is_visible());
    EXPECT_EQ(rig.carrier->get_position().y, 0.0);

    struct Case {
        double t, z, yaw, forks;
        bool on_forks;
    };
    // One cycle takes 23 s, so t = 23 repeats t = 0, and 46 + 13 lies in the third cycle. At 11 s
    // the truck is at the drop with the load still raised; by 12.3 s the forks are down 0.49 and
    // the standing copy has replaced the load.
    for (const Case& k : {Case{0.0, -2.8, PI, 0.0, true}, Case{11.0, 14.0, PI / 2, 0.0, true},
                          Case{12.3, 14.0, PI / 2, -0.49, false}, Case{14.0, 14.0, PI, -0.49, false},
                          Case{23.0, -2.8, PI, 0.0, true}, Case{46.0 + 13.0, 14.0, PI / 2, -0.49, false}}) {
        ReceivingDock::_unload(rig, k.t);
        EXPECT_NEAR(rig.forklift->get_position().z, k.z, 1e-9) << k.t;
        const Vec3 forward = rig.forklift->get_basis()[2];
        // atan2 may return -PI where the case says PI, so the difference is wrapped before it is
        // compared.
        EXPECT_NEAR(wrap_angle(std::atan2(forward.x, forward.z) - k.yaw), 0.0, 1e-6) << k.t;
        EXPECT_NEAR(rig.carrier->get_position().y, k.forks, 1e-9) << k.t;
        EXPECT_EQ(rig.load->is_visible(), k.on_forks) << k.t;
        // Exactly one of the two loads is visible at any of these times; both or neither would
        // show a doubled or vanished pallet.
        EXPECT_NE(rig.dropped->is_visible(), k.on_forks) << k.t;
    }
    // On the bed and on the floor it stands level; the wheels stand at 0 at the pickup point.
    ReceivingDock::_unload(rig, 1.0);
    EXPECT_NEAR(pitch(), 0.0, 1e-12);
    EXPECT_NEAR(rig.forklift->get_position().y, 1.26, 1e-12);
    for (Node3D* w : rig.wheels) EXPECT_NEAR(w->get_basis()[1].y, 1.0, 1e-12);
    ReceivingDock::_unload(rig, 12.0);
    EXPECT_NEAR(pitch(), 0.0, 1e-12);
    EXPECT_NEAR(rig.forklift->get_position().y, 0.027, 1e-12);
    // Set down, the copy stands exactly where the load on the lowered forks stands.
    ReceivingDock::_unload(rig, 13.0);
    // Chaining truck, carrier and load gives the load's pose in the dock's space, where the copy
    // also lives. If the two differed, the pallet would jump at the moment of the swap.
    const Transform3D carried = rig.forklift->get_transform() * rig.carrier->get_transform() * rig.load->get_transform();
    const Transform3D dropped = rig.dropped->get_transform();
    EXPECT_NEAR(length(carried.origin - dropped.origin), 0.0, 1e-9);
    EXPECT_NEAR(glm::length(glm::dvec3(carried.basis[2] - dropped.basis[2])), 0.0, 1e-9);
    // The loop runs on the dock's clock from the build's pose on: 4.5 s later it stands at the drop.
    auto* clock = cast<LoopClock>(dock->get_node_or_null(LoopClock::NAME));
    ASSERT_NE(clock, nullptr);
    clock->advance(4.5);
    EXPECT_NEAR(rig.forklift->get_position().z, 14.0, 1e-9);
    clock->advance(23.0);
    EXPECT_NEAR(rig.forklift->get_position().z, 14.0, 1e-9) << "a cycle later, the same pose";
    // Sets the time outright, so the wheel check does not depend on where the clock has left the
    // rig.
    ReceivingDock::_unload(rig, 13.0);
    // The wheels roll by the distance from the pickup point over their radius.
    for (Node3D* w : rig.wheels) {
        // The wheel's height above the ground is its radius: 16.8 / 0.43 is 39.07 rad, a little
        // over six turns, so only the wrapped angle can be compared. The sum has to vanish because
        // the truck backs out of the trailer and its wheels turn the negative way.
        const double a = std::atan2(w->get_basis()[1].z, w->get_basis()[1].y);
        EXPECT_NEAR(wrap_angle(a + 16.8 / w->get_position().y), 0.0, 1e-9);
    }
}

TEST(SortingBay, StandsBesideItsSpanAndRunsTheCartonsPastTheScanner) {
    SceneTree tree;
    RaceTrack* t = load_hall(tree);
    ASSERT_NE(t, nullptr);
    auto* bay = cast<Node3D>(t->get_node_or_null(std::string(CityStreets::HOLDER) + "/" + SortingBay::NAME));
    ASSERT_NE(bay, nullptr);
    const Transform3D mid = t->transform_at(t->finish_offset() + 85.0);
    // The bay stands on the track's +x side, 16.2 m from the centre line, level with the point 85
    // m past the finish line.
    EXPECT_NEAR(length(bay->get_position() - (mid.origin + normalized(mid.basis[0]) * 16.2)), 0.0, 1e-9);
    SortingBay::Belt belt;
    for (int i = 1; i <= 7; ++i) {
        auto* c = cast<Node3D>(bay->get_node_or_null("Paket " + std::to_string(i)));
        ASSERT_NE(c, nullptr) << i;
        // The cartons go in by number, so index 0 is \"Paket 1\"; the spacing check further down
        // relies on this order.
        belt.cartons.push_back(c);
        EXPECT_EQ(c->get_node_or_null("Kordal-Aufdruck") != nullptr, i != 2 && i != 5) << i;
    }
    belt.light = cast<OmniLight3D>(bay->get_node_or_null("Paketscanner/Scanlicht"));
    ASSERT_NE(belt.light, nullptr);
    EXPECT_NEAR(belt.cartons[0]->get_position().z, -13.12, 1e-9) << "the build's pose at phase 0.88";
    EXPECT_NEAR(belt.light->light_energy, 0.25, 1e-9);
    // A carton passes under the scanner every 1.25 s on the bay's clock.
    auto* clock = cast<LoopClock>(bay->get_node_or_null(LoopClock::NAME));
    ASSERT_NE(clock, nullptr);
    clock->advance(1.25);
    // Cartons are 4 m apart and move 4 m in 1.25 s, which is 3.2 m/s.
    EXPECT_NEAR(belt.cartons[0]->get_position().z, -9.12, 1e-9);

    struct Case {
        double phase;
        int centred;  // index of the carton under the scanner, -1 for none
        double energy;
    };
    // Carton i stands at phase + 4i - 14, wrapped into a belt of 28 m. Phase 2 puts carton 3 at 2
    // + 12 - 14 = 0, under the scanner, and phase 30 does the same one round later. At phases 0
    // and 4 the nearest cartons are 2 m away and the light falls back to 0.25.
    for (const Case& k : {Case{2.0, 3, 2.3}, Case{6.0, 2, 2.3}, Case{0.0, -1, 0.25}, Case{4.0, -1, 0.25},
                          Case{30.0, 3, 2.3}}) {
        SortingBay::_advance(belt, k.phase);
        EXPECT_NEAR(belt.light->light_energy, k.energy, 1e-9) << k.phase;
        if (k.centred >= 0) {
            EXPECT_NEAR(belt.cartons[size_t(k.centred)]->get_position().z, 0.0, 1e-9) << k.phase;
        }
        double nearest = 1e9;
        for (size_t i = 0; i < belt.cartons.size(); ++i) {
            const double z = belt.cartons[i]->get_position().z;
            EXPECT_GE(z, -14.0);
            EXPECT_LT(z, 14.0);
            nearest = std::min(nearest, std::abs(z));
            const double next = belt.cartons[(i + 1) % 7]->get_position().z;
            // Adding 28 before fmod carries the check across the belt's end: at phase 2 the last
            // carton is at 12 and the first at -12, and -24 + 28 gives the usual 4.
            EXPECT_NEAR(std::fmod(next - z + 28.0, 28.0), 4.0, 1e-9);
        }
        // With 4 m between cartons, none can be further than 2 m from the scanner without its
        // neighbour being nearer.
        EXPECT_LE(nearest, 2.0);
    }
}

TEST(QualityBay, StandsLeftOfItsSpanAndTurnsTheSampleBox) {
    SceneTree tree;
    RaceTrack* t = load_hall(tree);
    ASSERT_NE(t, nullptr);
    auto* bay = cast<Node3D>(t->get_node_or_null(std::string(CityStreets::HOLDER) + "/" + QualityBay::NAME));
    ASSERT_NE(bay, nullptr);
    const Transform3D mid = t->transform_at(t->finish_offset() + 393.0);
    // The minus sign puts this bay on the side opposite the sorting bay, 15.55 m from the centre
    // line.
    EXPECT_NEAR(length(bay->get_position() - (mid.origin - normalized(mid.basis[0]) * 15.55)), 0.0, 1e-9);
    EXPECT_NEAR(bay->get_position().y, mid.origin.y, 1e-12) << "at the road's height, not dropped to 0";
    EXPECT_NE(bay->get_node_or_null("Prüfkamera und Drehteller/Offene Probierbox/Probierbox-Aufdruck"), nullptr);
    EXPECT_NEAR(QualityBay::_box_yaw(0.0), 0.0, 1e-12);
    // The box turns once in 9 s and the yaw starts again at 0: 4.5 s is half a turn, and 11.25 s
    // is one full turn plus a quarter.
    EXPECT_NEAR(QualityBay::_box_yaw(4.5), PI, 1e-12);
    EXPECT_NEAR(QualityBay::_box_yaw(9.0), 0.0, 1e-12);
    EXPECT_NEAR(QualityBay::_box_yaw(11.25), PI / 2, 1e-12);
    auto* box = cast<Node3D>(bay->get_node_or_null("Prüfkamera und Drehteller/Offene Probierbox"));
    // The clock hangs on the box itself, not on the bay as the sorting belt's does.
    auto* clock = cast<LoopClock>(box->get_node_or_null(LoopClock::NAME));
    ASSERT_NE(clock, nullptr);
    EXPECT_NEAR(box->get_rotation().y, 0.0, 1e-12) << "the box starts at yaw 0";
    clock->advance(2.25);
    EXPECT_NEAR(box->get_rotation().y, PI / 2, 1e-9) << "counter-clockwise seen from above";
}
