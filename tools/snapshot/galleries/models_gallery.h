#pragma once
// Pictures of the vehicle models for the snapshot tool: every vehicle with a finished recipe in
// each of its paint jobs (one row per paint job), by day ("demo/vehicles") and at night with the
// lamps on ("demo/vehicles_night"); a kit model in its painted livery ("demo/livery").
#include "engine/scene/node.h"

#include <memory>
#include <string>
#include <vector>

class ModelsGallery {
public:
    // The vehicles shown, in column order.
    static const std::vector<std::string>& vehicles();
    static void register_scenes();
    static std::unique_ptr<Node> build(bool night);
    // The kit model that has the test livery sheet, plain and painted ("demo/livery").
    static constexpr const char* LIVERY_MODEL = "assets/car-kit/models/sedan.glb";
    static constexpr const char* LIVERY_ID = "sedan";
    static std::unique_ptr<Node> build_livery();
};
