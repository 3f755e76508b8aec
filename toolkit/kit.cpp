/*
 * Loads a model file, measures it with `_bounds`, shifts it until its box stands centred on the
 * holder's origin, and scales the holder. spawn_fitted and spawn_height go through spawn_file at
 * scale 1, then measure child 0 again and replace the holder's scale. The shift sits on the model
 * and the scale on the holder, so rescaling leaves the model standing on the origin.
 */
#include "toolkit/kit.h"

#include "engine/core/log.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh_instance_3d.h"
#include "toolkit/asset_images.h"
#include "toolkit/surface.h"

#include <cstdio>
#include <set>

namespace {

bool is_empty_box(const Aabb& b) { return b.size.x == 0.0 && b.size.y == 0.0 && b.size.z == 0.0; }

// The file the loader should read: a fixture folder of the tests first, then the usual lookup.
std::string model_file(const std::string& path) {
    std::string extra = AssetImages::resolve(path);
    if (!extra.empty()) return extra;
    return GltfSceneLoader::resolve_path(path);
}

}  // namespace

std::string Kit::base_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // A dot at index 0 starts the name instead of an extension: "a/tree.v2.glb" gives "tree.v2",
    // while ".glb" stays whole.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

Aabb Kit::_bounds(const Node* node, const Transform3D& xform) {
    if (!node || node->get_meta("exclude_vehicle_bounds", false).as_bool()) return Aabb();
    bool found = false;
    Aabb box;
    auto add = [&](const Aabb& b) {
        if (is_empty_box(b)) return;
        // The first real box replaces the default one instead of merging with it; otherwise the
        // zero box would stretch every result to include the frame's origin.
        box = found ? box.merge(b) : b;
        found = true;
    };
    if (auto* mi = dynamic_cast<const MeshInstance3D*>(node); mi && mi->get_mesh())
        add(mi->get_mesh()->get_aabb().transformed(xform));
    for (Node* child : node->get_children()) {
        const Node3D* c3 = dynamic_cast<const Node3D*>(child);
        // Transforms accumulate on the way down; a child that is no Node3D hands its parent's
        // frame on unchanged.
        add(_bounds(child, c3 ? xform * c3->get_transform() : xform));
    }
    return found ? box : Aabb();
}

std::unique_ptr<Node3D> Kit::spawn(const std::string& model, double size) {
    char buf[512];
    std::snprintf(buf, sizeof buf, RACING_KIT, model.c_str());
    return spawn_file(buf, size);
}

std::unique_ptr<Node3D> Kit::spawn_file(const std::string& path, double size) {
    std::string name = base_name(path);
    auto holder = std::make_unique<Node3D>(name);
    std::unique_ptr<Node3D> model;
    std::string file = model_file(path);
    if (!file.empty()) {
        model = GltfSceneLoader::instantiate(file);  // an unreadable file is reported by the loader
    } else {
        thread_local std::set<std::string> warned;
        if (warned.insert(path).second) log_warn("Kit: Modell '%s' fehlt", path.c_str());
    }
    if (!model) model = std::make_unique<Node3D>(name);
    Aabb box = _bounds(model.get(), Transform3D());
    if (!is_empty_box(box)) {
        Vec3 c = box.center();
        // x and z use the box's centre but y its lower edge: a box from y = -1 to y = 3 moves the
        // model up by 1.
        model->set_position(model->get_position() - Vec3(c.x, box.position.y, c.z));
    }
    holder->add_child(std::move(model));
    holder->set_scale(Vec3(size));
    return holder;
}

std::unique_ptr<Node3D> Kit::spawn_fitted(const std::string& path, double length) {
    auto holder = spawn_file(path, 1.0);
    Aabb box = _bounds(holder->get_child(0), Transform3D());
    // A model 2 wide and 5 deep fitted to 10 gets the scale 2. The floor of 0.001 keeps an empty
    // box from dividing by zero.
    holder->set_scale(Vec3(length / std::max({box.size.x, box.size.z, 0.001})));
    return holder;
}

std::unique_ptr<Node3D> Kit::spawn_height(const std::string& path, double height) {
    auto holder = spawn_file(path, 1.0);
    Aabb box = _bounds(holder->get_child(0), Transform3D());
    holder->set_scale(Vec3(height / std::max(box.size.y, 0.001)));
    return holder;
}

double Kit::height_of(const Node3D* holder) {
    if (!holder || holder->get_child_count() == 0) return 0.0;
    return _bounds(holder->get_child(0), Transform3D()).size.y * holder->get_scale().y;
}

void Kit::tint(Node* node, const Color& color, double strength) {
    Dictionary style;
    style.set("tint", color);
    style.set("tint_strength", strength);
    Surface::apply(node, style);
}
