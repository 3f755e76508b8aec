#pragma once
// The aerial tramway of the mountain pass: a summit station on its rock plinth, two lattice towers,
// a valley station, two sagging track cables and two cabins shuttling without end between the
// stations. It stands at fixed world positions, whatever the road does.
#include "engine/core/math.h"

#include <array>
#include <memory>
#include <vector>

class Curve3D;
class Node3D;

class Cableway {
public:
    static constexpr const char* HOLDER = "Alpenseilbahn";
    // The four cable heads from the summit to the valley (world metres).
    static constexpr std::array<Vec3, 4> SUPPORTS = {Vec3(-77, 57, -153), Vec3(-121, 62, -86), Vec3(-199, 35, 32),
                                                      Vec3(-228, 7.5, 76)};
    // How far each span hangs below its chord at mid-span.
    static constexpr std::array<double, 3> SAG = {2.4, 4.2, 1.4};
    static constexpr double TRACK_SPACING = 2.85;
    // Average speed of a cabin between the stations.
    static constexpr double TRIP_SPEED = 7.4;

    // Adds the holder to `parent`; answers the ground points (x, 0, z) of the four supports.
    static std::vector<Vec3> build(Node3D* parent);

    // Where along its cable a cabin stands at a phase: 0 at the summit (even phases), 1 at the
    // valley (odd phases), easing out of and into each station.
    static double progress_ratio(double phase);
    // The horizontal direction down the line, and the one to its right.
    static Vec3 along();
    static Vec3 across();
    // The cable's own length from the summit to the valley (the path's curve closes back on itself).
    static double cable_length(const Curve3D& cable);

    // Puts a cabin follower where the rule wants it on its cable.
    static void _position_cabin(Node3D* follower, const Curve3D& cable, double phase);

private:
    static void _upper_platform(Node3D* holder);
    static void _terminal(Node3D* holder, const char* name, const Vec3& support, const Vec3& facing);
    static void _tower(Node3D* holder, const Vec3& support);
    static Node3D* _cable(Node3D* holder, const Vec3& offset);
    static void _add_cabin(Node3D* path, const Color& enamel, double phase);
};
