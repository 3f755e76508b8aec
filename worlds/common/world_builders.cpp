/*
 * Registers the world builders with `TrackWorlds`. Nothing is built here: the entries are
 * callbacks that run later, when a track is handed to them. Most track entries test the scene name
 * or a field of the track and do nothing on a track that is not theirs. `install` adds the hooks
 * first, then the builders, then the models, and last the rainbow course as a scene type.
 */
#include "worlds/common/world_builders.h"

#include "engine/core/rng.h"
#include "engine/scene/curve_3d.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "track/track_worlds.h"
#include "worlds/countryside/alpine_course.h"
#include "worlds/countryside/autumn_course.h"
#include "worlds/castle/castle_grounds.h"
#include "worlds/city/city_streets.h"
#include "worlds/desert/desert_canyon.h"
#include "worlds/farm/farm_course.h"
#include "worlds/harbor/harbor_course.h"
#include "worlds/city/industrial_park.h"
#include "worlds/islands/jungle_course.h"
#include "worlds/lagoon/lagoon.h"
#include "worlds/moon/moonbase.h"
#include "worlds/farm/orchard_shortcut.h"
#include "worlds/islands/rain_chamber.h"
#include "worlds/islands/rain_cycle.h"
#include "worlds/rainbow/rainbow_course.h"
#include "worlds/islands/snow_course.h"
#include "worlds/islands/volcano_course.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Step = TrackWorlds::Step;
using Points = std::vector<Vec3>;

// A world's builder for the track of that scene name only.
TrackWorlds::Builder for_scene(const char* scene, Points (*build)(RaceTrack*)) {
    // The callback keeps the bare `scene` pointer, so pass a string literal or text that lives as
    // long as the registration.
    return [scene, build](RaceTrack& t) { return t.scene_name == scene ? build(&t) : Points{}; };
}

// These entries only place callbacks in `t.world` and return no points. The side lane and the rail
// opening are set for one scene each; the tunnel chamber is set on every track.
void hooks() {
    TrackWorlds::add(Step::PREPARE, "OrchardShortcut", [](RaceTrack& t) {
        if (t.scene_name == "bauernhof") {
            t.world.side_lane = [](const RaceTrack& track) { return OrchardShortcut::route_for(&track); };
            t.world.on_side_lane = OrchardShortcut::is_near_lane;
        }
        return Points{};
    });
    TrackWorlds::add(Step::PREPARE, "AlpineCourse", [](RaceTrack& t) {
        if (t.scene_name == "bergpass")
            t.world.rail_opening = [](const RaceTrack& track) { return AlpineCourse::rail_opening(track); };
        return Points{};
    });
    // The tunnels ask for the chamber only in their long temple spans.
    TrackWorlds::add(Step::PREPARE, "RainChamber", [](RaceTrack& t) {
        t.world.tunnel_chamber = [](RaceTrack& track, Node* holder, double from, double to) {
            return static_cast<Node*>(RainChamber::build(&track, holder, from, to));
        };
        return Points{};
    });
}

// The canyon, lagoon and moon base entries give back no points; the entries of the GROUNDS step
// pass on what their builders return.
void builders() {
    TrackWorlds::add(Step::GROUND, "DesertCanyon", [](RaceTrack& t) {
        if (t.scene_name == "wueste") DesertCanyon::build(&t);
        return Points{};
    });
    TrackWorlds::add(Step::WATER, "Lagoon", [](RaceTrack& t) {
        if (t.lagoon) Lagoon::build(&t);
        return Points{};
    });
    // In this order: the scatterer's clear points come out the same way round every build.
    TrackWorlds::add(Step::GROUNDS, "CityStreets", [](RaceTrack& t) { return CityStreets::build(&t); });
    TrackWorlds::add(Step::GROUNDS, "AutumnCourse", for_scene("herbstwald", AutumnCourse::build));
    TrackWorlds::add(Step::GROUNDS, "JungleCourse", for_scene("dschungel", JungleCourse::build));
    TrackWorlds::add(Step::GROUNDS, "FarmCourse", for_scene("bauernhof", FarmCourse::build));
    TrackWorlds::add(Step::GROUNDS, "HarborCourse", for_scene("hafen", HarborCourse::build));
    TrackWorlds::add(Step::GROUNDS, "VolcanoCourse", for_scene("vulkan", VolcanoCourse::build));
    TrackWorlds::add(Step::GROUNDS, "AlpineCourse", for_scene("bergpass", AlpineCourse::build));
    TrackWorlds::add(Step::GROUNDS, "IndustrialPark", [](RaceTrack& t) {
        return t.street_style == "industry" ? IndustrialPark::build_viaduct(&t) : Points{};
    });
    TrackWorlds::add(Step::GROUNDS, "SnowCourse", for_scene("schnee", SnowCourse::build));
    TrackWorlds::add(Step::GROUNDS, "CastleGrounds", [](RaceTrack& t) {
        // The castle needs exactly four values; a list of any other length, also an empty one,
        // builds nothing.
        return t.castle_rect.size() == 4 ? CastleGrounds::build(&t) : Points{};
    });
    TrackWorlds::add(Step::BASE, "Moonbase", [](RaceTrack& t) {
        if (t.moonbase) Moonbase::build(&t);
        return Points{};
    });
}

void models() {
    // The size is the scale itself: 0.5 gives a crane about 16 m high.
    TrackWorlds::add_landmark("@werkkran", [](double size) { return IndustrialPark::crane(size); });
    TrackWorlds::add_scenery("factory", [](double size, Rng& rng) {
        // Here the size is divided first: 8 gives the model at scale 1, 12 at 1.5. The variant
        // takes a draw from the caller's generator, so leaving it out would change the draws that
        // follow.
        return IndustrialPark::factory(size / 8.0, rng.randi_range(0, 2));
    });
    TrackWorlds::add_stand_dresser("snow", SnowCourse::light_stand);
}

}  // namespace

void WorldBuilders::install() {
    hooks();
    builders();
    models();
    // The loader gets a factory, not an object: each call makes a new course that the caller owns.
    TrackSceneLoader::register_type("RainbowCourse", [] { return std::make_unique<RainbowCourse>(); });
}
