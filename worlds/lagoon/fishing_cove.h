#pragma once
// A small stilt village in the water beside the lagoon's first bridge: a boardwalk with a jetty and
// steps, two fishermen's huts with thatched roofs, two nets hung up to dry and a moored outrigger
// canoe rocking on the water. It also tells the sea's shader where the cove lies, which way the
// surf runs and which bridge piers stand near it.
#include "engine/core/math.h"

#include <functional>
#include <memory>
#include <vector>

class Node3D;
class RaceTrack;
class ShaderMaterial;

class FishingCove {
public:
    static constexpr const char* NAME = "Pfahlbucht";
    static constexpr double DECK_HEIGHT = 2.16;
    static constexpr int PIER_LIMIT = 12;
    static constexpr double PIER_REACH = 39.0;
    static constexpr double ROCK_PERIOD = 7.9;

    using Seabed = std::function<double(double x, double z)>;

    // Nothing at all on a track without bridges.
    static void build(RaceTrack* track, Node3D* lagoon, std::shared_ptr<ShaderMaterial> sea,
                      const std::vector<Vec2>& piers, const Seabed& seabed);

    // The cove's distance after the finish line on the first bridge.
    static double _distance(const RaceTrack& track);
    // Writes the surf parameters to the sea: centre, flow and the nearest piers (padded to 12).
    static void _surf(const RaceTrack& track, ShaderMaterial& sea, const std::vector<Vec2>& piers);
    // The canoe and its mooring links at rocking phase `phi`.
    static void _rock(Node3D* cove, double phi);
};
