#pragma once
// The run-long template store of the model builders: the first build of a key runs the recipe on
// a fresh root "Vehicle_<key>", measures "model_length", packs a copy and returns the built root;
// every later build returns a copy of the template, sharing its meshes and materials.
#include "engine/scene/node_3d.h"

#include <functional>
#include <memory>
#include <string>

class ModelTemplates {
public:
    using RootMaker = std::function<std::unique_ptr<Node3D>(const std::string& name)>;
    // `make_root` gives the root its class (a model that animates itself); a plain Node3D without.
    static std::unique_ptr<Node3D> build(const std::string& key, const std::function<void(Node3D*)>& recipe,
                                         const RootMaker& make_root = nullptr);
    static bool has(const std::string& key);
    // Forgets every template; models already built keep their meshes.
    static void clear();
    // A builder's own packed copy ("packed/<name>"), kept in the store so `clear` forgets it too.
    static std::unique_ptr<Node>& packed(const std::string& name);
    // Packs a finished model for drawing without changing its look: lamp shells and the fixed
    // groups "Fenders" and "InnerArch_<n>" join the root's "BodyAndDetails", hair and helmet join
    // their head (QuimoModel::join_head), seated figures draw one program per mesh
    // (QuimoModel::fold), every mesh's plain colours and alike materials fold
    // (VehicleGeometry::fold_flat_colours) and decals of one look join (VehicleGeometry::join_decals).
    static void compact(Node3D* root);
};
