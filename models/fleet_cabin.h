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

class FleetCabin {
public:
    FleetCabin(Node3D* parent, std::vector<Vec2> roof, double base_y, double half_width, double side_slope,
               std::shared_ptr<Material> material, std::shared_ptr<Material> trim, bool round_crown = false);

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

    // A point of the windscreen surface (u across -1..1, v up 0..1; layer 0 frame, 1 pane).
    Vec3 _point(double u, double v, bool front, int layer, double low, double high, double wide_low,
                double wide_high) const;
    // The roof line's z at height y on the front or the rear slope.
    double _roof_z(double y, bool front) const;
};
