#pragma once
// What the room client and the room server both need of a track, so that both place grids,
// count progress, judge off-track driving and place item rows alike. The rules are the offline
// race's own; these are their online names. No state.
#include "engine/core/math.h"
#include "engine/core/variant.h"
#include "race/race_rules.h"

#include <string>
#include <vector>

class ArcadeCar;
class RaceTrack;
class RigidBody3D;

class Strecken {
public:
    static constexpr int STANDARD_STRECKE = 0;
    static inline const std::string STANDARD_FAHRZEUG = "racecar";
    static constexpr int CHECKPOINTS = RaceRules::CHECKPOINTS;
    static constexpr double GRID_BEHIND_LINE = RaceRules::GRID_BEHIND_LINE;
    static constexpr double GRID_ROW_SPACING = RaceRules::GRID_ROW_SPACING;
    static constexpr double GRID_SPACING = RaceRules::GRID_SPACING;
    static constexpr double OFF_TRACK_DELAY = RaceRules::OFF_TRACK_DELAY;
    static constexpr double NEUE_AUTOS_HOEHE = RaceRules::GRID_LIFT;
    // A car below this in an arena has left the floor for good and is put back on a free spot.
    static constexpr double ARENA_FALL_HOEHE = -8.0;

    // Track table rows.
    static bool gueltig(int64_t index);
    static std::string szene(int index);  // empty for an invalid index
    static std::string name_von(int64_t index);
    static int runden(int index);

    static void auto_einrichten(ArcadeCar& car, const RaceTrack& track);
    // Grid place `platz` (0 = front): even places on the left, odd on the right, every row
    // 9 m further back; facing the driving direction, raised by `hoehe`.
    static Transform3D startplatz(const RaceTrack& track, int platz, double richtung, double hoehe);
    // Metres since the finish line in the driving direction, in [0, laenge).
    static double offset_seit_linie(const RaceTrack& track, const ArcadeCar& car, double ziel_offset,
                                    double richtung, double laenge);
    static bool abseits(const RaceTrack& track, const ArcadeCar& car);
    // Every rigid body below the track root, in tree order.
    static std::vector<RigidBody3D*> bewegliche_teile(const RaceTrack& track);
    // One [global position, rotation] per body, in the same order.
    static VariantArray teile_zustand(const std::vector<RigidBody3D*>& teile);
    // Offsets after the finish line, in the curve's own direction, of the item rows.
    static std::vector<double> kapsel_stellen(const RaceTrack& track);
};
