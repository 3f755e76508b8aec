#pragma once
// Pictures of every vehicle special in use for the snapshot tool: "demo/specials/<key>" (for
// example "demo/specials/wasserwerfer") shows a car using that special on an opponent standing
// where it reaches. The frame count chooses the moment.
#include <memory>
#include <string>

class Node;

class SpecialGallery {
public:
    static constexpr const char* PREFIX = "demo/specials/";
    static void register_scenes();
    static std::unique_ptr<Node> build(const std::string& kind);
};
