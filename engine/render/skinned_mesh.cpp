/*
 * Keeps joints and weights beside a mesh's surfaces, and builds copies of such meshes in which
 * plain parts share one material. in_one_material walks the source's surfaces, moves the colour of
 * its plain parts into their vertex colours and hands the arrays on with their weights to
 * add_skinned_surface, so the copy follows the same bones as the source. Finished copies and
 * shared materials are found again through per-thread lists of weak pointers, which by themselves
 * keep nothing alive.
 */
#include "engine/render/skinned_mesh.h"

#include "engine/render/standard_material.h"

int SkinnedMesh::add_skinned_surface(SurfaceArrays arrays, Weights weights, std::shared_ptr<Material> material,
                                     PrimitiveType primitive) {
    // Counted before the arrays are moved away, since the weights are checked against it
    // afterwards.
    size_t n = arrays.positions.size();
    int s = add_surface(std::move(arrays), std::move(material), primitive);
    if (s < 0) return s;
    if (weights.joints.size() != n || weights.weights.size() != n) weights = Weights();
    // Grows to the mesh's full surface count, so surfaces added earlier without weights get an
    // empty entry and the indices stay aligned.
    _weights.resize(size_t(get_surface_count()));
    _weights[size_t(s)] = std::move(weights);
    return s;
}

const SkinnedMesh::Weights& SkinnedMesh::surface_get_weights(int surface) const {
    static const Weights none;
    // The list can be shorter than the surface count when the last surfaces came without weights;
    // those read as empty too.
    if (surface < 0 || surface >= int(_weights.size())) return none;
    return _weights[size_t(surface)];
}

namespace {
bool plain(const std::shared_ptr<Material>& m) {
    if (!m || m->kind() != Material::Kind::STANDARD) return false;
    const auto& s = static_cast<const StandardMaterial&>(*m);
    return !s.albedo_texture && !s.emission_enabled && !s.clearcoat_enabled && !s.rim_enabled && !s.normal_enabled &&
           s.shading_mode == StandardMaterial::ShadingMode::PER_PIXEL && !s.is_transparent() &&
           s.transparency == StandardMaterial::Transparency::DISABLED &&
           s.billboard_mode == StandardMaterial::BillboardMode::DISABLED && !s.no_depth_test && !s.fixed_size &&
           s.albedo_color.a >= 1.0f;
}

// Whatever besides colour and roughness the shared material must carry over from a part's.
bool same_finish(const StandardMaterial& a, const StandardMaterial& b) {
    return a.metallic == b.metallic && a.specular == b.specular && a.cull_mode == b.cull_mode &&
           a.receive_shadows == b.receive_shadows;
}

// Materials that differ only in their colour (and roughness) share one.
std::shared_ptr<StandardMaterial> shared_plain(const StandardMaterial& like, double roughness) {
    struct Kept {
        std::weak_ptr<StandardMaterial> material;
    };
    thread_local std::vector<Kept> kept;
    for (size_t i = 0; i < kept.size();) {
        // Dead entries are dropped during the search; i stays put after an erase because the next
        // entry has moved into its place.
        std::shared_ptr<StandardMaterial> m = kept[i].material.lock();
        if (!m) {
            kept.erase(kept.begin() + ptrdiff_t(i));
            continue;
        }
        if (m->roughness == roughness && same_finish(*m, like)) return m;
        ++i;
    }
    auto m = StandardMaterial::create(Color(1, 1, 1, 1), roughness);
    m->set_name("parts_in_vertex_colours");
    // The base colour is white, so the vertex colours come through unchanged.
    m->vertex_color_use_as_albedo = true;
    m->metallic = like.metallic;
    m->specular = like.specular;
    m->cull_mode = like.cull_mode;
    m->receive_shadows = like.receive_shadows;
    kept.push_back({m});
    return m;
}
}  // namespace

std::shared_ptr<SkinnedMesh> SkinnedMesh::in_one_material(const std::shared_ptr<SkinnedMesh>& source, double roughness,
                                                          double keep_below) {
    if (!source) return nullptr;
    struct Kept {
        std::weak_ptr<SkinnedMesh> source, copy;
        double roughness, keep_below;
    };
    thread_local std::vector<Kept> kept;
    for (size_t i = 0; i < kept.size();) {
        std::shared_ptr<SkinnedMesh> copy = kept[i].copy.lock();
        if (!copy || kept[i].source.expired()) {
            kept.erase(kept.begin() + ptrdiff_t(i));
            continue;
        }
        // Roughness values are compared exactly: 0.8 and 0.81 give two separate copies.
        if (kept[i].source.lock() == source && kept[i].roughness == roughness && kept[i].keep_below == keep_below)
            return copy;
        ++i;
    }
    auto copy = create();
    copy->set_name(source->get_name());
    std::shared_ptr<StandardMaterial> one;
    for (int s = 0; s < source->get_surface_count(); ++s) {
        const Surface* surf = source->get_surface(s);
        SurfaceArrays arrays = surf->arrays;
        std::shared_ptr<Material> material = surf->material;
        if (plain(material) && static_cast<const StandardMaterial&>(*material).roughness >= keep_below) {
            const auto& sm = static_cast<const StandardMaterial&>(*material);
            // The first plain part sets the finish for the whole copy. Later parts with, say,
            // another metallic value fail same_finish below and keep their own material.
            if (!one) one = shared_plain(sm, roughness);
            if (same_finish(*one, sm)) {
                const glm::vec4 albedo(sm.albedo_color.r, sm.albedo_color.g, sm.albedo_color.b, 1.0f);
                // Existing vertex colours count just where the old material used them; otherwise
                // they are replaced by white, so that unused colours do not suddenly show. An
                // albedo red of 0.5 over a vertex red of 0.5 becomes 0.25, over white 0.5.
                const bool own = sm.vertex_color_use_as_albedo && arrays.colors.size() == arrays.positions.size();
                if (!own) arrays.colors.assign(arrays.positions.size(), glm::vec4(1.0f));
                for (glm::vec4& c : arrays.colors) c = glm::vec4(glm::vec3(c) * glm::vec3(albedo), 1.0f);
                material = one;
            }
        }
        // The lods go to the index returned here, not to s, as the two differ once a surface has
        // been refused.
        const int added = copy->add_skinned_surface(std::move(arrays), source->surface_get_weights(s), material, surf->primitive);
        if (added >= 0 && !surf->lods.empty()) copy->surface_set_lods(added, surf->lods);
    }
    kept.push_back({source, copy, roughness, keep_below});
    return copy;
}
