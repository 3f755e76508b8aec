#pragma once
// Pictures of the vehicle select for the snapshot tool: "demo/car_select/<case>" on fresh progress
// (vehicles locked, no tuning, one paint job) and "demo/car_select_open/<case>" with every cup won.
// The cases: "one" (one keyboard player), "two" (keyboard and pad, the pad player ready),
// "locked" (one player browsing a locked vehicle), "touch" (a touch player with the ready button).
class CarSelectGallery {
public:
    static constexpr const char* PREFIX = "demo/car_select";
    static constexpr const char* OPEN_PREFIX = "demo/car_select_open";
    static void register_scenes();
};
