// Multi-instance scatters of one model at many poses, and the small helpers the lagoon's scenery
// steps share (kit props, grouped meshes, plain looks and boxes).
#include "engine/render/box_mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "toolkit/kit.h"
#include "worlds/lagoon/lagoon.h"

#include <utility>

// Makes one multi-mesh node per mesh in the model, whatever the number of plants: a model of two
// meshes set at 200 places adds two nodes, not 400. The model serves as a template and is
// destroyed on return, while its shared meshes and materials live on. A null model, as a failed
// spawn may give, scatters nothing.
void Lagoon::_scatter_model(Node* holder, std::unique_ptr<Node3D> model, const std::vector<Transform3D>& plants) {
    if (!holder || !model) return;
    // Depth first, carrying each piece's pose relative to the holder (the model's own included).
    std::vector<std::pair<const Node*, Transform3D>> todo{{model.get(), model->get_transform()}};
    while (!todo.empty()) {
        auto [node, pose] = todo.back();
        todo.pop_back();
        if (auto* piece = dynamic_cast<const MeshInstance3D*>(node); piece && piece->get_mesh()) {
            auto mm = MultiMesh::create();
            mm->set_mesh(piece->get_mesh());
            mm->set_instance_count(int(plants.size()));
            // Read from right to left: the piece takes its place within the model first, then the
            // whole model goes to the plant's place.
            for (size_t i = 0; i < plants.size(); ++i) mm->set_instance_transform(int(i), plants[i] * pose);
            auto* copies = holder->create_child<MultiMeshInstance3D>(piece->get_name());
            copies->set_multimesh(mm);
            copies->set_material_override(piece->get_material_override());
            copies->set_cast_shadows_setting(piece->get_cast_shadows_setting());
        }
        const auto& children = node->get_children();
        // Pushed in reverse because the stack hands back the last one first; the copies thus
        // appear under the holder in the model's own order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // A child without a transform passes its parent's pose on, so meshes below it still
            // land in the right place.
            const auto* child = dynamic_cast<const Node3D*>(*it);
            todo.push_back({*it, child ? pose * child->get_transform() : pose});
        }
    }
}

void Lagoon::_scatter(Node* holder, const std::string& path, double height, const std::vector<Transform3D>& plants) {
    _scatter_model(holder, Kit::spawn_height(path, height), plants);
}

void Lagoon::_scatter_fitted(Node* holder, const std::string& path, double length,
                             const std::vector<Transform3D>& plants) {
    _scatter_model(holder, Kit::spawn_fitted(path, length), plants);
}

namespace {

Node3D* place(Node* holder, std::unique_ptr<Node3D> model, const Vec3& where, double turn) {
    if (!holder) return nullptr;
    // set_transform replaces the whole pose, so the root's scale is read first and built in again.
    // Any turn or offset the root had is dropped. `turn` is in degrees, unlike the radians in the
    // plant transforms.
    const Vec3 scale = model->get_scale();
    model->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 1, 0), deg_to_rad(turn)) * basis_from_scale(scale), where));
    return holder->add_child(std::move(model));
}

}  // namespace

Node3D* Lagoon::_prop(Node* holder, const std::string& path, double length, const Vec3& where, double turn) {
    return place(holder, Kit::spawn_fitted(path, length), where, turn);
}

Node3D* Lagoon::_prop_tall(Node* holder, const std::string& path, double height, const Vec3& where, double turn) {
    return place(holder, Kit::spawn_height(path, height), where, turn);
}

void Lagoon::_group(Node* holder, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> look,
                    const std::vector<Transform3D>& spots) {
    // Without spots no node is made, so callers may pass a list that stayed empty.
    if (!holder || spots.empty()) return;
    auto mm = MultiMesh::create();
    mm->set_mesh(std::move(mesh));
    mm->set_instance_count(int(spots.size()));
    for (size_t i = 0; i < spots.size(); ++i) mm->set_instance_transform(int(i), spots[i]);
    auto* node = holder->create_child<MultiMeshInstance3D>();
    node->set_multimesh(mm);
    node->set_material_override(std::move(look));
}

// Culling is off, so faces show from behind too. Each call makes a new material; callers that want
// to share one keep the pointer, as _build_camp does for its huts.
std::shared_ptr<StandardMaterial> Lagoon::_look(const Color& color) {
    auto m = StandardMaterial::create(color, 0.85);
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

MeshInstance3D* Lagoon::_box(Node* parent, const Vec3& size, const Vec3& where, std::shared_ptr<Material> look) {
    if (!parent) return nullptr;
    auto* node = parent->create_child<MeshInstance3D>();
    node->set_mesh(BoxMesh::create(size));
    node->set_material_override(std::move(look));
    // `where` is the box's centre: a post 3.4 high that stands on the ground needs y = 1.7.
    node->set_position(where);
    return node;
}
