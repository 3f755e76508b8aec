/*
 * Builds three scenes of vehicle models and registers each as a lambda that makes a fresh node
 * tree per call. build() lays out a grid with vehicle ids along x and paint jobs going back along
 * negative z, while build_livery() sets up four copies of one kit model. The models take the same
 * path in both: spawned to a fitted length, changed by the apply passes while a local unique_ptr
 * holds them, then placed and moved into the root. ToolkitGallery::stage() has to run before the
 * night changes, since these look up nodes it put under the root.
 */
#include "tools/snapshot/galleries/models_gallery.h"

#include "core/roster/vehicles.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "models/fleet_lamp.h"
#include "models/livery.h"
#include "models/model_fixes.h"
#include "models/paint_jobs.h"
#include "models/vehicle_details.h"
#include "models/wheel_look.h"
#include "toolkit/kit.h"
#include "tools/snapshot/galleries/toolkit_gallery.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cmath>

// The position of an id is its column, and the length of the list also sets the row width, the
// camera distance and the number of street lamps across. The list is built on the first call and
// the same reference is returned from then on. It must not become empty, because build() takes
// size() - 1 of an unsigned number.
const std::vector<std::string>& ModelsGallery::vehicles() {
    static const std::vector<std::string> ids = {"kart",      "racecar",      "racecar_green", "hatchback", "taxi",
                                                 "suv",       "delivery",     "firetruck",     "police",    "sedan_sports",
                                                 "sports",    "future",       "buggy",         "tractor",   "monstertruck",
                                                 "motorrad"};
    return ids;
}

void ModelsGallery::register_scenes() {
    SceneRegistry::register_scene("demo/vehicles", [] { return build(false); });
    SceneRegistry::register_scene("demo/vehicles_night", [] { return build(true); });
    SceneRegistry::register_scene("demo/livery", [] { return build_livery(); });
}

std::unique_ptr<Node> ModelsGallery::build_livery() {
    auto root = std::make_unique<Node3D>("Lackierung");
    ToolkitGallery::Stage look;
    look.ground_color = Color::html("8a8f96");
    ToolkitGallery::stage(root.get(), Vec3(0.0, 6.0, 15.5), Vec3(0.0, 0.4, 0.0), 45, look);
    // The kit model as it comes, then wearing its painted sheet from both sides and from behind.
    const struct {
        // The four stand 5.4 apart and symmetrically about x = 0, where the camera also is. turn
        // is in radians about the vertical axis. The first two share 0.6, so the plain and the
        // painted sheet can be compared from the same angle.
        double x, turn;
        bool painted;
    } poses[] = {{-8.1, 0.6, false}, {-2.7, 0.6, true}, {2.7, PI - 0.6, true}, {8.1, PI + 0.9, true}};
    for (const auto& pose : poses) {
        std::unique_ptr<Node3D> holder = Kit::spawn_fitted(LIVERY_MODEL, 4.3);
        if (pose.painted) Livery::apply(holder.get(), LIVERY_ID);
        WheelLook::apply(holder.get());
        holder->set_position(Vec3(pose.x, 0.0, 0.0));
        holder->rotate_y(pose.turn);
        root->add_child(std::move(holder));
    }
    return root;
}

std::unique_ptr<Node> ModelsGallery::build(bool night) {
    auto root = std::make_unique<Node3D>(night ? "FahrzeugeNacht" : "Fahrzeuge");
    const auto& ids = vehicles();
    const double gap = 5.2, row_gap = 7.5;
    // Distance from the first column to the last, not counting the cars' own size: 16 ids give 5.2
    // * 15 = 78. The camera then sits at (43, 26.5, 41.64) and looks at x = 39, the middle of the
    // row.
    const double width = gap * double(ids.size() - 1);
    ToolkitGallery::Stage look;
    look.glow = night;
    look.ground_color = Color::html(night ? "3a3d44" : "8a8f96");
    // The camera backs off as the row grows, so every column stays in the picture.
    ToolkitGallery::stage(root.get(), Vec3(width * 0.5 + 4.0, 7.0 + 0.25 * width, 12.0 + 0.38 * width),
                          Vec3(width * 0.5, 0.0, -11.0), 50, look);
    if (night) {
        // Only stage() has added nodes so far, so both lookups by name find its nodes or nothing.
        // If a name changes there, the null checks skip the dimming silently and the night scene
        // keeps its daylight.
        auto* env = root->find_child_as<WorldEnvironment>("Umgebung");
        if (env && env->get_environment()) {
            auto& e = *env->get_environment();
            e.sky.sky_top_color = Color::html("#070b18");
            e.sky.sky_horizon_color = Color::html("#1a2238");
            e.sky.ground_horizon_color = Color::html("#10131a");
            e.sky.ground_bottom_color = Color::html("#050608");
            e.ambient_light_energy = 0.18;
        }
        if (auto* sun = root->find_child_as<DirectionalLight3D>("Sonne")) sun->light_energy = 0.12;
    }
    for (size_t row = 0; row < PaintJobs::ORDER.size(); ++row) {
        const std::string paint = PaintJobs::ORDER[row];
        for (size_t col = 0; col < ids.size(); ++col) {
            // The row supplies the model path, the length to fit it to and the id that the passes
            // below use to pick their changes.
            const VehicleRow& v = Vehicles::find(ids[col]);
            std::unique_ptr<Node3D> holder = Kit::spawn_fitted(v.model, v.length);
            ModelFixes::apply(holder.get(), v.id);
            VehicleDetails::apply(holder.get(), v.id);
            WheelLook::apply(holder.get());
            PaintJobs::apply(holder.get(), v.id, paint);
            if (night) VehicleDetails::enable_lights(holder.get());
            // Row 2, column 3 stands at (15.6, 0, -15). The holder is placed before the move,
            // after which the local pointer is empty.
            holder->set_position(Vec3(double(col) * gap, 0.0, -double(row) * row_gap));
            holder->rotate_y(0.6);
            root->add_child(std::move(holder));
        }
    }
    // The modelled lamps (head and tail, rectangular and round) and a kit model that keeps its kit
    // look, with the default wheel program on its wheels.
    auto* lamps = root->create_child<Node3D>("Lampen");
    // Left of the first column, which starts at x = 0, so the sample lamps cover none of the cars.
    // The lamps below are placed relative to this node.
    lamps->set_position(Vec3(-4.5, 0.0, 0.0));
    VehicleGeometry::solid(lamps, Vec3(0, 0.45, -0.15), Vec3(1.6, 0.9, 0.2), VehicleGeometry::material(Color::html("5a6470")), 0.03);
    FleetLamp::build(lamps, Vec3(-0.5, 0.55, 0.0), Vec2(0.34, 0.2), 0.12);
    FleetLamp::build(lamps, Vec3(0.0, 0.55, 0.0), Vec2(0.24, 0.24), 0.14, false, true);
    // A tail lamp faces backwards: turned round here so that it faces the camera.
    auto* back = lamps->create_child<Node3D>("Heck");
    back->set_position(Vec3(0.5, 0.55, 0.0));
    // Only this holder is turned, not the whole lamp group, so the two lamps built directly under
    // lamps keep their direction.
    back->rotate_y(PI);
    FleetLamp::build(back, Vec3(0.0), Vec2(0.24, 0.14), 0.08, true);
    // enable_lights answers only for a holder with a procedural model.
    lamps->set_meta("custom_vehicle_id", std::string("lampen"));
    if (night) VehicleDetails::enable_lights(lamps);
    {
        std::unique_ptr<Node3D> kit = Kit::spawn_fitted("assets/car-kit/models/truck.glb", 5.5);
        WheelLook::apply(kit.get());
        // Two row gaps back, at z = -15, level with the third paint job and left of its first car.
        kit->set_position(Vec3(-4.5, 0.0, -row_gap * 2));
        kit->rotate_y(0.6);
        root->add_child(std::move(kit));
    }
    if (night) {
        // A row of street lamps over each paint job, one about every 16 m.
        const int across = std::max(1, int(std::ceil(width / 16.0)));
        for (size_t row = 0; row < 4; ++row) {
            for (int i = 0; i < across; ++i) {
                auto* lamp = root->create_child<OmniLight3D>("Laterne");
                lamp->light_color = Color::html("#ffd9a0");
                lamp->light_energy = 1.6;
                lamp->omni_range = 22.0;
                // Adding 0.5 centres each lamp in its share of the width: five lamps stand at x =
                // 7.8, 23.4, 39, 54.6 and 70.2. They hang 3 in front of their row, on the camera's
                // side, so the light falls on the faces in view.
                lamp->set_position(Vec3(width * (i + 0.5) / across, 6.0, -double(row) * row_gap + 3.0));
            }
        }
    }
    return root;
}
