/*
 * Walks one lap in steps of 2.4, draws a spot, size and turn for a possible tuft on either side,
 * and collects the results in a list of large and a list of small plants. Props::scatter turns
 * each list into multi-instances under one holder, whose meshes and materials are then replaced by
 * two-sided ones. The generator starts from the same number on every build, so an unchanged track
 * gets the same grass again.
 */
#include "track/grass_tufts.h"

#include "engine/core/rng.h"
#include "engine/render/multi_mesh.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/curve_3d.h"
#include "track/props.h"
#include "track/race_track.h"

#include <algorithm>

namespace {

// The kit's blades are pairs of triangles back to back (each shows one side). A tuft keeps the
// first of each pair, drawn from both sides: the flipped normal of its back is its twin's, so it
// looks the same at half the triangles and corners.
std::shared_ptr<Mesh> one_sided_blades(const Mesh& kit) {
    auto out = Mesh::create();
    for (int s = 0; s < kit.get_surface_count(); ++s) {
        const SurfaceArrays& a = kit.surface_get_arrays(s);
        SurfaceArrays kept = a;
        if (kit.surface_get_primitive(s) == PrimitiveType::TRIANGLES && !a.indices.empty()) {
            kept.indices.clear();
            for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
                const uint32_t* t = &a.indices[i];
                // A twin has vertices of its own, so the test compares positions, not indices. It
                // looks only at the last kept triangle: with corners A B C followed by A C B the
                // second is dropped, while a pair split by another triangle stays whole.
                const bool twin = i >= 3 && kept.indices.size() >= 3 && [&] {
                    const uint32_t* k = &kept.indices[kept.indices.size() - 3];
                    for (int c = 0; c < 3; ++c)
                        if (std::none_of(k, k + 3, [&](uint32_t j) { return a.positions[j] == a.positions[t[c]]; }))
                            return false;
                    return true;
                }();
                if (!twin) kept.indices.insert(kept.indices.end(), t, t + 3);
            }
        }
        // Only the index list was shortened, so the remaining indices still fit the full vertex
        // arrays.
        out->add_surface(std::move(kept), kit.surface_get_material(s), kit.surface_get_primitive(s));
    }
    return out;
}

// Swaps the scattered copies' mesh for one_sided_blades' and their colour for the same one drawn
// from both sides.
void blades_both_sides(Node* holder) {
    for (auto* mmi : holder->get_children_as<MultiMeshInstance3D>()) {
        const std::shared_ptr<MultiMesh>& mm = mmi->get_multimesh();
        auto* tint = dynamic_cast<StandardMaterial*>(mmi->get_material_override().get());
        if (!mm || !mm->get_mesh() || !tint) continue;
        mm->set_mesh(one_sided_blades(*mm->get_mesh()));
        // The tint comes from the cache in Props and is shared by other props of that colour, so
        // culling is switched off on a new material instead.
        auto both = std::make_shared<StandardMaterial>();
        both->albedo_color = tint->albedo_color;
        both->roughness = tint->roughness;
        both->cull_mode = StandardMaterial::CullMode::DISABLED;
        mmi->set_material_override(std::move(both));
    }
}

}  // namespace

void GrassTufts::build(RaceTrack* track) {
    if (!track) return;
    // Removal comes before the switch is tested, so turning road_tufts off clears the grass
    // already planted.
    track->_remove(HOLDER);
    if (!track->road_tufts || !(track->length() > 0.0)) return;
    const double INNER = 4.8, OUTER = 7.4, CHANCE = 0.6;
    Rng rng(77);
    std::shared_ptr<Curve3D> lane;
    if (track->world.side_lane) lane = track->world.side_lane(*track);
    const double L = track->length(), F = track->finish_offset();
    std::vector<Transform3D> large, small;
    for (double d = 0.0; d < L; d += 2.4) {
        bool skip = false;
        // Spans are measured from the finish, like d: one from 40 to 60 bars the steps from 38.4
        // to 62.4.
        for (const auto* spans : {&track->bridges, &track->tunnels})
            for (const Vec2& s : *spans) skip = skip || (s.x - 3.0 <= d && d <= s.y + 3.0);
        if (skip) continue;
        Transform3D f = track->transform_at(F + d);
        for (double side : {-1.0, 1.0}) {
            if (rng.randf() >= CHANCE) continue;
            double lat = rng.randf_range(INNER, OUTER);
            double shift = rng.randf_range(-1.0, 1.0);
            double size = rng.randf_range(0.7, 1.35);
            double turn = rng.randf_range(0.0, TAU);
            bool big = rng.randf() < 0.65;
            Vec3 p = f.origin + f.basis[0] * (side * lat) + f.basis[2] * shift;
            // The lane test follows the draws, so a side lane removes tufts without shifting the
            // rest.
            if (lane && track->world.on_side_lane && track->world.on_side_lane(*lane, p)) continue;
            Basis b = basis_from_axis_angle(Vec3(0, 1, 0), turn) * basis_from_scale(Vec3(size));
            (big ? large : small).emplace_back(b, p);
        }
    }
    auto* holder = track->create_child<Node3D>(HOLDER);
    Props::scatter(holder, "grass_large", 0.85, large, RaceTrack::TUFT_COLOR);
    Props::scatter(holder, "grass", 0.6, small, RaceTrack::TUFT_COLOR.darkened(0.12));
    blades_both_sides(holder);
}
