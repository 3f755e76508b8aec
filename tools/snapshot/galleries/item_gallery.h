#pragma once
// Pictures of the items for the snapshot tool. "demo/items": the farm track with its rows of item
// boxes, seen from behind the first row. "demo/items/bar": a car's item bar mid-roll over a car on
// the ground, with every item icon at 48 px below it. "demo/items/icons": every icon large.
#include <memory>

class Node;

class ItemGallery {
public:
    static constexpr const char* SCENE = "demo/items";
    static constexpr const char* BAR_SCENE = "demo/items/bar";
    static constexpr const char* ICONS_SCENE = "demo/items/icons";
    static constexpr const char* TRACK = "scenes/tracks/bauernhof";
    static void register_scenes();
    static std::unique_ptr<Node> build_rows();
    static std::unique_ptr<Node> build_bar();
    static std::unique_ptr<Node> build_icons();
};
