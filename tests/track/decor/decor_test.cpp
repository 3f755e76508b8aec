// The scatterer: the same world on every run, the road and the keep-clear points left free, the
// herd limit, floating scenery, light posts and the restyle.
#include "decor_fixture.h"

#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/static_body_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "track/forest_trees.h"
#include "track/start_lights.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <map>

namespace {

TEST(Decor, TheSameSettingsPlaceTheSameWorldEveryTime) {
    auto setup = [](RaceTrack&, Decor& d) {
        d.scenery = {"treeLarge", "pine", "rock", "cactus", "bush"};
        d.landmarks = {VariantArray{"@silo", Vec3(0, 0, 0), 30.0, 1.0}};
    };
    SceneTree a, b;
    Decor* da = decor_of(decor_track(a, setup));
    Decor* db = decor_of(decor_track(b, setup));
    ASSERT_GT(da->placed_scenery().size(), 20u);
    EXPECT_EQ(picture(da), picture(db));
    // A rebuild replaces everything with the same again.
    std::string first = picture(da);
    int children = da->get_child_count();
    da->rebuild();
    EXPECT_EQ(da->get_child_count(), children);
    EXPECT_EQ(picture(da), first);
    // Another seed is another world.
    da->random_seed = 8;
    da->rebuild();
    EXPECT_NE(picture(da), first);
}

TEST(Decor, KeepsTheRoadTheLandmarksAndTheKeepClearPointsFree) {
    SceneTree tree;
    const double r = LAP / TAU;
    // Keep-clear points in the scenery band on both sides.
    const std::vector<Vec3> keep = {Vec3(r + 30, 0, 0), Vec3(0, 0, -(r - 30)), Vec3(-(r + 25), 0, 10)};
    RaceTrack* t = decor_track(tree, [r](RaceTrack&, Decor& d) {
        d.landmarks = {VariantArray{"@barn", Vec3(r - 30, 0, 20), 0.0, 1.0}};
    });
    Decor* d = decor_of(t);
    d->extra_blocked = keep;
    d->rebuild();
    ASSERT_GT(d->placed_scenery().size(), 30u);
    auto samples = centre_samples(t);
    std::vector<Vec3> blocked = keep;
    blocked.push_back(Vec3(r - 30, 0, 20));
    blocked.push_back(t->finish_line->get_global_position());
    for (const auto& p : d->placed_scenery()) {
        EXPECT_GE(nearest_gap(p.position, samples), 15.0) << p.kind;
        EXPECT_GE(nearest_gap(p.position, blocked), 12.0) << p.kind;
        EXPECT_LE(std::abs(p.position.x), 145.0);
        EXPECT_LE(std::abs(p.position.z), 145.0);
    }
    // Scenery stands on both sides of the road (inside and outside the ring).
    int inside = 0, outside = 0;
    for (const auto& p : d->placed_scenery()) (glm::length(flat(p.position)) < r ? inside : outside)++;
    EXPECT_GT(inside, 5);
    EXPECT_GT(outside, 5);
    // The light posts keep out of the corridor too.
    ASSERT_FALSE(d->placed_lights().empty());
    for (const auto& post : d->placed_lights()) EXPECT_GE(nearest_gap(post.position, samples), 11.0);
}

TEST(Decor, ScenerySpotsAreFarEnoughApart) {
    SceneTree tree;
    Decor* d = decor_of(decor_track(tree));
    const auto& s = d->placed_scenery();
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = i + 1; j < s.size(); ++j) EXPECT_GE(flat_gap(s[i].position, s[j].position), 5.0);
}

TEST(Decor, AnEmptySceneryListStillPlacesLandmarksTheGantryAndLights) {
    SceneTree a, b;
    Decor* empty = decor_of(decor_track(a, [](RaceTrack&, Decor& d) {
        d.scenery.clear();
        d.landmarks = {VariantArray{"@silo", Vec3(0, 0, 0), 0.0, 1.0}};
    }));
    Decor* full = decor_of(decor_track(b));
    EXPECT_TRUE(empty->placed_scenery().empty());
    EXPECT_NE(empty->get_node_or_null("RacePortal"), nullptr);
    EXPECT_NE(empty->get_node_or_null("silo"), nullptr);
    // Posts do not depend on the scenery draws.
    ASSERT_EQ(empty->placed_lights().size(), full->placed_lights().size());
    for (size_t i = 0; i < empty->placed_lights().size(); ++i)
        EXPECT_EQ(empty->placed_lights()[i].position, full->placed_lights()[i].position);
}

TEST(Decor, HerdLimit) {
    struct Case {
        std::vector<std::string> scenery;
        int64_t max_herds;
    };
    // A bush takes the place of every cow after the first herd.
    {
        SceneTree tree;
        Decor* d = decor_of(decor_track(tree, [](RaceTrack&, Decor& dc) {
            dc.scenery = {"cow", "bush"};
            dc.max_herds = 1;
        }));
        int cows = 0;
        for (const auto& p : d->placed_scenery()) {
            EXPECT_TRUE(p.kind == "cow" || p.kind == "bush") << p.kind;
            cows += p.kind == "cow";
        }
        EXPECT_EQ(cows, 1);
        EXPECT_EQ(d->herd_count(), 1);
        EXPECT_GT(d->placed_scenery().size(), 10u);
    }
    // With only animals to choose from the herds go on beyond the limit.
    {
        SceneTree tree;
        Decor* d = decor_of(decor_track(tree, [](RaceTrack&, Decor& dc) {
            dc.scenery = {"cow"};
            dc.max_herds = 2;
        }));
        EXPECT_GT(d->placed_scenery().size(), 10u);
        for (const auto& p : d->placed_scenery()) EXPECT_EQ(p.kind, "cow");
        EXPECT_EQ(d->herd_count(), 2);
    }
}

TEST(Decor, FloatingSceneryHoversAboveItsStation) {
    SceneTree tree;
    Decor* d = decor_of(decor_track(
        tree, [](RaceTrack&, Decor& dc) { dc.scenery_float = 10.0; }, 6.0));
    ASSERT_GT(d->placed_scenery().size(), 10u);
    bool some_above_zero_station = false;
    for (const auto& p : d->placed_scenery()) {
        double lift = p.position.y - p.station.y;
        EXPECT_GE(lift, 2.0);
        EXPECT_LE(lift, 10.0);
        ASSERT_NE(p.node, nullptr);
        EXPECT_DOUBLE_EQ(p.node->get_position().y, p.position.y);
        some_above_zero_station |= std::abs(p.station.y) > 1.0;
    }
    EXPECT_TRUE(some_above_zero_station);
}

TEST(Decor, LightPostsAlternateSidesAndCarryLampsAtNight) {
    SceneTree tree;
    RaceTrack* t = decor_track(tree, [](RaceTrack& r, Decor&) { r.night = true; });
    Decor* d = decor_of(t);
    const auto& posts = d->placed_lights();
    ASSERT_GE(posts.size(), 8u);
    const double r = LAP / TAU;
    // The curve runs from +X towards +Z: a driver's right is the inside of the ring.
    for (size_t i = 0; i < posts.size(); ++i) {
        const auto& p = posts[i];
        EXPECT_EQ(p.side, i % 2 == 0 ? 1.0 : -1.0) << i;
        double radial = glm::length(flat(p.position)) - r;
        EXPECT_NEAR(std::abs(radial), 12.5, 0.3) << i;
        EXPECT_EQ(radial < 0, p.side > 0) << i;
        ASSERT_NE(p.lamp, nullptr) << i;
        auto* lamp = cast<OmniLight3D>(p.lamp);
        ASSERT_NE(lamp, nullptr);
        EXPECT_DOUBLE_EQ(lamp->omni_range, 22.0);
        EXPECT_DOUBLE_EQ(lamp->get_param_energy(), 2.5);
        EXPECT_NEAR(lamp->get_position().y, 0.85 * 8.0, 1e-9);
        // The lamp hangs 3 m towards the road.
        EXPECT_NEAR(flat_gap(lamp->get_position(), p.position), 3.0, 1e-9);
        EXPECT_NEAR(std::abs(glm::length(flat(lamp->get_position())) - r), 9.5, 0.3);
        // The post's front (+Z) faces the road.
        Vec3 front = p.node->get_global_basis()[2];
        Vec3 to_road = flat(lamp->get_position() - p.position) / 3.0;
        EXPECT_GT(glm::dot(glm::normalize(front), to_road), 0.999) << i;
    }
    // Without night no lamps.
    SceneTree day;
    for (const auto& p : decor_of(decor_track(day))->placed_lights()) EXPECT_EQ(p.lamp, nullptr);
}

TEST(Decor, RestyleFollowsTheWeather) {
    struct Case {
        const char* weather;
        bool night;
        double wetness, snow;
        double want_wet;  // 0: no key
    } cases[] = {
        {"rain", false, 0.2, 0.0, 0.7},
        {"rain", false, 0.9, 0.0, 0.9},
        {"", false, 0.0, 0.0, 0.0},
        {"snow", true, 0.3, 0.6, 0.3},
    };
    for (const auto& c : cases) {
        SceneTree tree;
        Decor* d = decor_of(decor_track(tree, [&](RaceTrack& r, Decor& dc) {
            r.weather = c.weather;
            r.night = c.night;
            dc.wetness = c.wetness;
            dc.snow_cover = c.snow;
            dc.scenery.clear();
            dc.lights = false;
        }));
        const Dictionary& s = d->last_style();
        EXPECT_DOUBLE_EQ(s.get("textures", 0.0).as_real(), 1.0);
        EXPECT_EQ(s.has("wet"), c.want_wet > 0) << c.weather;
        if (c.want_wet > 0) {
            EXPECT_DOUBLE_EQ(s.get("wet", 0.0).as_real(), c.want_wet);
        }
        EXPECT_EQ(s.has("snow"), c.snow > 0);
        EXPECT_EQ(s.has("windows"), c.night);
        EXPECT_FALSE(s.has("moss"));
        // The snow track's gantry wears its winter look.
        auto* gantry = d->get_node_as<StartLights>("RacePortal");
        ASSERT_NE(gantry, nullptr);
        EXPECT_EQ(gantry->winter, std::string(c.weather) == "snow");
        // The countdown still reaches the lenses after the restyle.
        for (int p = 0; p < StartLights::LAMPS; ++p)
            for (Node* lens : gantry->get_node("SignalPair" + std::to_string(p))->get_children())
                EXPECT_EQ(cast<MeshInstance3D>(lens)->get_material_override(), gantry->lens_material(p));
    }
}

// Calls `fn` with every mesh node below `node` (the node included) that has a mesh.
void each_mesh(const Node* node, const std::function<void(const MeshInstance3D&)>& fn) {
    std::vector<const Node*> stack{node};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        for (Node* c : n->get_children()) stack.push_back(c);
        auto* mi = dynamic_cast<const MeshInstance3D*>(n);
        if (mi && mi->get_mesh()) fn(*mi);
    }
}

// Calls `fn` with the drawn material of every surface below `node`.
void each_surface(const Node* node, const std::function<void(const std::shared_ptr<Material>&)>& fn) {
    each_mesh(node, [&](const MeshInstance3D& mi) {
        for (int s = 0; s < mi.get_mesh()->get_surface_count(); ++s) fn(mi.get_active_material(s));
    });
}

// Whether any restyled surface below `node` lights windows, and whether any is restyled at all.
std::pair<bool, bool> lit_windows(const Node* node) {
    bool any_window = false, any_restyled = false;
    each_surface(node, [&](const std::shared_ptr<Material>& material) {
        auto m = std::dynamic_pointer_cast<ShaderMaterial>(material);
        if (!m) return;
        any_restyled = true;
        any_window |= m->get_shader_parameter("windows").as_float() > 0.0f;
    });
    return {any_window, any_restyled};
}

// Surfaces below `node` drawn with a window pane lit for the night.
int lamplit_surfaces(const Node* node) {
    int lit = 0;
    each_surface(node, [&](const std::shared_ptr<Material>& material) {
        auto m = std::dynamic_pointer_cast<StandardMaterial>(material);
        lit += m && m->emission_enabled && m->emission_energy > 1.5;
    });
    return lit;
}

// At night only buildings light windows, the landmark buildings theirs; trees and stands keep dark
// faces.
TEST(Decor, NightWindowsOnlyOnBuildings) {
    SceneTree tree;
    const double r = LAP / TAU;
    Decor* d = decor_of(decor_track(tree, [r](RaceTrack& rt, Decor& dc) {
        rt.night = true;
        dc.scenery = {"treeLarge", "house"};
        dc.landmarks = {VariantArray{"@chalet", Vec3(r + 40, 0, 0), 0.0, 1.0},
                        VariantArray{"@barn", Vec3(-(r + 40), 0, 0), 0.0, 1.0},
                        VariantArray{"grandStand", Vec3(0, 0, r + 40), 0.0, 12.0}};
    }));
    int trees = 0, houses = 0;
    for (const auto& p : d->placed_scenery()) {
        if (!p.node) continue;
        const auto [any_window, any_restyled] = lit_windows(p.node);
        if (!any_restyled) continue;
        if (p.kind == "house") {
            ++houses;
            EXPECT_TRUE(any_window);
        } else {
            ++trees;
            EXPECT_FALSE(any_window);
        }
    }
    EXPECT_GT(trees, 0);
    // The landmark buildings light their own panes: some surface glows in lamplight.
    for (const char* name : {"chalet", "barn"}) {
        const Node* mark = d->find_child(name, false);
        ASSERT_NE(mark, nullptr) << name;
        EXPECT_GT(lamplit_surfaces(mark), 0) << name;
    }
    ASSERT_NE(d->find_child("grandStand", false), nullptr);
    EXPECT_FALSE(lit_windows(d->find_child("grandStand", false)).first);
    // By day the barn's panes stay dark glass.
    SceneTree day;
    Decor* by_day = decor_of(decor_track(day, [r](RaceTrack&, Decor& dc) {
        dc.landmarks = {VariantArray{"@barn", Vec3(-(r + 40), 0, 0), 0.0, 1.0}};
    }));
    EXPECT_EQ(lamplit_surfaces(by_day->find_child("barn", false)), 0);
}

// A plain landmark name is a kit model: a missing file is reported as missing, naming it.
TEST(Decor, MissingLandmarkModelIsNamedAsMissing) {
    SceneTree tree;
    testing::internal::CaptureStderr();
    decor_track(tree, [](RaceTrack&, Decor& d) {
        d.landmarks = {VariantArray{"gibtEsAuchNicht", Vec3(0, 0, 0), 0.0, 1.0},
                       VariantArray{"gibtEsAuchNicht", Vec3(40, 0, 0), 0.0, 1.0}};
        d.lights = false;
        d.finish_gantry = false;
    });
    std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "Decor: Datei 'assets/racing-kit/models/gibtEsAuchNicht.glb' fehlt";
    size_t first = err.find(line);
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(line, first + 1), std::string::npos) << err;  // once
    EXPECT_EQ(err.find("unbekanntes Wahrzeichen"), std::string::npos) << err;
}

TEST(Decor, UnknownWordsAndLandmarksWarnAndPlaceNothing) {
    SceneTree tree;
    testing::internal::CaptureStderr();
    RaceTrack* t = decor_track(tree, [](RaceTrack&, Decor& d) {
        d.scenery = {"gibtEsNicht"};
        d.landmarks = {VariantArray{"@nirgendwo", Vec3(0, 0, 0), 0.0, 1.0}};
        d.lights = false;
        d.finish_gantry = false;
    });
    std::string err = testing::internal::GetCapturedStderr();
    Decor* d = decor_of(t);
    EXPECT_NE(err.find("Props: unbekanntes Wahrzeichen 'nirgendwo'"), std::string::npos) << err;
    EXPECT_NE(err.find("gibtEsNicht"), std::string::npos) << err;
    // Only the empty landmark holder: no scenery node, yet the spots were taken and drawn.
    ASSERT_EQ(d->get_child_count(), 1);
    EXPECT_EQ(d->get_child(0)->get_child_count(), 0);
    EXPECT_FALSE(d->placed_scenery().empty());
    for (const auto& p : d->placed_scenery()) EXPECT_EQ(p.node, nullptr);
    // The unknown landmark still keeps its place clear.
    const auto& blocked = d->blocked_points();
    EXPECT_NE(std::find(blocked.begin(), blocked.end(), Vec3(0, 0, 0)), blocked.end());
}

TEST(Decor, SolidSceneryGetsColliders) {
    SceneTree tree;
    Decor* d = decor_of(decor_track(tree, [](RaceTrack&, Decor& dc) {
        dc.solid_scenery = true;
        dc.scenery = {"treeLarge", "bush"};
        dc.landmarks = {VariantArray{"@silo", Vec3(5, 0, 7), 90.0, 1.0}, VariantArray{"@fountain", Vec3(-5, 0, 0), 0.0, 1.0}};
    }));
    int trees = 0, tree_bodies = 0, landmark_bodies = 0;
    for (const auto& p : d->placed_scenery()) trees += p.kind == "treeLarge";
    for (Node* c : d->get_children()) {
        auto* body = cast<StaticBody3D>(c);
        if (!body) continue;
        auto* shape = cast<CollisionShape3D>(body->get_child(0));
        ASSERT_NE(shape, nullptr);
        if (c->get_name().rfind("Landschaft", 0) == 0) {
            ++tree_bodies;
            EXPECT_EQ(shape->get_shape()->get_kind(), Shape3D::Kind::CYLINDER);
            EXPECT_NEAR(body->get_position().y, 3.0, 1e-9);
        } else {
            ++landmark_bodies;
            EXPECT_EQ(shape->get_shape()->get_kind(), Shape3D::Kind::BOX);
            EXPECT_NEAR(body->get_position().y, 8.0, 1e-9);  // the silo's box is 16 m high
        }
    }
    EXPECT_EQ(tree_bodies, trees);  // bushes are soft
    EXPECT_GT(trees, 0);
    EXPECT_EQ(landmark_bodies, 1);  // only the silo has a box
}

TEST(Decor, NoTrackNoScatter) {
    SceneTree tree;
    auto* holder = tree.get_root()->create_child<Node3D>("KeineStrecke");
    auto* d = holder->create_child<Decor>("Decor");
    d->create_child<Node3D>("Alt");
    d->rebuild();
    EXPECT_EQ(d->get_child_count(), 0);
    EXPECT_TRUE(d->placed_scenery().empty());
}

// Tints go through restyled copies: the cached tree templates keep their own colours.
TEST(Decor, TintingLeavesSharedMaterialsAlone) {
    auto colours = [] {
        std::vector<Color> out;
        for (int v = 0; v < ForestTrees::VARIANTS; ++v)
            each_mesh(ForestTrees::_template("treeLarge", v), [&](const MeshInstance3D& mi) {
                for (int s = 0; s < mi.get_mesh()->get_surface_count(); ++s)
                    if (auto m = std::dynamic_pointer_cast<StandardMaterial>(mi.get_mesh()->surface_get_material(s)))
                        out.push_back(m->albedo_color);
                if (auto m = std::dynamic_pointer_cast<StandardMaterial>(mi.get_material_override()))
                    out.push_back(m->albedo_color);
            });
        return out;
    };
    auto before = colours();
    SceneTree tree;
    decor_track(tree, [](RaceTrack& r, Decor& d) {
        r.weather = "snow";
        d.scenery = {"treeLarge"};
        d.scenery_tint = Color(1, 0, 0);
        d.scenery_tint_strength = 1.0;
        d.snow_cover = 0.8;
    });
    auto after = colours();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]) << i;
}

}  // namespace
