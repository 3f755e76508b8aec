#pragma once
// The inner city's set piece: an elevated monorail over the town square at fixed world
// coordinates (parallel to x, the road passing under it), two trains shuttling on it from one
// clock, and a drivable paved strip beside the road at the square. Only the strip collides.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class Material;
class Node;
class Node3D;
class RaceTrack;

class ElevatedRail {
public:
    static constexpr const char* NAME = "Hochbahn am Stadtplatz";
    static constexpr const char* STRUCTURE = "Träger, Gleise und Pfeiler";
    static constexpr const char* PLAZA = "Befahrbares Pflaster am Stadtplatz";
    static constexpr const char* TRAIN = "Stadtzug";

    static constexpr double RAIL_WEST = -144.0;
    static constexpr double RAIL_EAST = 61.0;
    static constexpr double RAIL_Z = 3.4;
    static constexpr double RAIL_HEIGHT = 13.05;
    // No street footprint may overlap this plan rectangle (x, z from; size).
    static inline const Vec2 CLEARANCE_FROM{-147.0, -4.0};
    static inline const Vec2 CLEARANCE_SIZE{211.0, 14.8};
    // The paved strip's span in metres after the finish line.
    static inline const Vec2 PLAZA_SPAN{395.0, 445.0};
    static constexpr const char* TRAIN_KIT = "assets/space-kit/models/monorail_train%s.glb";
    static constexpr double PIER_XS[8] = {-135, -108, -83, -63, -21, 9, 36, 54};
    static constexpr double PIER_ROAD_CLEARANCE = 13.7;
    static constexpr double TRAIN_PERIOD = 56.0;
    // Lane across the viaduct, paint and start phase of the two trains.
    struct TrainRow {
        double lane;
        const char* paint;
        double phase;
    };
    static constexpr TrainRow TRAINS[2] = {{-2.38, "de903b", 0.1}, {2.38, "4785a6", 1.1}};

    // Builds rail, strip and trains under `parent`; returns the foot (x, 0, 3.4) of every pier built.
    static std::vector<Vec3> build(RaceTrack* track, Node* parent);

    // The train's x at a phase: an eased shuttle between the stops 12 m inside the ends, two phase
    // units per to-and-fro. Also moves the train when one is given.
    static double _train_position(double phase, Node3D* train = nullptr);
    // The pier feet that stand on this track: candidates whose plan distance to the centre line is
    // at least 13.7 m.
    static std::vector<Vec3> pier_feet(const RaceTrack& track);

private:
    static std::vector<Vec3> _viaduct(const RaceTrack& track, Node3D* rail, const std::shared_ptr<Material>& concrete,
                                      const std::shared_ptr<Material>& steel, const std::shared_ptr<Material>& silver);
    static void _plaza(const RaceTrack& track, Node3D* rail);
    static Node3D* _train(Node3D* rail, const TrainRow& row);
};
