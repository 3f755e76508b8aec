// The police car, sports sedan, muscle GT and hover craft: the nodes the car and the model chain
// rely on, their repaint, their lamps, and the hover craft's motion.
#include "core/roster/vehicles.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "models/antigrav_model.h"
#include "models/fleet_models.h"
#include "models/model_templates.h"
#include "models/paint_jobs.h"
#include "models/police_model.h"
#include "models/sports_coachwork.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "toolkit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

void walk(Node* n, const std::function<void(Node*)>& f) {
    f(n);
    for (Node* c : n->get_children()) walk(c, f);
}

// Material objects by surface, as drawn (override, surface override, mesh).
std::vector<std::shared_ptr<Material>> drawn(MeshInstance3D* m) {
    std::vector<std::shared_ptr<Material>> out;
    for (int s = 0; m->get_mesh() && s < m->get_mesh()->get_surface_count(); ++s) {
        auto mat = m->get_surface_override_material(s);
        if (!mat) mat = m->get_material_override();
        if (!mat) mat = m->get_mesh()->surface_get_material(s);
        out.push_back(mat);
    }
    return out;
}

std::unique_ptr<Node3D> holder_for(const std::string& id) {
    const VehicleRow& row = Vehicles::find(id);
    auto holder = Kit::spawn_fitted(row.model, row.length);
    EXPECT_TRUE(VehicleDetails::apply(holder.get(), id)) << id;
    return holder;
}

int lit_lamps(Node3D* holder) {
    int lit = 0;
    walk(holder, [&](Node* n) {
        auto* m = dynamic_cast<MeshInstance3D*>(n);
        if (m && m->get_instance_shader_parameter("lamp_power").as_float() > 0.0) ++lit;
    });
    return lit;
}

// The lamps marked with `meta`: how many nodes carry it, and the flat lenses they draw, each with
// its place in the model and whether its picture is mirrored. The lenses are read as drawn (four
// corners a quad, in the frame of the node that shows them), so lamps joined into one surface
// count one by one.
struct Lens {
    Vec3 at;
    bool rear, mirrored;
};
struct Lamps {
    int nodes = 0;
    std::set<const Material*> materials;
    std::vector<Lens> lenses;
};
Lamps lamps_of(Node3D* root, const char* meta) {
    Lamps out;
    walk(root, [&](Node* n) {
        auto* m = dynamic_cast<MeshInstance3D*>(n);
        if (!m || !m->get_meta(meta).as_bool(false)) return;
        ++out.nodes;
        auto mat = std::dynamic_pointer_cast<ShaderMaterial>(m->get_material_override());
        out.materials.insert(mat.get());
        if (!mat || !m->get_mesh() || m->get_mesh()->get_surface_count() != 1) return;
        const SurfaceArrays& a = m->get_mesh()->surface_get_arrays(0);
        const bool joined = mat->get_shader_parameter("joined_lamps").as_bool();
        const Transform3D to_root = m->get_transform();
        for (size_t q = 0; q + 3 < a.positions.size(); q += 4) {
            Vec3 centre(0.0);
            double du_dx = 0.0;
            for (size_t k = q; k < q + 4; ++k) {
                centre += to_root.xform(Vec3(a.positions[k])) * 0.25;
                const double dx = to_root.xform(Vec3(a.positions[k])).x - to_root.xform(Vec3(a.positions[q])).x;
                if (std::abs(dx) > 1e-6) du_dx = (a.uvs[k].x - a.uvs[q].x) / dx;
            }
            const bool rear = joined ? a.uv2s[q].x > 0.5f : mat->get_shader_parameter("rear_lamp").as_bool();
            const bool flip = mat->get_shader_parameter("flip_lens").as_bool();
            // Unmirrored, a front lens runs with +X across the car, a rear one (turned) against it.
            out.lenses.push_back({centre, rear, ((du_dx > 0.0) != !rear) != flip});
        }
    });
    return out;
}

}  // namespace

TEST(VehicleModels, WheeledModelsNameTheirPivotsAndMetasAsTheCarExpects) {
    struct Case {
        const char* id;
        const char* root;
        double headlight, front_z, back_z, track, radius;
    };
    const Case cases[] = {{"police", "PoliceWagon", 0.785, 1.36, -1.36, 0.865, 0.35},
                          {"sedan_sports", "SportsSedan", 0.83, 1.42, -1.4, 0.85, 0.365},
                          {"sports", "Vehicle_sports", 0.768, 1.38, -1.36, 0.93, 0.39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const VehicleRow& row = Vehicles::find(c.id);
        auto first = VehicleDetails::MODELS().at(c.id)(c.id);
        auto copy = VehicleDetails::MODELS().at(c.id)(c.id);
        for (Node3D* root : {first.get(), copy.get()}) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->get_name(), c.root);
            EXPECT_DOUBLE_EQ(root->get_meta("headlight_height").as_real(), c.headlight);
            EXPECT_NEAR(root->get_meta("model_length").as_real(), Kit::_bounds(root, Transform3D()).size.z, 1e-6);
            EXPECT_NE(root->find_child("BodyAndDetails", false), nullptr);
            EXPECT_NE(root->find_child(row.wheels[0], false), nullptr);
            EXPECT_NE(root->find_child(row.wheels[1], false), nullptr);
            for (double side : {-1.0, 1.0}) {
                for (bool front : {true, false}) {
                    const std::string name =
                        std::string("wheel-") + (front ? "front" : "back") + "-" + (side > 0 ? "left" : "right");
                    auto* pivot = root->find_child_as<Node3D>(name, false);
                    ASSERT_NE(pivot, nullptr) << name;
                    const Vec3 p = pivot->get_position();
                    EXPECT_NEAR(p.x, side * c.track, 1e-9) << name;
                    EXPECT_NEAR(p.y, c.radius, 1e-9) << name;
                    EXPECT_NEAR(p.z, front ? c.front_z : c.back_z, 1e-9) << name;
                    EXPECT_FALSE(pivot->has_meta("wheel_radius")) << name;
                }
            }
        }
    }
}

TEST(VehicleModels, PoliceWheelsCarryTheirProgramAndTheFlatPartsStaySeparate) {
    auto root = PoliceModel::build();
    auto* wheel = root->find_child("wheel-front-left", false);
    ASSERT_NE(wheel, nullptr);
    for (const char* part : {"Tire", "AlloyRim"}) {
        auto* m = wheel->find_child_as<MeshInstance3D>(part, false);
        ASSERT_NE(m, nullptr) << part;
        EXPECT_EQ(m->get_meta("vehicle_wheel_shader").as_string(), "materials/police_wheel");
        EXPECT_FALSE(m->has_meta("wheel_parameters"));
    }
    EXPECT_NE(root->find_child("RearPoliceMark", false), nullptr);
    EXPECT_NE(root->find_child("DetailPanel", false), nullptr);
    // The door mirrors' panes draw with the cabin glass, marked for the fleet's mirror look: the
    // marked corners are the ones out beside the cabin, at the mirrors' height.
    auto* body = root->find_child_as<MeshInstance3D>("BodyAndDetails", false);
    ASSERT_NE(body, nullptr);
    int glass = 0;
    for (int s = 0; s < body->get_mesh()->get_surface_count(); ++s) {
        const auto mat = body->get_mesh()->surface_get_material(s);
        ASSERT_NE(mat, nullptr);
        EXPECT_NE(mat->get_name(), "MirrorGlass");
        if (mat->get_name() != "PoliceGlass") continue;
        ++glass;
        const SurfaceArrays& a = body->get_mesh()->surface_get_arrays(s);
        ASSERT_EQ(a.uv2s.size(), a.positions.size());
        int panes = 0;
        for (size_t i = 0; i < a.positions.size(); ++i) {
            const bool pane = a.uv2s[i].x > 0.5f;
            panes += pane ? 1 : 0;
            const bool beside = std::abs(a.positions[i].x) > 0.9f && std::abs(a.positions[i].y - 1.08f) < 0.05f;
            EXPECT_EQ(pane, beside) << a.positions[i].x << " " << a.positions[i].y << " " << a.positions[i].z;
        }
        EXPECT_GT(panes, 0);
    }
    EXPECT_EQ(glass, 1);
    // Four lamp nodes draw one lens surface: the right-hand headlamp's picture is the mirrored one.
    const Lamps lamps = lamps_of(root.get(), "police_lamp");
    EXPECT_EQ(lamps.nodes, 4);
    EXPECT_EQ(lamps.materials.size(), 1u);
    ASSERT_EQ(lamps.lenses.size(), 4u);
    for (const Lens& l : lamps.lenses) {
        EXPECT_EQ(l.rear, l.at.z < 0.0);
        EXPECT_EQ(l.mirrored, !l.rear && l.at.x < 0.0) << l.at.x << " " << l.at.z;
    }
}

TEST(VehicleModels, PoliceCabinHasItsOwnFootWindowsAndWindscreen) {
    auto root = PoliceModel::build();
    auto* body = root->find_child_as<MeshInstance3D>("BodyAndDetails", false);
    ASSERT_NE(body, nullptr);
    bool cabin = false, glass = false;
    for (int s = 0; s < body->get_mesh()->get_surface_count(); ++s) {
        const std::string name = body->get_mesh()->surface_get_material(s)->get_name();
        const auto& positions = body->get_mesh()->surface_get_arrays(s).positions;
        if (name == "PoliceCabinPaint") {
            cabin = true;
            // The roof skin stands on a foot at 0.97, as wide as the leaning side there, not on
            // the generic cabin's foot at its base height.
            auto at = [&](double y, double x) {
                int n = 0;
                for (const glm::vec3& p : positions)
                    n += std::abs(p.y - y) < 1e-4 && std::abs(std::abs(p.x) - x) < 1e-4 ? 1 : 0;
                return n;
            };
            EXPECT_GE(at(0.97, PoliceModel::cabin_x(0.97)), 2 * 73);
            EXPECT_EQ(at(0.975, 0.855), 0);
        }
        if (name != "PoliceGlass") continue;
        glass = true;
        float screen_low = 10.0f;
        int side_panes = 0;
        for (const glm::vec3& p : positions) {
            const double off = std::abs(p.x) - PoliceModel::cabin_x(p.y);
            // Side window panes lie 6 mm off the cabin side.
            if (std::abs(off) < 0.02 && p.y > 1.0f && p.y < 1.5f) {
                ++side_panes;
                EXPECT_NEAR(off, 0.006, 5e-4) << p.x << " " << p.y << " " << p.z;
            }
            // The windscreen pane starts 11 mm above the frame's foot at 1.055.
            if (p.z > 0.2f && std::abs(p.x) < 0.6f) screen_low = std::min(screen_low, p.y);
        }
        EXPECT_GT(side_panes, 0);
        EXPECT_NEAR(screen_low, 1.066, 1e-4);
    }
    EXPECT_TRUE(cabin && glass);
}

TEST(VehicleModels, LampPairsAndWheelsShareWhatTheRendererDrawsTogether) {
    for (const char* id : {"hatchback", "taxi", "racecar", "sedan_sports"}) {
        auto holder = holder_for(id);
        // Left and right lamps of a kind: one quad, one material; "lamp_power" stays per lamp.
        std::map<std::pair<const Mesh*, const Material*>, int> lamps;
        walk(holder.get(), [&](Node* n) {
            auto* m = dynamic_cast<MeshInstance3D*>(n);
            if (m && m->get_meta("vehicle_lamp").as_bool(false)) ++lamps[{m->get_mesh().get(), m->get_material_override().get()}];
        });
        EXPECT_EQ(lamps.size(), 2u) << id;
        // The four road wheels show one tyre and one rim mesh, each with one wheel material, after
        // the wheel look.
        std::set<const Mesh*> meshes;
        std::set<const Material*> materials;
        std::vector<MeshInstance3D*> wheels = WheelLook::apply(holder.get());
        for (MeshInstance3D* w : wheels) {
            if (w->get_parent()->get_name() == "wheel-spare") continue;
            meshes.insert(w->get_mesh().get());
            materials.insert(w->get_surface_override_material(0).get());
        }
        const size_t axles = std::string(id) == "racecar" ? 4u : 2u;  // its rear tyres are wider
        EXPECT_EQ(meshes.size(), axles) << id;
        EXPECT_EQ(materials.size(), axles) << id;
        ASSERT_GE(wheels.size(), 2u);
        wheels[0]->set_instance_shader_parameter("blur", 0.7);
        EXPECT_TRUE(wheels[1]->get_instance_shader_parameter("blur").is_none()) << id;
    }
}

// A detailed body surface without lists of its own gets a finer first one ahead of the lists the
// renderer would derive, so a car a few metres off need not draw its body whole; every surface's
// lists thin out and grow their error step by step, within what the renderer takes.
TEST(VehicleModels, DetailedBodiesThinOutFromAFewMetresOff) {
    for (const char* id : {"racecar", "sports", "police", "kart", "suv"}) {
        SCOPED_TRACE(id);
        auto holder = holder_for(id);
        int fine = 0;
        walk(holder.get(), [&](Node* n) {
            auto* m = dynamic_cast<MeshInstance3D*>(n);
            if (!m || !m->get_mesh() || n->get_name() != "BodyAndDetails") return;
            for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s) {
                const Mesh::Surface* surf = m->get_mesh()->get_surface(s);
                EXPECT_LE(surf->lods.size(), size_t(LOD_OWN_LEVELS));
                size_t before = surf->arrays.indices.size();
                float error = -1.0f;
                for (const Mesh::Lod& l : surf->lods) {
                    EXPECT_LE(l.indices.size(), before) << n->get_path() << " #" << s;
                    EXPECT_GE(l.error, error) << n->get_path() << " #" << s;
                    before = l.indices.size();
                    error = l.error;
                }
                const std::vector<Mesh::Lod> derived = coarse_levels(surf->arrays, LOD_DERIVED_LEVELS);
                if (surf->lods.size() < 2 || derived.empty() || surf->lods[1].indices != derived[0].indices) continue;
                ++fine;
                EXPECT_LE(surf->lods[0].indices.size(), size_t(0.6 * double(surf->arrays.indices.size())));
                EXPECT_LT(surf->lods[0].error, derived[0].error);
            }
        });
        EXPECT_GE(fine, 1);
    }
}

TEST(VehicleModels, EachRoadModelLightsFourLamps) {
    for (const char* id : {"police", "sedan_sports", "sports"}) {
        auto holder = holder_for(id);
        EXPECT_TRUE(VehicleDetails::enable_lights(holder.get())) << id;
        EXPECT_EQ(lit_lamps(holder.get()), 4) << id;
    }
}

TEST(VehicleModels, GTFlipsTheRightHandLensesOnly) {
    auto root = FleetModels::build("sports");
    const Lamps lamps = lamps_of(root.get(), "vehicle_lamp");
    // A lens's side is the sign of x; front and rear alike, the right-hand one is mirrored.
    EXPECT_EQ(lamps.nodes, 4);
    ASSERT_EQ(lamps.lenses.size(), 4u);
    for (const Lens& l : lamps.lenses) {
        EXPECT_EQ(l.rear, l.at.z < 0.0);
        EXPECT_EQ(l.mirrored, l.at.x < 0.0) << l.at.x << " " << l.at.z;
    }
    EXPECT_NE(root->find_child("PaintedDecal", false), nullptr);
}

TEST(VehicleModels, RepaintChangesThePaintAndKeepsTheTrim) {
    // The police car: the second paint job repaints the body, the cabin and both door wordmarks;
    // the silver mirrors and roof bar and the rear wordmark keep theirs.
    auto holder = holder_for("police");
    auto names_of = [&](Node3D* h) {
        std::multiset<std::string> names;
        std::map<std::string, std::shared_ptr<Material>> by_name;
        walk(h, [&](Node* n) {
            if (auto* m = dynamic_cast<MeshInstance3D*>(n))
                for (auto& mat : drawn(m))
                    if (mat) names.insert(mat->get_name());
        });
        return names;
    };
    auto materials = [&](Node3D* h) {
        std::vector<std::shared_ptr<Material>> all;
        walk(h, [&](Node* n) {
            if (auto* m = dynamic_cast<MeshInstance3D*>(n))
                for (auto& mat : drawn(m)) all.push_back(mat);
        });
        return all;
    };
    const auto before = materials(holder.get());
    PaintJobs::apply(holder.get(), "police", "zweite");
    const auto after = materials(holder.get());
    ASSERT_EQ(before.size(), after.size());
    std::set<std::string> changed, kept;
    for (size_t i = 0; i < before.size(); ++i) {
        const std::string name = before[i] ? before[i]->get_name() : "";
        (before[i] != after[i] ? changed : kept).insert(name);
    }
    for (const char* n : {"PoliceBodyPaint", "PoliceCabinPaint", "ServiceWordmark"}) EXPECT_TRUE(changed.count(n)) << n;
    EXPECT_TRUE(kept.count("PoliceSilver"));
    // Both doors' wordmarks are one surface, reaching down both flanks.
    EXPECT_EQ(names_of(holder.get()).count("ServiceWordmark"), 1u);
    bool left = false, right = false;
    walk(holder.get(), [&](Node* n) {
        auto* m = dynamic_cast<MeshInstance3D*>(n);
        if (!m || !m->get_mesh()) return;
        const auto mats = drawn(m);
        for (int i = 0; i < int(mats.size()); ++i)
            if (mats[size_t(i)] && mats[size_t(i)]->get_name() == "ServiceWordmark")
                for (const glm::vec3& p : m->get_mesh()->surface_get_arrays(i).positions) {
                    left = left || p.x > 0.9f;
                    right = right || p.x < -0.9f;
                }
    });
    EXPECT_TRUE(left && right);

    // The sedan's paint covers shell, roof, mirrors and wing; gold uses gold style 1.
    auto sedan = holder_for("sedan_sports");
    PaintJobs::apply(sedan.get(), "sedan_sports", "gold");
    int gold = 0;
    walk(sedan.get(), [&](Node* n) {
        if (auto* m = dynamic_cast<MeshInstance3D*>(n))
            for (auto& mat : drawn(m)) {
                auto sm = std::dynamic_pointer_cast<ShaderMaterial>(mat);
                if (sm && sm->get_name() == "SedanPaint") {
                    EXPECT_EQ(sm->get_shader_parameter("gold_style").as_int(), 1);
                    ++gold;
                }
            }
    });
    EXPECT_GE(gold, 1);
    // Hover craft and GT repaint through "FleetPaint".
    for (const char* id : {"sports", "future"}) {
        auto h = holder_for(id);
        const auto was = materials(h.get());
        PaintJobs::apply(h.get(), id, "sonder");
        const auto now = materials(h.get());
        int repainted = 0;
        for (size_t i = 0; i < was.size(); ++i)
            if (was[i] && was[i]->get_name() == "FleetPaint" && now[i] != was[i]) ++repainted;
        EXPECT_GT(repainted, 0) << id;
    }
}

TEST(HoverCraft, NodeContractWithoutWheels) {
    auto root = FleetModels::build("future");
    auto copy = FleetModels::build("future");
    for (Node3D* r : {root.get(), copy.get()}) {
        auto* motion = dynamic_cast<AntigravMotion*>(r);
        ASSERT_NE(motion, nullptr);
        EXPECT_TRUE(r->get_meta("antigrav").as_bool(false));
        EXPECT_DOUBLE_EQ(r->get_meta("headlight_height").as_real(), 0.57);
        int jets = 0, lights = 0, glow = 0, fields = 0;
        walk(r, [&](Node* n) {
            std::string lower = n->get_name();
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_NE(lower.rfind("wheel", 0), 0u) << n->get_name();
            if (n->get_meta("antigrav_jet").as_bool(false)) {
                ++jets;
                EXPECT_TRUE(n->get_meta("exclude_vehicle_bounds").as_bool(false));
            }
            if (auto* l = dynamic_cast<OmniLight3D*>(n); l && l->get_meta("antigrav_engine_light").as_bool(false)) {
                ++lights;
                EXPECT_DOUBLE_EQ(l->omni_range, 1.5);
            }
            if (n->get_meta("antigrav_engine_glow").as_bool(false)) ++glow;
            if (n->get_name().rfind("AntigravField_", 0) == 0) ++fields;
        });
        EXPECT_EQ(jets, 2);
        EXPECT_EQ(lights, 2);
        EXPECT_EQ(glow, 6);  // per engine: core, ring, plume
        EXPECT_EQ(fields, 4);
        EXPECT_NE(r->find_child("AntigravEngineLeft", false), nullptr);
        EXPECT_NE(r->find_child("AntigravEngineRight", false), nullptr);
    }
}

TEST(HoverCraft, BobsAlwaysAndThrustFollowsTheThrottle) {
    SceneTree tree;
    auto model = FleetModels::build("future");
    auto* motion = dynamic_cast<AntigravMotion*>(model.get());
    ASSERT_NE(motion, nullptr);
    const double length = model->get_meta("model_length").as_real();
    auto* holder = tree.get_root()->create_child<Node3D>("holder");
    holder->add_child(std::move(model));
    ASSERT_EQ(motion->jets.size(), 2u);
    ASSERT_EQ(motion->engine_lights.size(), 2u);
    ASSERT_EQ(motion->engine_meshes.size(), 6u);

    const double dt = 1.0 / 60.0;
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 600; ++i) {
        motion->_process(dt);
        lowest = std::min(lowest, motion->get_position().y);
        highest = std::max(highest, motion->get_position().y);
        EXPECT_LE(std::abs(motion->get_rotation().z), 0.008 + 1e-12);
        EXPECT_LE(std::abs(motion->get_rotation().x), 0.005 + 1e-12);
    }
    // No throttle: bobbing, plumes hidden, lights dark.
    EXPECT_GT(highest - lowest, 0.05);
    EXPECT_LE(std::max(std::abs(lowest), std::abs(highest)), 0.043);
    for (Node3D* j : motion->jets) EXPECT_FALSE(j->is_visible());
    for (OmniLight3D* l : motion->engine_lights) EXPECT_DOUBLE_EQ(l->light_energy, 0.0);

    motion->set_throttle(3.0);  // clamped to 1
    EXPECT_DOUBLE_EQ(motion->target_thrust, 1.0);
    motion->_process(0.002);  // thrust 0.01: still hidden
    for (Node3D* j : motion->jets) EXPECT_FALSE(j->is_visible());
    motion->_process(0.002);
    for (Node3D* j : motion->jets) EXPECT_TRUE(j->is_visible());
    for (int i = 0; i < 12; ++i) motion->_process(dt);
    EXPECT_DOUBLE_EQ(motion->thrust, 1.0);
    for (Node3D* j : motion->jets) {
        EXPECT_NEAR(j->get_scale().z, 0.85, 1e-9);
        EXPECT_NEAR(j->get_scale().x, 1.0, 1e-6);
    }
    for (OmniLight3D* l : motion->engine_lights) EXPECT_NEAR(l->light_energy, 0.8, 1e-9);
    for (MeshInstance3D* m : motion->engine_meshes)
        EXPECT_NEAR(m->get_instance_shader_parameter("thrust").as_float(), 1.0, 1e-6);
    // Bounds do not include the plumes.
    EXPECT_NEAR(Kit::_bounds(motion, Transform3D()).size.z, length, 1e-6);

    motion->set_throttle(0.0);
    for (int i = 0; i < 12; ++i) motion->_process(dt);
    EXPECT_DOUBLE_EQ(motion->thrust, 0.0);
    for (Node3D* j : motion->jets) EXPECT_FALSE(j->is_visible());
    for (OmniLight3D* l : motion->engine_lights) EXPECT_DOUBLE_EQ(l->light_energy, 0.0);
}

TEST(HoverCraft, SplineSamplesPassThroughTheStations) {
    const std::vector<Vec4> st = {{0, 1, 0, 1}, {1, 2, 0, 2}, {3, 1, 1, 2}};
    const auto s = AntigravSculpted::_samples(st, 4);
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(s[0], st[0]);
    EXPECT_EQ(s[4], st[1]);
    EXPECT_EQ(s[8], st[2]);
    EXPECT_EQ(AntigravSculpted::_at(s, -5.0), s.front());
    EXPECT_EQ(AntigravSculpted::_at(s, 9.0), s.back());
    const auto ring = AntigravSculpted::_section(Vec4(0, 0.5, 0.2, 0.8), 1.0, 24, 0.82);
    ASSERT_EQ(ring.size(), 24u);
    EXPECT_NEAR(ring[0].y, 0.2, 1e-9);   // starts at the bottom
    EXPECT_NEAR(ring[6].x, 0.5, 1e-9);   // a quarter round: the -x side
    EXPECT_NEAR(ring[12].y, 0.8, 1e-9);  // the top
}

// A server with no room left forgets every template; the next build makes the same model again.
TEST(VehicleModels, ClearedTemplatesBuildTheSameModelsAgain) {
    auto shape = [](Node* root) {
        std::vector<std::string> out;
        walk(root, [&](Node* n) {
            std::string line = n->get_name();
            if (auto* m = dynamic_cast<MeshInstance3D*>(n); m && m->get_mesh())
                line += " " + std::to_string(m->get_mesh()->get_surface_count());
            out.push_back(line);
        });
        return out;
    };
    const std::vector<std::function<std::unique_ptr<Node3D>()>> builders = {
        [] { return FleetModels::build("kart"); },
        [] { return SportsSedanModel::build(); },
        [] { return PoliceModel::build(); },
    };
    std::vector<std::vector<std::string>> before;
    for (const auto& b : builders) before.push_back(shape(b().get()));
    ASSERT_TRUE(FleetModels::is_cached("kart"));
    ModelTemplates::clear();
    EXPECT_FALSE(FleetModels::is_cached("kart"));
    for (size_t i = 0; i < builders.size(); ++i) {
        EXPECT_EQ(shape(builders[i]().get()), before[i]) << i;
        // Built anew from the recipe, then from the fresh template.
        EXPECT_EQ(shape(builders[i]().get()), before[i]) << i;
    }
}

// A stored template is finished: its meshes, shared by every copy, are left to the renderer alone
// once drawn (a copy that reads them gets them back from it); a copy changes none of them.
TEST(VehicleModels, TemplateMeshesAreGpuOnlyAndSharedByEveryCopy) {
    ModelTemplates::clear();
    for (const char* id : {"kart", "sports"}) {
        SCOPED_TRACE(id);
        auto first = FleetModels::build(id);
        auto copy = FleetModels::build(id);
        ASSERT_TRUE(first && copy);
        std::vector<const Mesh*> meshes[2];
        int k = 0;
        for (Node* root : {static_cast<Node*>(first.get()), static_cast<Node*>(copy.get())}) {
            walk(root, [&](Node* n) {
                if (auto* m = dynamic_cast<MeshInstance3D*>(n); m && m->get_mesh()) {
                    EXPECT_TRUE(m->get_mesh()->is_gpu_only()) << n->get_name();
                    meshes[k].push_back(m->get_mesh().get());
                }
            });
            ++k;
        }
        EXPECT_FALSE(meshes[0].empty());
        EXPECT_EQ(meshes[0], meshes[1]);
    }
}
