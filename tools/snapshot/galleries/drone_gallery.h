#pragma once
// A picture of the rescue drone for the snapshot tool, scene "demo/drone": the tow drone holding a
// car-sized block on its rope, a second one reeling in, the bare airframe in the drone item's
// colours and a drift's skid marks on the ground, with a 1.8 m figure for scale.
#include <memory>

class Node;

class DroneGallery {
public:
    static constexpr const char* SCENE = "demo/drone";
    static void register_scene();
    static std::unique_ptr<Node> build();
};
