#pragma once
// The police estate car: a silver cabin over the body shell, a roof light bar, curved wordmarks on
// the doors and flat lamp lenses that glow at night. The first build keeps a template for the run;
// every later build is a copy sharing its meshes and materials.
// Model metres, front +Z, left side +X, ground y = 0; `side` is -1 or +1 (+1 = left).
#include "engine/scene/node_3d.h"
#include "models/fleet_cabin.h"

#include <memory>
#include <string>

class PoliceModel {
public:
    static constexpr double LENGTH = 4.5;
    static constexpr double HEADLIGHT_HEIGHT = 0.785;
    static constexpr const char* PICTURES = "assets/vehicles/police/%s.svg";
    static constexpr const char* WORDMARK = "assets/vehicles/police/wordmark.svg";

    // The id is not used: there is one police car.
    static std::unique_ptr<Node3D> build(const std::string& vehicle_id = "");

    // Half width of the cabin at height y.
    static double cabin_x(double y) { return 0.855 - (y - 0.975) * 0.28; }
    // The cabin's own offsets: its foot just under the shell's waist, flatter window seals.
    static FleetCabin::Measures cabin_measures();
    static void _build_model(Node3D* root);
};
