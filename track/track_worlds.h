#pragma once
// The worlds' part in building a track. The world layer registers, once at start-up, its builders
// at their places in the track's build order, the models the scatterer places by name and the
// hooks the track's furniture asks; the track never names a world. With nothing registered a
// track builds its own road furniture only.
#include "engine/core/math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Curve3D;
class Node;
class Node3D;
class RaceTrack;
class Rng;

// What the furniture asks of the world that dresses one track; set on the track by that world's
// prepare step, empty where the world has nothing to say.
struct TrackWorldHooks {
    // A drivable lane off the road (a new curve on each call); edge posts and grass tufts keep
    // off it ...
    std::function<std::shared_ptr<Curve3D>(const RaceTrack&)> side_lane;
    // ... as far as this test says a point lies on it.
    std::function<bool(const Curve3D& lane, const Vec3& point)> on_side_lane;
    // The gap (centre-line offsets from, to) left in the mountain rail for a driveway: `from` in
    // the lap, `to` past the lap's length where the gap reaches over the seam; (0, 0) for none.
    std::function<Vec2(const RaceTrack&)> rail_opening;
    // Builds the room under the roof opening of a long temple tunnel spanning [from, to]
    // (absolute centre-line offsets) into `holder`.
    std::function<Node*(RaceTrack&, Node* holder, double from, double to)> tunnel_chamber;
};

class TrackWorlds {
public:
    // Places in the build order.
    enum class Step {
        PREPARE,  // first of all: a world sets its hooks on the track
        GROUND,   // after the horizon, before the hazards
        WATER,    // after the edges
        GROUNDS,  // the builders whose ground the scatterer keeps clear
        BASE,     // after those, before the scenery
    };
    // A builder checks itself whether the track is one it dresses, and answers the points the
    // scatterer keeps clear.
    using Builder = std::function<std::vector<Vec3>(RaceTrack&)>;
    using Landmark = std::function<std::unique_ptr<Node3D>(double size)>;
    using Scenery = std::function<std::unique_ptr<Node3D>(double size, Rng& rng)>;
    using StandDresser = std::function<void(Node3D* stand)>;

    // Adds a builder at `step` after those already there; one of the same name is replaced where
    // it stands, so registering twice changes nothing.
    static void add(Step step, const std::string& name, Builder builder);
    // Runs the builders of a step in their order, appending their points to `blocked`.
    static void run(Step step, RaceTrack& track, std::vector<Vec3>& blocked);

    // A landmark model by its scene name ("@werkkran"), a scenery kind ("factory"), and what a
    // covered stand gets in a weather ("snow"); registering a name again replaces it.
    static void add_landmark(const std::string& name, Landmark make);
    static void add_scenery(const std::string& kind, Scenery make);
    static void add_stand_dresser(const std::string& weather, StandDresser dress);
    // The registered entry, or null.
    static const Landmark* landmark(const std::string& name);
    static const Scenery* scenery(const std::string& kind);
    static const StandDresser* stand_dresser(const std::string& weather);
};
