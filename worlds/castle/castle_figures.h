#pragma once
// The castle track's figure meshes: swept tubes of elliptical section through a few control
// points, and a standing costumed figure in one of six looks (arms are added by the scenes).
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>
#include <vector>

class Meshes {
public:
    // The path points of a tube: a uniform Catmull-Rom spline through the control points with
    // `subdivisions` slices per segment, the last control point appended; radius pairs follow the
    // same spline (each at least 0.002) except the last, which is kept as given.
    struct Path {
        std::vector<Vec3> points;
        std::vector<Vec2> radii;
    };
    static Path sweep(const std::vector<Vec3>& points, const std::vector<Vec2>& radii, int subdivisions);
    // The rings of the tube: `sides` points round each path point.
    static std::vector<std::vector<Vec3>> rings(const std::vector<Vec3>& points, const std::vector<Vec2>& radii,
                                                int sides = 16, int subdivisions = 3);
    // A closed, capped tube lofted through the rings, added to `parent`.
    static void tube(Node3D* parent, const std::vector<Vec3>& points, const std::vector<Vec2>& radii,
                     std::shared_ptr<Material> material, int sides = 16, int subdivisions = 3);
};

class Figures {
public:
    static constexpr const char* HEAD = "Kopf";
    // The hair colour of each look; only these six keys are looks.
    static const std::vector<std::pair<std::string, std::string>>& HAIR();
    static bool is_look(const std::string& look);
    // Shoulder of the arm helpers in the figure frame (side -1 right, +1 left).
    static Vec3 shoulder(double side) { return Vec3(0.227 * side, 1.46, -0.008); }

    // One standing figure facing +Z at `at`, turned about the vertical by `turn`.
    static Node3D* build(Node3D* parent, const std::string& label, const Vec3& at, double turn,
                         const std::shared_ptr<StandardMaterial>& coat, const std::shared_ptr<StandardMaterial>& skin,
                         const std::shared_ptr<StandardMaterial>& leather, const std::string& look);

    // Small moving parts (heads, arms, reins) cast no shadow: it would cost a shadow pass each and
    // hardly shows.
    static void no_shadow(Node* node);
    // A new standard material; two-sided when asked.
    static std::shared_ptr<StandardMaterial> cloth(const Color& color, double roughness, bool two_sided = false);
};
