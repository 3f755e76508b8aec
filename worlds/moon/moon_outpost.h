#pragma once
// The set pieces of the moon base: a named station, a numbered launch pad, the moon rocket with its
// hidden exhaust flame, and the six-wheeled rover (transport and survey). All face +Z with their
// origin at the middle of their base; nothing here collides.
//
// The rover's layout is relied on by the road crossing: six direct children "wheel_<side>_<axle>"
// (side -1 or 1, axle -2, 0 or 2) at the wheel centres, 0.65 m up, which is the wheel radius.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/standard_material.h"

#include <memory>
#include <string>

class MeshInstance3D;
class Node;
class Node3D;

class Outpost {
public:
    static constexpr const char* SPACE = "assets/space-kit/models/%s.glb";
    static constexpr Color ICE = Color(0x70 / 255.0f, 0xdc / 255.0f, 0xf2 / 255.0f);
    static constexpr Color AMBER = Color(1.0f, 0xad / 255.0f, 0x50 / 255.0f);
    static constexpr const char* EXHAUST_SHADER = "materials/moon_exhaust";
    static constexpr double WHEEL_RADIUS = 0.65;
    static constexpr double WHEEL_X = 1.57;
    static constexpr double AXLES[3] = {-1.63, 0.0, 1.63};

    static void station(Node* parent, const Vec3& at, double yaw, const std::string& name);
    static Node3D* launch_pad(Node* parent, const Vec3& at, double yaw, int number);
    static std::unique_ptr<Node3D> rocket();
    static std::unique_ptr<Node3D> rover(bool survey);

    // "Mondstation_" and the name with blanks turned into underscores.
    static std::string station_node_name(const std::string& name);
    // "START 01" for pad 1.
    static std::string pad_lettering(int number);
    // "wheel_<side>_<axle rounded>".
    static std::string wheel_name(int side, double axle);

    static Node3D* _kit(Node* parent, const std::string& file, double length, const Vec3& at, double yaw);
    static MeshInstance3D* _disk(Node* parent, const Vec3& at, double top, double bottom, double height,
                                 std::shared_ptr<Material> look, int sections = 36);
    static std::shared_ptr<StandardMaterial> _paint(const Color& color, double metallic);
    static std::shared_ptr<StandardMaterial> _signal(const Color& color, double energy = 1.4);
    static std::shared_ptr<Material> _hull(const Color& color);
};
