#pragma once
// Pictures of the scenery library for the snapshot tool: "demo/props" shows every scenery word,
// containers, bales, tree variants, a wheat field, grazing herds and a small crowd on a stand;
// "demo/props_landmarks" lines up all landmarks.
#include "engine/scene/node.h"

#include <memory>

class PropsGallery {
public:
    static void register_scenes();
    static std::unique_ptr<Node> build_props();
    static std::unique_ptr<Node> build_landmarks();
};
