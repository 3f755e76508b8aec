#pragma once
// The overhead crane of an industry tunnel hall: a bridge across the road at the middle of the
// span whose carriage carries a glowing casting mould from one side of the road to the other and
// back, with a wandering glow and falling embers, and pipes along both hall walls. Nothing collides:
// the cars pass beneath.
#include "engine/core/math.h"

class Node;
class Node3D;
class RaceTrack;

class FoundryCrane {
public:
    static constexpr const char* CRANE = "Hallenkran mit glühender Gussform";
    static constexpr const char* BRIDGE = "Querträger und Laufschienen";
    static constexpr const char* CARRIAGE = "Laufkatze und Gussform";
    static constexpr const char* GLOW = "Wandernder Glutschein";
    static constexpr const char* EMBERS = "Glut an der Gussform";
    static constexpr const char* PIPES = "Rohrleitungen an den Hallenwänden";
    // The carriage's largest distance from the middle of the road.
    static constexpr double TRAVEL = 6.35;
    static constexpr double PERIOD = 18.0;
    static constexpr double START_PHASE = 0.25;

    // Crane and pipes for the tunnel span from span.x to span.y metres after the finish line.
    static void build(RaceTrack* track, Node* parent, const Vec2& span);
    // The carriage's x across the road at a phase (two units per to-and-fro); moves the carriage
    // when one is given.
    static double _position_carriage(double phase, Node3D* carriage = nullptr);

private:
    static void _build_services(const RaceTrack& track, Node* parent, double center, double hall_length);
};
