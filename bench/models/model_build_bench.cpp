// The fleet's model builds: the first build of each vehicle (the recipe, merge and template) and a
// copy from its template, as a race asks for up to eight cars at once. Reports the mesh surfaces
// of one vehicle and the draw calls the renderer makes for one vehicle as it stands in a race
// (the whole model chain, lamps lit, wheels blurred alike) as counters.
#include "core/roster/vehicles.h"
#include "engine/render/camera_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/null_renderer.h"
#include "engine/scene/scene_tree.h"
#include "models/model_fixes.h"
#include "models/paint_jobs.h"
#include "models/wheel_look.h"
#include "toolkit/kit.h"
#include "models/fleet_models.h"
#include "models/model_templates.h"
#include "models/police_model.h"
#include "models/sports_coachwork.h"
#include "models/vehicle_details.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

const char* const BUILT[] = {"racecar",  "racecar_green", "hatchback", "taxi",   "suv",   "delivery",
                             "firetruck", "police",       "sedan_sports", "sports", "future", "kart",
                             "buggy",     "tractor",      "monstertruck", "motorrad"};

int surfaces(Node* n) {
    int calls = 0;
    if (auto* m = dynamic_cast<MeshInstance3D*>(n); m && m->get_mesh()) calls += m->get_mesh()->get_surface_count();
    for (Node* c : n->get_children()) calls += surfaces(c);
    return calls;
}

// Draw calls of one vehicle in view, after the model chain, with its lamps lit and its wheels at
// one blur, as a car on a night track sets them.
int renderer_draws(const std::string& id) {
    SceneTree tree;
    const VehicleRow& v = Vehicles::find(id);
    std::unique_ptr<Node3D> holder = Kit::spawn_fitted(v.model, v.length);
    ModelFixes::apply(holder.get(), id);
    VehicleDetails::apply(holder.get(), id);
    std::vector<MeshInstance3D*> wheels = WheelLook::apply(holder.get());
    PaintJobs::apply(holder.get(), id, "standard");
    VehicleDetails::enable_lights(holder.get());
    for (MeshInstance3D* w : wheels) w->set_instance_shader_parameter("blur", 0.4);
    tree.get_root()->add_child(std::move(holder));
    auto* camera = tree.get_root()->create_child<Camera3D>("Kamera");
    camera->look_at_from_position(Vec3(9.0, 6.0, 14.0), Vec3(0.0, 0.6, 0.0));  // all of it in view
    camera->make_current();
    NullRenderer renderer;
    renderer.draw_world(tree.get_world_3d(), {1280, 720});
    return renderer.get_stats().draw_calls;
}

void BM_FirstBuild(benchmark::State& state) {
    const std::string id = BUILT[state.range(0)];
    int calls = 0;
    int round = 0;
    for (auto _ : state) {
        // A fresh template key every round, so each round runs the whole recipe.
        auto root = ModelTemplates::build(id + "#" + std::to_string(round++), [&](Node3D* r) {
            if (id == "police")
                PoliceModel::_build_model(r);
            else if (id == "sedan_sports")
                SportsCoachwork::populate(r);
            else
                FleetModels::_populate(r, id);
        }, FleetModels::_root_maker(id));
        calls = surfaces(root.get());
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(id);
    state.counters["surfaces"] = calls;
}

void BM_TemplateCopy(benchmark::State& state) {
    const std::string id = BUILT[state.range(0)];
    const auto& builder = VehicleDetails::MODELS().at(id);
    builder(id);
    int calls = 0;
    for (auto _ : state) {
        auto root = builder(id);
        calls = surfaces(root.get());
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(id);
    state.counters["surfaces"] = calls;
    state.counters["draw_calls"] = renderer_draws(id);
}

}  // namespace

BENCHMARK(BM_FirstBuild)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TemplateCopy)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
