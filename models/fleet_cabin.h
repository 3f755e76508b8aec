#pragma once
// The greenhouse of a procedural vehicle: a roof skin lofted along a side profile of the roof line
// (rear to front, pairs of z, y) with sides that lean inwards as they rise, then on request flush
// side windows, curved windscreens and rear windows that follow the roof, and wipers. One cabin per
// vehicle; every part goes straight into the root, so the builder's merge folds them in.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <vector>

// The small offsets of the windows and the foot; a builder with a cabin of its own (the police
// car) brings its own.
struct CabinMeasures {
    double foot = -1.0;          // height of the roof skin's foot (below 0: the base)
    double window_out = 0.005;   // a side window's seal off the cabin side
    double pane_out = 0.009;     // its pane off the cabin side
    double pane_pull = 0.05;     // share of the way the pane's outline is pulled to its middle
    double screen_rise = 0.012;  // the windscreen pane's inset at top and bottom
    double screen_corner = 0.025;  // the windscreen's corner rounding
    double screen_out = 0.012;     // the windscreen frame off the roof line
    double screen_out_pane = 0.003;  // the pane further out than the frame
};

class FleetCabin {
public:
    using Measures = CabinMeasures;

    FleetCabin(Node3D* parent, std::vector<Vec2> roof, double base_y, double half_width, double side_slope,
               std::shared_ptr<Material> material, std::shared_ptr<Material> trim, bool round_crown = false,
               const Measures& measures = Measures());

    // Half width of the cabin at height y.
    double x(double y) const { return width - (y - base) * slope; }
    void side_window(double side, const std::vector<Vec2>& outline);
    void windscreen(bool front, double low, double high, double wide_low, double wide_high);
    void wipers(double low, double high, double wide_low, double wide_high);
    void rear_wiper(double low, double high, double wide_low, double wide_high);

    Node3D* root;
    std::vector<Vec2> profile;
    double base;
    double width;
    double slope;
    std::shared_ptr<Material> paint;
    std::shared_ptr<Material> seal;
    // Shared by every window of the cabin: parameters set on it later hold for all of them.
    std::shared_ptr<ShaderMaterial> glass;
    bool rounded_roof;
    Measures measures;

    // A point of the windscreen surface (u across -1..1, v up 0..1; layer 0 frame, 1 pane).
    Vec3 _point(double u, double v, bool front, int layer, double low, double high, double wide_low,
                double wide_high) const;
    // The roof line's z at height y on the front or the rear slope.
    double _roof_z(double y, bool front) const;
};
