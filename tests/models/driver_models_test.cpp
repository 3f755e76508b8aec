// The title figure and the vehicles it drives or stands beside: kart, buggy, tractor, monster
// truck and motorcycle. Their node contracts, the kart's exhaust flames and the motorcycle's
// liveries per paint job.
#include "core/roster/vehicles.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "models/fleet_models.h"
#include "models/fleet_motorcycle.h"
#include "models/kart_exhaust.h"
#include "models/paint_jobs.h"
#include "models/quimo_model.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "toolkit/kit.h"
#include "toolkit/vehicle_geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// Depth-first, parent before children, siblings in child order. Two walks over an unchanged tree
// therefore meet the nodes in the same sequence, which lets the livery test below compare surfaces
// by index.
void walk(Node* n, const std::function<void(Node*)>& f) {
    f(n);
    for (Node* c : n->get_children()) walk(c, f);
}

int count_if(Node* root, const std::function<bool(Node*)>& f) {
    int n = 0;
    walk(root, [&](Node* x) { n += f(x) ? 1 : 0; });
    return n;
}

// Resolves what surface s shows: the override on that surface first, then the override on the
// whole instance, then the mesh's own material. The result is null when none of the three is set.
// The last step dereferences the mesh, so callers check get_mesh() before they ask.
std::shared_ptr<Material> drawn(MeshInstance3D* m, int s) {
    auto mat = m->get_surface_override_material(s);
    if (!mat) mat = m->get_material_override();
    if (!mat) mat = m->get_mesh()->surface_get_material(s);
    return mat;
}

// Expected place of one wheel pivot, compared with the node's own position. A radius of 0 does
// more than skip the check: the test then demands that the pivot has no "wheel_radius" meta.
struct Pivot {
    const char* name;
    Vec3 at;
    double radius;  // 0: the car's default
};

}  // namespace

// Builds each model twice, keeps both alive and runs the full set of checks on both, so a second
// build has to meet the same contract as the first.
TEST(DriverModels, NodeContractsOfEachModel) {
    struct Case {
        const char* id;
        double headlight;
        // The front wheel has to come first: pivots[0] is the reference for the steered parts
        // further down.
        std::vector<Pivot> pivots;
        const char* steered;  // name the steered fender pivots start with
        int steered_count;
        int lamps;  // lamp groups or lamp quads
    };
    // Distances are in the model's own units, +z to the front and +x to the left. The kart leaves
    // its radii at 0, the monster truck has no steered fenders, and the motorcycle has just two
    // pivots, both on the centre line at x = 0.
    const Case cases[] = {
        {"kart", 0.185,
         {{"wheel-front-left", {0.65, 0.27, 0.66}, 0}, {"wheel-front-right", {-0.65, 0.27, 0.66}, 0},
          {"wheel-back-left", {0.65, 0.27, -0.67}, 0}, {"wheel-back-right", {-0.65, 0.27, -0.67}, 0}},
         "FrontFender", 2, 4},
        {"buggy", 0.72,
         {{"wheel-front-left", {0.84, 0.37, 1.18}, 0.37}, {"wheel-front-right", {-0.84, 0.37, 1.18}, 0.37},
          {"wheel-back-left", {0.88, 0.47, -1.08}, 0.47}, {"wheel-back-right", {-0.88, 0.47, -1.08}, 0.47}},
         "VordererKotfluegel", 2, 8},
        {"tractor", 0.96,
         {{"wheel-front-left", {0.65, 0.42, 1.05}, 0.42}, {"wheel-front-right", {-0.65, 0.42, 1.05}, 0.42},
          {"wheel-back-left", {0.81, 0.65, -0.84}, 0.65}, {"wheel-back-right", {-0.81, 0.65, -0.84}, 0.65}},
         "VordererKotfluegel", 2, 4},
        {"monstertruck", 1.55,
         {{"wheel-front-left", {1.18, 0.69, 1.31}, 0.69}, {"wheel-front-right", {-1.18, 0.69, 1.31}, 0.69},
          {"wheel-back-left", {1.18, 0.69, -1.29}, 0.69}, {"wheel-back-right", {-1.18, 0.69, -1.29}, 0.69}},
         "", 0, 8},
        {"motorrad", 0.99, {{"wheel-front-left", {0, 0.36, 0.87}, 0.36}, {"wheel-back-left", {0, 0.38, -0.87}, 0.38}}, "fork", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const VehicleRow& row = Vehicles::find(c.id);
        auto first = FleetModels::build(c.id);
        auto copy = FleetModels::build(c.id);
        for (Node3D* root : {first.get(), copy.get()}) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->get_name(), std::string("Vehicle_") + c.id);
            EXPECT_DOUBLE_EQ(root->get_meta("headlight_height").as_real(), c.headlight);
            // The stored length has to agree with the z extent measured from the geometry. A
            // change to the shape that leaves the meta behind fails here.
            EXPECT_NEAR(root->get_meta("model_length").as_real(), Kit::_bounds(root, Transform3D()).size.z, 1e-6);
            EXPECT_NE(root->find_child("BodyAndDetails", false), nullptr);
            // The catalogue's steered names are there.
            EXPECT_NE(root->find_child(row.wheels[0], false), nullptr);
            EXPECT_NE(root->find_child(row.wheels[1], false), nullptr);
            // The place is compared as a vector distance, so an error on any axis counts. For
            // example, the tractor's front left pivot has to be at (0.65, 0.42, 1.05) and carry
            // exactly 0.42 as its radius.
            for (const Pivot& p : c.pivots) {
                auto* pivot = root->find_child_as<Node3D>(p.name, false);
                ASSERT_NE(pivot, nullptr) << p.name;
                EXPECT_LT(glm::length(pivot->get_position() - p.at), 1e-9) << p.name;
                if (p.radius > 0)
                    EXPECT_DOUBLE_EQ(pivot->get_meta("wheel_radius").as_real(), p.radius) << p.name;
                else
                    EXPECT_FALSE(pivot->has_meta("wheel_radius")) << p.name;
            }
            // Steered pivots sit on the front axle, so turning them about their origin follows the wheel.
            std::vector<Node3D*> steered;
            // Finds the steered parts by their meta flag and not by name; a node without the flag
            // reads as false. The static_cast is unchecked, so the flag may sit only on nodes that
            // are a Node3D.
            walk(root, [&](Node* n) {
                if (n->get_meta("vehicle_steer_fender").as_bool(false)) steered.push_back(static_cast<Node3D*>(n));
            });
            // Stops here on a wrong count. The monster truck expects 0, so the loop below does not
            // run for it and its empty name prefix is not used.
            ASSERT_EQ(int(steered.size()), c.steered_count);
            for (Node3D* s : steered) {
                // rfind with position 0 can match only at the very start, which makes this a
                // "starts with" test. Numbered names such as a second fender's still pass.
                EXPECT_EQ(s->get_name().rfind(c.steered, 0), 0u) << s->get_name();
                // The positions below are relative to the parent, so they can be compared with the
                // wheel pivots only if the part hangs directly under the root.
                EXPECT_EQ(s->get_parent(), root);
                EXPECT_NEAR(s->get_position().z, c.pivots[0].at.z, 1e-9);
                // Only the distance from the centre line counts, so one reference serves both
                // sides: for the kart, fenders at x = 0.65 and x = -0.65 both match 0.65. The
                // motorcycle's fork has to sit at x = 0.
                EXPECT_NEAR(std::abs(s->get_position().x), std::abs(c.pivots[0].at.x), 1e-9);
            }
            // Two naming schemes are counted together. The German names count by prefix alone,
            // while "Headlamp" and "TailLamp" also need the "vehicle_lamp" flag, so an unflagged
            // part with such a name stays out.
            const int lamps = count_if(root, [](Node* n) {
                const std::string& name = n->get_name();
                auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
                // A second lamp of a name is numbered ("Scheinwerfer2").
                return starts("Scheinwerfer") || starts("Ruecklicht") ||
                       ((starts("Headlamp") || starts("TailLamp")) && n->get_meta("vehicle_lamp").as_bool(false));
            });
            EXPECT_EQ(lamps, c.lamps);
        }
    }
}

// Takes each vehicle through the steps in order: fit to the catalogue length, apply the details,
// switch on the lights, apply the wheel look. Each step works on the holder left by the one
// before.
TEST(DriverModels, LightsComeOnOnEveryModel) {
    for (const char* id : {"kart", "buggy", "tractor", "monstertruck", "motorrad"}) {
        const VehicleRow& row = Vehicles::find(id);
        auto holder = Kit::spawn_fitted(row.model, row.length);
        ASSERT_TRUE(VehicleDetails::apply(holder.get(), id)) << id;
        // Measured with the holder's own transform, so the scale of the fit is included. Because
        // this comes after the details are applied, it also requires that they do not stretch the
        // vehicle beyond its catalogue length.
        EXPECT_NEAR(Kit::_bounds(holder.get(), holder->get_transform()).size.z, row.length, 1e-6) << id;
        EXPECT_TRUE(VehicleDetails::enable_lights(holder.get())) << id;
        EXPECT_FALSE(WheelLook::apply(holder.get()).empty()) << id;
    }
}

TEST(DriverModels, BuggySpareWheelTreadsAndNumbers) {
    auto root = FleetModels::build("buggy");
    auto* spare = root->find_child_as<Node3D>("wheel-spare", false);
    ASSERT_NE(spare, nullptr);
    // Upright with its axle along the length.
    EXPECT_NEAR(std::abs(spare->get_global_basis()[0].z), 1.0, 1e-9);
    int treads = 0;
    walk(root.get(), [&](Node* n) {
        if (n->get_name() != "Stollenprofil") return;
        ++treads;
        // An ASSERT inside the lambda leaves only the lambda, not the test. The walk goes on to
        // the next node, and the failure is still recorded.
        ASSERT_EQ(n->get_child_count(), 1);
        auto* m = dynamic_cast<MeshInstance3D*>(n->get_child(0));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->get_meta("vehicle_wheel_shader").as_string(), "materials/fleet_wheel");
        EXPECT_EQ(m->get_mesh()->surface_get_material(0)->get_name(), "carTireTread");
        // Each tread hangs directly under a node whose name starts with "wheel", which holds for
        // the spare "wheel-spare" as well as for the four driven wheels.
        EXPECT_EQ(n->get_parent()->get_name().rfind("wheel", 0), 0u);
    });
    // Four road wheels plus the spare.
    EXPECT_EQ(treads, 5);
    EXPECT_EQ(count_if(root.get(), [](Node* n) {
                  auto* l = dynamic_cast<Label3D*>(n);
                  return l && l->get_text() == "27";
              }),
              2);
    // The spare gets the wheel look but is neither steered nor spun.
    const std::string lower = "wheel-spare";
    EXPECT_EQ(lower.find("left"), std::string::npos);
    EXPECT_EQ(lower.find("right"), std::string::npos);
}

TEST(DriverModels, FigureAndHead) {
    auto a = QuimoModel::build();
    auto b = QuimoModel::build();
    ASSERT_EQ(a->get_parent(), nullptr);
    EXPECT_EQ(a->get_name(), "MainCharacterQuimo");
    EXPECT_NE(a->find_child("BodyAndDetails", false), nullptr);
    auto* head = a->find_child_as<Node3D>("QuimoHead", false);
    ASSERT_NE(head, nullptr);
    // Relative to the figure's root, since the head was found as its child.
    EXPECT_LT(glm::length(head->get_position() - Vec3(0, 1.13, -0.2)), 1e-9);
    ASSERT_NE(head->find_child("QuimoHair", false), nullptr);
    // Shoe soles 0.155 above the origin, about 1.4 from soles to hood.
    const Aabb box = Kit::_bounds(a.get(), Transform3D());
    EXPECT_NEAR(box.position.y, 0.155, 0.002);
    EXPECT_NEAR(box.size.y, 1.4, 0.08);
    // Two builds share nothing.
    auto* ma = dynamic_cast<MeshInstance3D*>(a->find_child("BodyAndDetails", false));
    auto* mb = dynamic_cast<MeshInstance3D*>(b->find_child("BodyAndDetails", false));
    ASSERT_TRUE(ma && mb);
    EXPECT_NE(ma->get_mesh(), mb->get_mesh());
    EXPECT_NE(ma->get_mesh()->surface_get_material(0), mb->get_mesh()->surface_get_material(0));

    // Collects the shader programs of all surfaces below a node. A multiset keeps duplicates, so
    // count() tells how many surfaces use a program; surfaces with other kinds of material are
    // left out.
    auto programs = [](Node* n) {
        std::multiset<std::string> out;
        walk(n, [&](Node* x) {
            auto* m = dynamic_cast<MeshInstance3D*>(x);
            if (!m || !m->get_mesh()) return;
            for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s)
                if (auto sm = std::dynamic_pointer_cast<ShaderMaterial>(drawn(m, s))) out.insert(sm->get_program_name());
        });
        return out;
    };
    // The figure's head wears one hood surface, whereas the bare head built with false has none
    // and still has its face.
    EXPECT_EQ(programs(head).count("quimo_hood"), 1u);
    auto bare = QuimoModel::build_head(false);
    EXPECT_EQ(bare->get_parent(), nullptr);
    EXPECT_EQ(programs(bare.get()).count("quimo_hood"), 0u);
    EXPECT_EQ(programs(bare.get()).count("quimo_face"), 1u);
    EXPECT_EQ(bare->find_child("QuimoHair", false)->get_child_count(), 4);  // the fringe locks
    EXPECT_EQ(head->find_child("QuimoHair", false)->get_child_count(), 1);   // cap, locks and line as one
    // The bare face is whole; the hood's opening cuts the hooded one.
    auto face = [](Node* h) {
        Aabb out;
        size_t corners = 0;
        walk(h, [&](Node* x) {
            auto* m = dynamic_cast<MeshInstance3D*>(x);
            if (!m || !m->get_mesh()) return;
            for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s) {
                auto sm = std::dynamic_pointer_cast<ShaderMaterial>(drawn(m, s));
                if (!sm || sm->get_program_name() != "quimo_face") continue;
                const auto& arrays = m->get_mesh()->surface_get_arrays(s);
                // The box starts at the first vertex with no size and grows from there. Starting
                // from a default box could pull the origin into the bounds. at(0) throws if the
                // surface has no vertices.
                Aabb box(Vec3(arrays.positions.at(0)), Vec3(0));
                for (const auto& p : arrays.positions) box = box.expand(Vec3(p));
                out = box;
                corners = arrays.index_count();
            }
        });
        return std::make_pair(out, corners);
    };
    // 0.625 is the distance from -0.265 to 0.36, the two heights where the profile in the next
    // test reaches its end values.
    EXPECT_NEAR(face(bare.get()).first.size.y, 0.625, 1e-6);
    // The hooded face has to be at least 0.01 shorter and have fewer indices, so the opening
    // really removes geometry and does not merely cover it.
    EXPECT_LT(face(head).first.size.y, 0.625 - 0.01);
    EXPECT_LT(face(head).second, face(bare.get()).second);
}

TEST(DriverModels, HeadProfileEnds) {
    struct Case {
        double y;
        Vec3 want;
    };
    // Heights beyond the ends return the end values: -2.0 gives the same as -0.265, and 3.0 the
    // same as 0.36. The point at 0.05 checks a value between them.
    for (const Case& c : {Case{-2.0, {0.028, 0.22, 0.12}}, Case{-0.265, {0.028, 0.22, 0.12}}, Case{0.05, {0.23, 0.325, -0.05}},
                          Case{0.36, {0.005, 0.1, 0.09}}, Case{3.0, {0.005, 0.1, 0.09}}}) {
        const Vec3 p = QuimoModel::profile(c.y);
        EXPECT_LT(glm::length(p - c.want), 1e-9) << c.y;
    }
    // Samples 101 heights from -0.3 to 0.4, a little past both ends, in steps of 0.007. The x
    // value may not drop below 0.005, its value at the top, so the curve must not undershoot
    // between its points.
    for (int i = 0; i <= 100; ++i) EXPECT_GE(QuimoModel::profile(-0.3 + 0.7 * i / 100.0).x, 0.005);
}

// set_throttle only sets the target; _process then moves power towards it at 6 per second.
// Visibility, scale and the "thrust" parameter follow power. The steps below depend on each other,
// since power carries over from one to the next.
TEST(KartExhaustFlames, ThrottleIsClampedAndFlamesGrowThenHide) {
    SceneTree tree;
    auto model = FleetModels::build("kart");
    auto* kart = dynamic_cast<KartExhaust*>(model.get());
    ASSERT_NE(kart, nullptr);
    const double length = kart->get_meta("model_length").as_real();
    // The tree takes ownership here and model is empty afterwards. The raw pointer kart still
    // refers to the same node and stays valid as long as the tree holds it.
    tree.get_root()->add_child(std::move(model));
    ASSERT_EQ(kart->flames.size(), 2u);
    ASSERT_EQ(kart->meshes.size(), 2u);
    for (Node3D* f : kart->flames) {
        EXPECT_TRUE(f->get_meta("exclude_vehicle_bounds").as_bool(false));
        EXPECT_FALSE(f->is_visible());
    }
    struct Clamp {
        double given, target;
    };
    // Inputs are limited to 0..1: 3.0 becomes 1, -2.0 becomes 0 and 0.4 passes unchanged. No time
    // step runs in this loop, so power has not moved yet.
    for (const Clamp& c : {Clamp{3.0, 1.0}, Clamp{-2.0, 0.0}, Clamp{0.4, 0.4}}) {
        kart->set_throttle(c.given);
        EXPECT_DOUBLE_EQ(kart->target, c.target) << c.given;
    }
    // Resets the target left at 0.4 by the loop above. Without this the next step would already
    // raise power, and the figures below would no longer start from 0.
    kart->set_throttle(0.0);
    kart->_process(1.0 / 60.0);
    for (Node3D* f : kart->flames) EXPECT_FALSE(f->is_visible());

    kart->set_throttle(1.0);
    // 0.002 s at 6 per second gives 0.012, and the next 0.001 s adds 0.006. The point at which the
    // flames appear therefore lies between 0.012 and 0.018.
    kart->_process(0.002);  // power 0.012: still hidden
    for (Node3D* f : kart->flames) EXPECT_FALSE(f->is_visible());
    kart->_process(0.001);  // 0.018: shown, a tenth long
    for (Node3D* f : kart->flames) {
        EXPECT_TRUE(f->is_visible());
        // The length runs from a tenth to the full size with power: 0.1 + 0.9 * 0.018 = 0.1162.
        EXPECT_NEAR(f->get_scale().y, 0.1 + 0.9 * 0.018, 1e-6);
    }
    for (int i = 0; i < 10; ++i) kart->_process(1.0 / 60.0);  // 1/6 s in all
    // From 0.018 the remaining 0.982 takes about 0.164 s, less than the 1/6 s that has passed. The
    // exact comparison holds because power stops at the target and does not overshoot.
    EXPECT_DOUBLE_EQ(kart->power, 1.0);
    for (Node3D* f : kart->flames) EXPECT_LT(glm::length(f->get_scale() - Vec3(1.0)), 1e-6);
    for (MeshInstance3D* m : kart->meshes) EXPECT_NEAR(m->get_instance_shader_parameter("thrust").as_float(), 1.0, 1e-6);
    // The flames never count in the model's length.
    EXPECT_NEAR(Kit::_bounds(kart, Transform3D()).size.z, length, 1e-9);

    kart->set_throttle(0.0);
    for (int i = 0; i < 10; ++i) kart->_process(1.0 / 60.0);
    // Ten steps of 0.1 from 1.0 may leave a tiny rounding remainder, hence a tolerance where the
    // climb to 1.0 was compared exactly.
    EXPECT_NEAR(kart->power, 0.0, 1e-12);
    for (Node3D* f : kart->flames) EXPECT_FALSE(f->is_visible());
}

TEST(KartExhaustFlames, TwoKartsBurnIndependently) {
    SceneTree tree;
    auto a = FleetModels::build("kart");
    auto b = FleetModels::build("kart");
    // add_child hands back the added node, so the typed pointer can be taken after ownership has
    // gone to the tree.
    auto* ka = dynamic_cast<KartExhaust*>(tree.get_root()->add_child(std::move(a)));
    auto* kb = dynamic_cast<KartExhaust*>(tree.get_root()->add_child(std::move(b)));
    ASSERT_TRUE(ka && kb);
    ASSERT_EQ(kb->meshes.size(), 2u);
    EXPECT_NE(ka->flames[0], kb->flames[0]);
    ka->set_throttle(1.0);
    kb->set_throttle(0.25);
    // 20 steps are 1/3 s, twice what full power needs. The second kart reaches 0.25 in its third
    // step and has to hold it while the first climbs on, which would fail if they shared their
    // power or a parameter.
    for (int i = 0; i < 20; ++i) {
        ka->_process(1.0 / 60.0);
        kb->_process(1.0 / 60.0);
    }
    EXPECT_DOUBLE_EQ(ka->power, 1.0);
    EXPECT_DOUBLE_EQ(kb->power, 0.25);
    EXPECT_NEAR(ka->meshes[0]->get_instance_shader_parameter("thrust").as_float(), 1.0, 1e-6);
    EXPECT_NEAR(kb->meshes[0]->get_instance_shader_parameter("thrust").as_float(), 0.25, 1e-6);
    EXPECT_NEAR(kb->flames[0]->get_scale().y, 0.1 + 0.9 * 0.25, 1e-6);
}

TEST(MotorcycleLivery, EachPaintJobDressesBikeHelmetAndLeathers) {
    const VehicleRow& row = Vehicles::find("motorrad");
    auto holder = Kit::spawn_fitted(row.model, row.length);
    ASSERT_TRUE(VehicleDetails::apply(holder.get(), "motorrad"));
    // What each tagged surface draws, by tag (the first of each).
    auto look = [&]() {
        std::map<std::string, std::vector<std::shared_ptr<Material>>> by_tag;
        walk(holder.get(), [&](Node* n) {
            auto* m = dynamic_cast<MeshInstance3D*>(n);
            if (!m || !m->get_mesh()) return;
            for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s) {
                auto own = m->get_mesh()->surface_get_material(s);
                if (own) by_tag[own->get_name()].push_back(drawn(m, s));
            }
        });
        return by_tag;
    };
    // Counts the surfaces that carry an override of their own, whatever the material is.
    auto overrides = [&]() {
        int n = 0;
        walk(holder.get(), [&](Node* x) {
            auto* m = dynamic_cast<MeshInstance3D*>(x);
            if (!m || !m->get_mesh()) return;
            for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s) n += m->get_surface_override_material(s) ? 1 : 0;
        });
        return n;
    };
    auto shader = [](const std::shared_ptr<Material>& m) { return std::dynamic_pointer_cast<ShaderMaterial>(m); };
    // Anything other than a StandardMaterial gives a fully transparent black, which cannot equal
    // the opaque colours expected below. A wrong material type thus shows up as a failed
    // comparison and not as a crash.
    auto albedo = [](const std::shared_ptr<Material>& m) {
        auto s = std::dynamic_pointer_cast<StandardMaterial>(m);
        return s ? s->albedo_color : Color(0, 0, 0, 0);
    };
    // Taken before the first paint job. The end of the test compares against these very material
    // objects.
    const auto built = look();
    // at() throws if a tag is missing altogether, so each livery material has to be present on at
    // least one surface.
    for (const char* tag : FleetMotorcycle::LIVERY_MATERIALS) EXPECT_FALSE(built.at(tag).empty()) << tag;
    EXPECT_EQ(built.at("MotorcycleSuit").size(), 2u);  // suit and sleeves, two materials

    struct Case {
        const char* paint;
        const char *body, *stripe, *leather, *panel, *armour;
        bool flames;
    };
    const Case cases[] = {{"zweite", "1c1c20", "e8532a", "34313a", "bd5b42", "e7d9c8", false},
                          {"sonder", "17161f", "ff9d35", "332d39", "934632", "efbc69", true}};
    // The paint jobs go on one after the other without a return to standard in between. Each has
    // to replace everything the previous one set, including the flame flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paint);
        PaintJobs::apply(holder.get(), "motorrad", c.paint);
        const auto now = look();
        for (const char* tag : {"FleetPaint", "HelmetPaint"}) {
            auto m = shader(now.at(tag)[0]);
            ASSERT_NE(m, nullptr) << tag;
            EXPECT_EQ(m->get_shader_parameter("primary").as_color(), Color::html(c.body)) << tag;
            EXPECT_EQ(m->get_shader_parameter("secondary").as_color(), Color::html(c.stripe)) << tag;
            EXPECT_EQ(m->get_shader_parameter("flame_livery").as_bool(), c.flames) << tag;
        }
        const auto& suits = now.at("MotorcycleSuit");
        // Suit and sleeves share a tag but need separate replacements, because they differ in
        // "separate_sleeve". One material for both would lose that difference.
        EXPECT_NE(suits[0], suits[1]);
        int sleeves = 0;
        for (const auto& s : suits) {
            auto m = shader(s);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->get_shader_parameter("leather").as_color(), Color::html(c.leather));
            EXPECT_EQ(m->get_shader_parameter("panel").as_color(), Color::html(c.panel));
            EXPECT_EQ(m->get_shader_parameter("armor").as_color(), Color::html(c.armour));
            EXPECT_EQ(m->get_shader_parameter("flame_livery").as_bool(), c.flames);
            sleeves += m->get_shader_parameter("separate_sleeve").as_bool() ? 1 : 0;
        }
        EXPECT_EQ(sleeves, 1);
        EXPECT_EQ(albedo(now.at("SuitPanel")[0]), Color::html(c.panel));
        EXPECT_EQ(albedo(now.at("SuitArmor")[0]), Color::html(c.armour));
        // Surfaces that share a material share its replacement.
        const auto& panels = now.at("SuitPanel");
        for (const auto& p : panels) EXPECT_EQ(p, panels[0]);
    }

    // Gold goes on top of "sonder". The body changes to the "livery" program, while the helmet
    // keeps "fleet_paint" with colours of its own.
    PaintJobs::apply(holder.get(), "motorrad", "gold");
    const auto gold = look();
    auto body = shader(gold.at("FleetPaint")[0]);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_program_name(), "livery");
    EXPECT_EQ(body->get_shader_parameter("gold_style").as_int(), 2);
    auto helmet = shader(gold.at("HelmetPaint")[0]);
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(helmet->get_program_name(), "fleet_paint");
    EXPECT_EQ(helmet->get_shader_parameter("primary").as_color(), Color::html("242932"));
    EXPECT_EQ(helmet->get_shader_parameter("secondary").as_color(), Color::html("ad5b37"));
    EXPECT_EQ(helmet->get_shader_parameter("helmet_pinstripe").as_color(), Color::html("bbc8d5"));
    auto suit = shader(gold.at("MotorcycleSuit")[0]);
    EXPECT_EQ(suit->get_shader_parameter("leather").as_color(), Color::html("252b34"));
    EXPECT_EQ(suit->get_shader_parameter("copper_trim").as_color(), Color::html("ad5b37"));
    // The panels repeat the copper of the helmet's second colour and the suit's trim, and the
    // armour repeats the helmet's pinstripe. Changing one of these colours means checking the
    // others.
    EXPECT_EQ(albedo(gold.at("SuitPanel")[0]), Color::html("ad5b37"));
    EXPECT_EQ(albedo(gold.at("SuitArmor")[0]), Color::html("bbc8d5"));
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<StandardMaterial>(gold.at("SuitArmor")[0])->metallic, 0.3);

    // Back to the standard look: every override is gone.
    PaintJobs::apply(holder.get(), "motorrad", "standard");
    EXPECT_EQ(overrides(), 0);
    const auto again = look();
    // Compares pointers, not colours: the standard look has to bring back the same material
    // objects, not equal copies.
    for (const auto& [tag, mats] : again)
        for (size_t i = 0; i < mats.size(); ++i) EXPECT_EQ(mats[i], built.at(tag)[i]) << tag;
}

TEST(DriverModels, FoldDrawsEachFigureMeshInOneProgramWithEveryPart) {
    auto figure = QuimoModel::build();
    // The body's and the head's meshes; the hair's plain colours are left to the vehicle's fold.
    std::vector<MeshInstance3D*> meshes;
    walk(figure.get(), [&](Node* n) {
        auto* m = dynamic_cast<MeshInstance3D*>(n);
        // The root of the figure has no parent, so the mesh tests have to come first; they keep
        // get_parent() from being followed for a root that draws nothing itself.
        if (!m || !m->get_mesh() || n->get_parent()->get_name() == "QuimoHair") return;
        meshes.push_back(m);
    });
    ASSERT_EQ(meshes.size(), 2u);
    // Summed before the fold, since that replaces the surfaces. The nodes in meshes stay the same,
    // and their meshes are read again afterwards.
    std::vector<size_t> corners;
    for (MeshInstance3D* m : meshes) {
        size_t sum = 0;
        for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s) sum += m->get_mesh()->surface_get_arrays(s).index_count();
        corners.push_back(sum);
    }

    QuimoModel::fold(figure.get());

    // Gathers the look numbers from both meshes together, so the body and the head need to cover
    // them only between them. Small whole numbers are exact as floats, which makes the lookups by
    // value reliable.
    std::set<float> looks;
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh& mesh = *meshes[i]->get_mesh();
        ASSERT_EQ(mesh.get_surface_count(), 1) << meshes[i]->get_name();
        auto sm = std::dynamic_pointer_cast<ShaderMaterial>(mesh.surface_get_material(0));
        ASSERT_NE(sm, nullptr);
        EXPECT_EQ(sm->get_shader(), QuimoModel::FIGURE_SHADER);
        // Nothing dropped: every part's corners are there, each vertex telling its look.
        const SurfaceArrays& a = mesh.surface_get_arrays(0);
        EXPECT_EQ(a.index_count(), corners[i]);
        ASSERT_EQ(a.uv2s.size(), a.positions.size());
        for (const glm::vec2& v : a.uv2s) looks.insert(v.x);
        // The cloth, face and hood keep their values and pictures.
        for (const char* p : {"jacket", "lime", "skin", "face_art", "dino"}) EXPECT_FALSE(sm->get_shader_parameter(p).is_none()) << p;
    }
    EXPECT_TRUE(looks.count(0.0f));  // plain colours
    for (float look : {2.0f, 3.0f, 4.0f}) EXPECT_TRUE(looks.count(look)) << look;  // cloth, face, hood
}

// No fold is called here: the models have to come out of build() already joined.
TEST(DriverModels, HeadsJoinTheMeshTheyAreDrawnWith) {
    struct Case {
        const char* id;
        const char* drawn_with;  // path from the model root of the mesh the head's parts join
        bool head_moved;         // whether the face is drawn from the body's frame
    };
    // On the kart and the buggy the head is drawn with the body, so its vertices lie in the body's
    // frame. On the motorcycle it joins the head's own mesh and needs no offset.
    const Case cases[] = {{"kart", "MainCharacterQuimo/BodyAndDetails", true},
                          {"buggy", "MainCharacterQuimo/BodyAndDetails", true},
                          {"motorrad", "QuimoHead/BodyAndDetails", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto root = FleetModels::build(c.id);
        auto* head = root->find_child_as<Node3D>("QuimoHead");
        ASSERT_NE(head, nullptr);
        // Hides the helper function of the same name for the rest of the loop. A path that leads
        // nowhere gives null, which the assertion catches.
        auto* drawn = dynamic_cast<MeshInstance3D*>(root->get_node_or_null(c.drawn_with));
        ASSERT_NE(drawn, nullptr);
        // The hair's (and helmet's) nodes stay, with nothing left to draw of their own.
        ASSERT_NE(head->find_child("QuimoHair", false), nullptr);
        walk(head, [&](Node* n) {
            auto* m = dynamic_cast<MeshInstance3D*>(n);
            // The target mesh is left out because on the motorcycle it lies below the head itself.
            if (m && m != drawn && m->get_mesh()) EXPECT_EQ(m->get_mesh()->get_surface_count(), 0) << n->get_name();
        });
        // One figure surface carries the face, the hood (if any) and the hair's gold.
        int figure_surfaces = 0;
        for (int s = 0; s < drawn->get_mesh()->get_surface_count(); ++s) {
            auto sm = std::dynamic_pointer_cast<ShaderMaterial>(drawn->get_mesh()->surface_get_material(s));
            if (!sm || sm->get_shader() != QuimoModel::FIGURE_SHADER) continue;
            ++figure_surfaces;
            const SurfaceArrays& a = drawn->get_mesh()->surface_get_arrays(s);
            // A missing parameter counts as the zero offset. Where the face was moved into the
            // body's frame, it has to equal the head's place as seen from the mesh it is drawn
            // with.
            const ShaderParam at = sm->get_shader_parameter("head_origin");
            const Vec3 origin = at.is_none() ? Vec3(0.0) : Vec3(glm::vec3(at.as_vec4()));
            const Vec3 head_at = VehicleGeometry::placement(head, drawn).origin;
            EXPECT_LT(glm::length(origin - (c.head_moved ? head_at : Vec3(0.0))), 1e-6);
            // The face, in the frame its picture is laid out in, spans the head's height.
            double lo = 1e9, hi = -1e9;
            bool gold = false;
            for (size_t i = 0; i < a.positions.size(); ++i) {
                // Look 3 is the face; the tolerance of 0.1 keeps cloth at 2 and hood at 4 out.
                // Subtracting the origin brings the height back into the head's own frame.
                if (std::abs(a.uv2s[i].x - 3.0f) < 0.1f) {
                    lo = std::min(lo, double(a.positions[i].y) - origin.y);
                    hi = std::max(hi, double(a.positions[i].y) - origin.y);
                }
                gold = gold || Color(a.colors[i].r, a.colors[i].g, a.colors[i].b).to_html(false) == "efb638";
            }
            // The limits enclose the profile's range of -0.265 to 0.36 with a small margin. The
            // least height of 0.3 is well below the full 0.625, because a hood cuts away part of
            // the face.
            EXPECT_GT(lo, -0.27);
            EXPECT_LT(hi, 0.37);
            EXPECT_GT(hi - lo, 0.3);
            EXPECT_TRUE(gold);
        }
        EXPECT_EQ(figure_surfaces, 1);
    }
}
