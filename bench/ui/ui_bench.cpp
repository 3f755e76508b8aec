// A menu screen's UI per frame: layout and the canvas list of about 300 controls (a scroll list
// of 60 rows, each a label, two buttons and a slider), once with nothing changed (cached drawing)
// and once with every control asked to draw anew.
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/gui.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/h_slider.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/v_box_container.h"

#include <benchmark/benchmark.h>

namespace {

struct Menu {
    SceneTree tree;
    std::vector<Control*> all;
    Menu() {
        auto* scroll = tree.get_root()->create_child<ScrollContainer>();
        scroll->set_anchors_preset(Control::PRESET_FULL_RECT);
        auto* list = scroll->create_child<VBoxContainer>();
        list->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        for (int i = 0; i < 60; ++i) {
            auto* row = list->create_child<HBoxContainer>();
            all.push_back(row->create_child<Label>("Name", "Strecke Nummer " + std::to_string(i)));
            all.push_back(row->create_child<Button>("A", "Fahren"));
            all.push_back(row->create_child<Button>("B", "Bestzeiten"));
            auto* s = row->create_child<HSlider>();
            s->set_h_size_flags(Control::SIZE_EXPAND_FILL);
            all.push_back(s);
        }
    }
};

void BM_MenuFrameCached(benchmark::State& state) {
    Menu m;
    CanvasList list;
    Gui& gui = Gui::of(m.tree);
    gui.build(list);
    for (auto _ : state) {
        gui.build(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["vertices"] = double(list.vertices().size());
}
BENCHMARK(BM_MenuFrameCached)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameRedrawAll(benchmark::State& state) {
    Menu m;
    CanvasList list;
    Gui& gui = Gui::of(m.tree);
    gui.build(list);
    for (auto _ : state) {
        for (Control* c : m.all) c->queue_redraw();
        gui.build(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
}
BENCHMARK(BM_MenuFrameRedrawAll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
