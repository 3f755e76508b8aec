#pragma once
// The model swap: replaces a holder's kit model by the vehicle's procedural model, scaled to the
// kit model's fitted length, and answers the car's questions about it (lamps, headlight height).
#include "engine/scene/node_3d.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class VehicleDetails {
public:
    static constexpr double LAMP_POWER = 1.8;
    static constexpr double DEFAULT_HEADLIGHT_HEIGHT = 1.2;
    // A builder's own model length, for a root without "model_length".
    static constexpr double BUILDER_LENGTH = 4.5;

    using Builder = std::function<std::unique_ptr<Node3D>(const std::string&)>;
    // Vehicle id -> model builder; every catalogue id has a row.
    static const std::map<std::string, Builder>& MODELS();

    // True when the id has a procedural model; marks the holder with "custom_vehicle_id" (and
    // "custom_police" for "police"). A holder already marked with the same id stays as it is.
    // Unknown ids answer false and leave the holder unchanged. A holder without a measurable kit
    // model takes the catalogue length.
    static bool apply(Node3D* holder, const std::string& vehicle_id);
    // "lamp_power" on every mesh marked "vehicle_lamp" or "police_lamp"; whether there was one.
    static bool enable_lights(Node3D* holder);
    // The model root's "headlight_height" times the holder's vertical scale; 1.2 when unknown.
    static double headlight_height(Node3D* holder);
};
