#pragma once
// Pictures of the thrown and fired items for the snapshot tool, each played from its launch:
// "demo/items/rocket" (a rocket in flight towards a car), "demo/items/bomb" (a bomb thrown at a
// car, its blast after the fuse) and "demo/items/drone" (the drone diving onto its target and
// striking). The frame count chooses the moment.
#include <memory>

class Node;

class ProjectileGallery {
public:
    static constexpr const char* ROCKET_SCENE = "demo/items/rocket";
    static constexpr const char* BOMB_SCENE = "demo/items/bomb";
    static constexpr const char* DRONE_SCENE = "demo/items/drone";
    static void register_scenes();
    static std::unique_ptr<Node> build(int kind);
};
