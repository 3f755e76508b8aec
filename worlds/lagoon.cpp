/*
 * Rebuilds the lagoon scenery from scratch: the old holder goes, the land heights are worked out
 * once, and ground, water, plants, camp, sandbar and life are all laid out from them. Plants, camp
 * and life draw from one generator in turn, so reordering these steps moves their objects.
 */
#include "worlds/lagoon.h"

#include "engine/physics/static_body_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"
#include "track/race_track.h"
#include "worlds/lagoon_life.h"
#include "worlds/sandbar.h"

namespace {

// Every placing draw of a build comes from this one seed, in the order of the steps.
constexpr uint64_t SEED = 2031;

}  // namespace

// Beach life draws before the flowers, so a change there also moves the flowers.
void Lagoon::_build_life(const RaceTrack& track, Node3D* holder, const Land& land, Rng& rng) {
    holder->create_child<LagoonLife>(LagoonLife::NAME);
    _build_beach_life(track, holder, land, rng);
    _build_flowers(track, holder, land, rng);
}

void Lagoon::build(RaceTrack* track) {
    if (!track) return;
    track->_remove(HOLDER);
    auto* holder = track->create_child<Node3D>(HOLDER);
    const Land land = _heights(*track);
    _build_ground(holder, land);
    _build_water(holder, land);
    Rng rng(SEED);
    StaticBody3D* solid = _solid_body(holder);
    _build_markers(*track, holder);
    _build_plants(*track, holder, solid, land, rng);
    _build_camp(*track, holder, land, rng);
    const Seabed seabed = _seabed(land);
    Sandbar::build(track, holder, seabed);
    _build_life(*track, holder, land, rng);
}
