/*
 * Adjusts a model in place according to its vehicle id: the fork branch only sets a flag on a
 * node, while the kart branch swaps the character's mesh for a copy with some vertices moved onto
 * a plane. The source mesh is left unchanged. Copies are kept in a per-thread map keyed by mesh
 * address, so a copy made on one thread is not found on another.
 */
#include "models/model_fixes.h"

#include "engine/render/mesh_instance_3d.h"

#include <map>

namespace {

using FlatCache = std::map<const Mesh*, std::pair<std::weak_ptr<Mesh>, std::shared_ptr<Mesh>>>;

FlatCache& flat_cache() {
    thread_local FlatCache cache;
    return cache;
}

// One flattened copy per source mesh, so all karts share it.
std::shared_ptr<Mesh> flattened(const std::shared_ptr<Mesh>& source) {
    FlatCache& cache = flat_cache();
    auto it = cache.find(source.get());
    // A freed mesh's address can be reused by a new one, so a hit counts only while the weak
    // pointer is alive; otherwise the copy is rebuilt and the entry overwritten.
    if (it != cache.end() && !it->second.first.expired()) return it->second.second;
    auto out = Mesh::create();
    for (int s = 0; s < source->get_surface_count(); ++s) {
        SurfaceArrays a = source->surface_get_arrays(s);
        for (size_t i = 0; i < a.positions.size(); ++i) {
            glm::vec3& p = a.positions[i];
            const double dx = p.x - ModelFixes::KNOB_CENTER.x, dy = p.y - ModelFixes::KNOB_CENTER.y;
            // Squared lengths avoid a root: (0.05, 0.60, 0.35) gives 0.0061 against 0.0121 and
            // lies beyond 0.302, so its z becomes 0.302.
            if (dx * dx + dy * dy >= ModelFixes::KNOB_RADIUS * ModelFixes::KNOB_RADIUS || p.z <= ModelFixes::FACE_Z)
                continue;
            p.z = float(ModelFixes::FACE_Z);
            if (i < a.normals.size()) a.normals[i] = glm::vec3(0, 0, 1);
        }
        out->add_surface(std::move(a), source->surface_get_material(s), source->surface_get_primitive(s));
    }
    cache[source.get()] = {source, out};
    return out;
}

}  // namespace

void ModelFixes::clear_cache() { flat_cache().clear(); }

void ModelFixes::apply(Node3D* model, const std::string& vehicle_id) {
    if (!model) return;
    if (vehicle_id == "motorrad") {
        if (Node* fork = model->find_child("fork")) fork->set_meta("vehicle_steer_fender", true);
    } else if (vehicle_id == "kart") {
        auto* character = dynamic_cast<MeshInstance3D*>(model->find_child("character"));
        if (character && character->get_mesh()) character->set_mesh(flattened(character->get_mesh()));
    }
}
