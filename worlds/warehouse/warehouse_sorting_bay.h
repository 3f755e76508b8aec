#pragma once
// The parcel sorting station that takes a stretch of the warehouse's right-hand rack line: a roller
// conveyor behind a guard rail, a scanner gate in its middle and seven cartons riding the belt
// without end; the scanner light flashes as each carton passes. Scenery only: nothing collides.
#include "engine/core/math.h"

#include <vector>

class Node3D;
class OmniLight3D;
class RaceTrack;

class SortingBay {
public:
    static inline const Vec2 SPAN{64.0, 106.0};
    static constexpr double SIDE = 1.0;
    static constexpr double BELT_TOP = 1.92;
    static constexpr double RUN = 28.0;
    static constexpr int CARTON_COUNT = 7;
    static constexpr double CARTON_PITCH = RUN / CARTON_COUNT;
    static constexpr double SPEED = 3.2;
    static constexpr double START_PHASE = 0.88;
    static constexpr const char* NAME = "Paket-Sortierstation";

    // The moving parts the loop poses.
    struct Belt {
        std::vector<Node3D*> cartons;
        OmniLight3D* light = nullptr;
    };

    // Builds the station under the holder; `start` is the finish line's curve offset, `front` the
    // street-front distance. Returns the station node.
    static Node3D* build(const RaceTrack& track, Node3D* holder, double start, double front);
    // Poses the cartons and the scanner light for conveyor phase p (metres of belt travel).
    static void _advance(const Belt& belt, double p);
    // Carton i's place along the conveyor at phase p, in -RUN/2 .. RUN/2.
    static double _carton_z(int i, double p);
    // The scanner light's energy at phase p.
    static double _scan_energy(double p);

private:
    struct Looks;  // the materials the line and the scanner share
    static void _build_line(Node3D* bay, const Looks& l);
    static OmniLight3D* _build_scanner(Node3D* bay, const Looks& l);
    static Node3D* _carton(Node3D* bay, int index);
};
