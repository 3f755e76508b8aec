#pragma once
// Places ready-made models of the asset kits (packed glTF): each model is wrapped in a holder node
// named after the file, moved so that it stands centred on the holder's origin, and scaled
// uniformly (by a factor, to a length or to a height). `_bounds` measures procedural models too;
// a node with the meta "exclude_vehicle_bounds" stays out of every measure with its subtree.
#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class Kit {
public:
    // The racing kit, filled with a model name.
    static constexpr const char* RACING_KIT = "assets/racing-kit/models/%s.glb";

    // Holders are returned outside any tree; the caller adds and places them. The model is the
    // holder's child 0. A file that cannot be read gives one warning line naming it (once per file)
    // and a holder with an empty model node, so callers that reach for child 0 still find it.
    static std::unique_ptr<Node3D> spawn(const std::string& model, double size = 1.0);
    static std::unique_ptr<Node3D> spawn_file(const std::string& path, double size = 1.0);
    // Scaled so that the longer horizontal side (x or z) is `length`.
    static std::unique_ptr<Node3D> spawn_fitted(const std::string& path, double length);
    // Scaled so that the model's height is `height`.
    static std::unique_ptr<Node3D> spawn_height(const std::string& path, double height);
    // The model's height times the holder's vertical scale.
    static double height_of(const Node3D* holder);
    // Tints the subtree through the shared restyling.
    static void tint(Node* node, const Color& color, double strength);
    // The box of every mesh below `node` in the frame `xform` maps the node's frame into (the
    // node's own transform is not applied); the empty box when there is none.
    static Aabb _bounds(const Node* node, const Transform3D& xform);

    // The file's base name: no folder, no extension ("grandStand").
    static std::string base_name(const std::string& path);
};
