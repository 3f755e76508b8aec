#pragma once
// The harbour tug on its endless patrol round an ellipse in the harbour entrance, with its foam
// wake and two channel buoys bobbing in the swell. Posed once at build time, then driven by a
// looping tween bound to the patrol node, one lap every PERIOD seconds.
#include "engine/core/math.h"

class MeshInstance3D;
class Node3D;
class StandardMaterial;

#include <memory>

class HarborTug {
public:
    static constexpr const char* PATROL = "Schlepper in der Hafeneinfahrt";
    static constexpr const char* WAKE_SHADER = "materials/harbor_wake";
    static inline const Vec2 CENTER{167.0, -210.0};
    static inline const Vec2 RADII{33.0, 30.0};
    static constexpr double START = -0.4;
    static constexpr double PERIOD = 56.0;

    // Builds the patrol under `harbor` at angle START and starts its loop; returns the patrol node.
    static Node3D* build(Node3D* harbor, double water_y);

    static Node3D* _buoy(Node3D* parent, const Vec3& at, const Color& signal);
    static MeshInstance3D* _wake(Node3D* parent);
    static void _update(double angle, double water_y, Node3D* boat, MeshInstance3D* wake, Node3D* port,
                        Node3D* starboard);
    static std::shared_ptr<StandardMaterial> _lamp(const Color& color, double intensity);

    // The ellipse's radius of curvature at a patrol angle.
    static double turn_radius(double angle);
    // The course (yaw) at a patrol angle: the model's +Z along the direction of travel.
    static double course(double angle);
    static Vec2 position(double angle);
};
