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
    static std::unique_ptr<Node3D> build(const std::string& key, const std::function<void(Node3D*)>& recipe);
    static bool has(const std::string& key);
};
