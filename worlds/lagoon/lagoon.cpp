/*
 * Rebuilds the whole lagoon under one fresh holder node; the old holder goes first, so a second
 * build does not double the scenery. The height field comes before the steps that seat things on
 * it. One random stream passes through plants, camp, shore life and caves in turn, so reordering
 * these steps, or adding a draw to one, moves what is placed later.
 */
#include "worlds/lagoon/lagoon.h"

#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node_3d.h"
#include "track/race_track.h"
#include "worlds/lagoon/fishing_cove.h"
#include "worlds/lagoon/mangroves.h"
#include "worlds/lagoon/sandbar.h"

namespace {

// Every placing draw of a build comes from this one seed, in the order of the steps.
constexpr uint64_t SEED = 2031;

}  // namespace

void Lagoon::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    const Land land = _heights(*track);
    _build_ground(holder, land);
    MeshInstance3D* sea = _build_water(holder, land);
    Rng rng(SEED);
    StaticBody3D* solid = _solid_body(holder);
    _build_markers(*track, holder);
    _build_plants(*track, holder, solid, land, rng);
    _build_camp(*track, holder, land, rng);
    const std::vector<Vec2> piers = _build_piers(*track, holder);
    const Seabed seabed = _seabed(land);
    FishingCove::build(track, holder, sea ? std::dynamic_pointer_cast<ShaderMaterial>(sea->get_material_override()) : nullptr,
                       piers, seabed);
    Sandbar::build(track, holder, seabed);
    _build_life(*track, holder, land, rng);
    // The mangroves take only the cave's second distance, `span.y`.
    for (const Vec2& span : track->caves) {
        _build_cave(*track, holder, span, rng);
        Mangroves::build(track, holder, span.y, seabed);
    }
}
