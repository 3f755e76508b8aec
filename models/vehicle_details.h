#pragma once
// The model swap: replaces a holder's imported kit model by the vehicle's procedural model,
// fitted to the imported model's length, and answers the car's questions about it.
//
// Until the procedural fleet exists every catalogue id gets a simple stand-in body (a bevelled
// hull, a cabin and wheels named like the kit's), fitted to the catalogue length, so the car has
// the nodes and metas it reads.
#include "engine/scene/node_3d.h"

#include <string>

class VehicleDetails {
public:
    static constexpr double LAMP_POWER = 1.8;
    static constexpr double DEFAULT_HEADLIGHT_HEIGHT = 1.2;

    // True when the id has a procedural model; marks the holder with "custom_vehicle_id" (and
    // "custom_police" for "police"). A holder already marked with the same id stays as it is.
    // Unknown ids answer false and leave the holder unchanged.
    static bool apply(Node3D* holder, const std::string& vehicle_id);
    // "lamp_power" on every mesh marked "vehicle_lamp" or "police_lamp"; whether there was one.
    static bool enable_lights(Node3D* holder);
    // The model root's "headlight_height" times the holder's vertical scale; 1.2 when unknown.
    static double headlight_height(Node3D* holder);

private:
    static Node3D* _build_stand_in(Node3D* holder, const std::string& vehicle_id);
};
