#pragma once
// Trees grown in code: broadleaf, autumn, pine, jungle and palm, four variants per kind. A variant
// is built once from a fixed seed and kept as a template; every tree is a copy sharing its mesh,
// scaled to the height asked for. The light autumn grove mesh is for multi-instance forests.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/render/mesh.h"
#include "engine/scene/node_3d.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ForestTrees {
public:
    static const std::vector<std::string>& KINDS();
    static const std::map<std::string, double>& HEIGHTS();
    static constexpr int VARIANTS = 4;
    static const std::vector<std::string>& AUTUMN_COLORS();

    static bool supports(const std::string& kind);
    // One integer draw of `rng` picks the variant; the tree is HEIGHTS[kind] x size / 8 high and
    // stands on its origin.
    static std::unique_ptr<Node3D> create(const std::string& kind, double size, Rng& rng);
    // A new mesh on every call, about 1.03 high, foot at the origin, unscaled.
    static std::shared_ptr<Mesh> autumn_grove_mesh(int variant);

    // The foliage colour (sRGB) of a kind's variant.
    static Color foliage_color(const std::string& kind, int variant);
    // Number of cached templates (tests watch the cache).
    static size_t cache_size() { return _models().size(); }
    // Forgets the templates; trees already planted keep their meshes.
    static void clear_cache() { _models().clear(); }
    // The template of a variant (built on first use).
    static const Node3D* _template(const std::string& kind, int variant);

private:
    static std::map<std::string, std::unique_ptr<Node3D>>& _models();
    static std::unique_ptr<Node3D> _build(const std::string& kind, int variant);
};
