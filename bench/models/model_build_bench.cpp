// The fleet's model builds: the first build of each vehicle (the recipe, merge and template) and a
// copy from its template, as a race asks for up to eight cars at once. Reports the draw calls of
// one vehicle (mesh surfaces) as a counter.
#include "engine/render/mesh_instance_3d.h"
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

int draw_calls(Node* n) {
    int calls = 0;
    if (auto* m = dynamic_cast<MeshInstance3D*>(n); m && m->get_mesh()) calls += m->get_mesh()->get_surface_count();
    for (Node* c : n->get_children()) calls += draw_calls(c);
    return calls;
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
        calls = draw_calls(root.get());
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(id);
    state.counters["draw_calls"] = calls;
}

void BM_TemplateCopy(benchmark::State& state) {
    const std::string id = BUILT[state.range(0)];
    const auto& builder = VehicleDetails::MODELS().at(id);
    builder(id);
    int calls = 0;
    for (auto _ : state) {
        auto root = builder(id);
        calls = draw_calls(root.get());
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(id);
    state.counters["draw_calls"] = calls;
}

}  // namespace

BENCHMARK(BM_FirstBuild)->DenseRange(0, 15)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TemplateCopy)->DenseRange(0, 15)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
