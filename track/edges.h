#pragma once
// The dressing of the road's two outer edges: rails, walls, posts, reflectors and lamps swept
// along the centre line in one of thirteen styles, and the railings of timber bridges. Visual
// only: the invisible side walls of the track stop the cars.
#include "engine/core/math.h"
#include "engine/render/material.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Node;
class Node3D;
class RaceTrack;

class Edges {
public:
    using Profile = std::vector<Vec2>;
    static const Profile STEEL_PROFILE, STONE_PROFILE, BLOCK_PROFILE, LOW_RAIL, WARNING_BAND, SNOW_RAIL, SNOW_CROWN;

    static constexpr double TIMBER_DECK_HALF_WIDTH = 10.68;
    static constexpr double TIMBER_POST_HALF_WIDTH = 0.2;
    static constexpr double TIMBER_POST_AXIS = 10.35;

    // Scene base name -> route style; names not in it get no route edges.
    static const std::map<std::string, std::string>& ROUTES();

    // Steel guard rail and stone wall of a mountain road ("MountainEdges").
    static void mountain(RaceTrack* track);
    // The route-styled edges of every other track ("RouteEdges").
    static void for_route(RaceTrack* track);
    // City or industry walls into the city builder's holder.
    static void city_wall(RaceTrack* track, Node* holder);
    // Railings, fascia and posts of one bridge span (metres past the finish line).
    static void timber_bridge(RaceTrack* track, Node* holder, const Vec2& span, std::shared_ptr<Material> wood);

    // Whether a curve offset lies more than 2 m inside one of the track's tunnels.
    static bool _within_tunnel(const RaceTrack* track, double offset);
    static bool _in_span(const std::vector<Vec2>& spans, double distance, double margin);
    static void _route_edges(RaceTrack* track, Node* holder, const std::string& style, bool has_wall);
};
