#pragma once
// The moon base: support columns under the raised road, a kerb and a neon rail along both edges,
// glass tubes with boost strips over chosen stretches, the crater relief with its boulders, three
// stations, two launch pads with rockets, ships circling overhead and crew beside the road.
// Only the boost strips and the relief (ground counted as off the road) act on the cars.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Node3D;
class RaceTrack;
class Rng;

class Moonbase {
public:
    static constexpr const char* HOLDER = "Moonbase";
    static constexpr const char* SPACE = "assets/space-kit/models/%s.glb";
    // Sites as (x, clear radius, z).
    static constexpr std::array<Vec3, 3> STATIONS = {{{-100, 28, -151}, {155, 28, 35}, {-210, 28, 62}}};
    static constexpr std::array<Vec3, 2> PADS = {{{254, 23, -142}, {-208, 23, 303}}};
    static constexpr const char* STATION_NAMES[3] = {"BUNKER 01", "KONTROLLE 02", "DEPOT 03"};
    static constexpr const char* SHIPS[6] = {"craft_racer",   "craft_speederA", "craft_speederC",
                                             "craft_speederD", "craft_cargoA",   "craft_miner"};
    static constexpr const char* CREW[3] = {"astronautA", "astronautB", "alien"};
    static constexpr Color NEON = Color(0.15f, 0.85f, 1.0f);
    static constexpr double RIB_EVERY = 10.0;
    static constexpr double PAD_EVERY = 20.0;
    static constexpr double PAD_LENGTH = 7.0;
    static constexpr double SAMPLE_STEP = 5.0;
    static constexpr double COLUMN_EVERY = 22.0;
    static constexpr double COLUMN_FROM = 1.2;
    static constexpr double COLUMN_SIDE = 8.5;
    static constexpr double RAIL_STEP = 2.0;
    static constexpr double RAIL_SIDE = 10.15;
    static constexpr double TUBE_STEP = 3.0;
    static constexpr double CREW_HEIGHT = 2.4;
    static constexpr double CREW_LOW = 0.6;
    static constexpr double CREW_CLEAR = 12.5;

    static void build(RaceTrack* track);

    static std::vector<Vec3> _road_samples(const RaceTrack& track);
    static double _clearance(const std::vector<Vec3>& road, double x, double z);
    static double _road_facing(const std::vector<Vec3>& road, const Vec3& site);

    // The placements the builders use, as plain data.
    struct Column {
        Vec3 foot;
        double top;
    };
    static std::vector<Column> _column_spots(const RaceTrack& track);
    // Post positions (on the centre line's height, 10.15 m off it).
    static std::vector<Vec3> _post_spots(const RaceTrack& track);
    // Rib starts of a span, as offsets from the finish line.
    static std::vector<double> _rib_marks(const Vec2& span);
    // Strip (from, to) offsets from the finish line.
    static std::vector<Vec2> _strip_spans(const Vec2& span);
    struct CrewSpot {
        Vec3 at;
        double yaw;
        int figure;
    };
    // Draws from `rng` exactly as the crew step does.
    static std::vector<CrewSpot> _crew_spots(const RaceTrack& track, const std::vector<Vec3>& road, Rng& rng);

    static void _build_supports(const RaceTrack& track, Node3D* holder);
    static void _build_rails(const RaceTrack& track, Node3D* holder);
    static void _build_tube(const RaceTrack& track, Node3D* holder, const Vec2& span);
    static void _build_pads(RaceTrack* track, Node3D* holder, const Vec2& span);
    static void _build_outposts(Node3D* holder, const std::vector<Vec3>& road);
    static void _build_life(const RaceTrack& track, Node3D* holder, const std::vector<Vec3>& road, Rng& rng);
    static std::shared_ptr<Material> _neon(const Color& color, double energy);
    static void _group(Node3D* holder, const std::string& name, std::shared_ptr<Mesh> mesh,
                       std::shared_ptr<Material> look, const std::vector<Transform3D>& spots);
};
