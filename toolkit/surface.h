#pragma once
// Restyles kit models in place onto the one shared surface program ("materials/surface"): tint,
// snow, moss, wetness, glow, lit windows at night and a detail texture chosen by material name.
// Only the mesh surfaces' own plain, opaque, non-glowing standard materials are replaced (by
// per-surface replacements); nodes with an override material keep it. Restyled materials are
// cached by source material and style for the whole run, so a scatter of scenery ends up on a
// few dozen materials.
#include "engine/core/math.h"
#include "engine/core/variant.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node.h"

#include <memory>
#include <string>
#include <vector>

class Surface {
public:
    static constexpr const char* SHADER = "materials/surface";

    struct Key {
        const char* key;
        Variant fallback;
        const char* parameter;
    };
    // The style keys that become shader parameters, in order.
    static const std::vector<Key>& KEYS();

    struct Detail {
        const char* texture;
        double detail_scale;
        double detail_strength;
        double normal_strength;
    };
    // Detail kind -> texture of the library and its settings.
    static const std::vector<std::pair<std::string, Detail>>& TEXTURES();

    // Restyles every mesh of the subtree, the node itself included. Style keys: see KEYS, plus
    // "textures" (> 0: choose a detail texture by material name). Successive calls add up.
    static void apply(Node* node, const Dictionary& style);

    // The style for one material after the name rules (exposed for tests).
    static Dictionary filter_style(const std::string& material_name, const Dictionary& style, bool textured,
                                   const std::string& node_name);
    // The cached restyled material for a source material and a filtered style.
    static std::shared_ptr<ShaderMaterial> restyled(const std::shared_ptr<StandardMaterial>& source,
                                                    const Dictionary& style);
    // Number of restyled materials made so far (tests watch the cache with it).
    static size_t cache_size();
    // Forgets the restyled materials; meshes already restyled keep theirs.
    static void clear_cache();

private:
    static std::string _key(const StandardMaterial& source, const Dictionary& style);
};
