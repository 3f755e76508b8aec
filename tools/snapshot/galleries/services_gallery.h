#pragma once
// A picture of the industrial models and the snow stand lamps for the snapshot tool:
// "demo/world_services" shows the works crane, the two factory halls, the storage tank and a
// covered stand lit by its roof lamps at dusk.
#include "engine/scene/node.h"

#include <memory>

class ServicesGallery {
public:
    static void register_scene();
    static std::unique_ptr<Node> build();
};
