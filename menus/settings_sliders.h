#pragma once
// The rows of settings sliders (three volumes, vibration strength, and touch steering where a
// touch screen exists) in a grid, for the main menu and the pause overlay. A value is in force as
// soon as the slider moves; settings.cfg is written once at the end of a drag, and for changes made
// with the keys when the grid is hidden or leaves the tree (`flush`).
#include "engine/scene/node.h"
#include "engine/ui/grid_container.h"

#include <functional>
#include <string>
#include <vector>

class HSlider;

class SettingsSliders : public Node {
public:
    // Fills `grid` (2 columns): a label and a slider per setting. Building saves nothing.
    static void build(GridContainer* grid);
    // Writes every setting of the grid's sliders changed since the last write.
    static void flush(GridContainer* grid);

    struct Row {
        HSlider* slider = nullptr;
        std::function<void(double value, bool save)> apply;
        bool dirty = false;
    };
    SettingsSliders() : Node("SettingsSliders") {}
    void save_changed();
    const std::vector<Row>& rows() const { return _rows; }

protected:
    void _exit_tree() override { save_changed(); }

private:
    std::vector<Row> _rows;
};
