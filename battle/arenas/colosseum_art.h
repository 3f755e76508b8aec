#pragma once
// The colosseum's dressing: arcades along the wall, red cloth canopies over the stands, tyre
// tracks in the sand, a seeded crowd on the tiers, four battlemented stair towers, the block ring
// round the platform with its columns and banners, the stepped ramp walls and gold chevrons on the
// kickers. Static builders without state: each adds its nodes under the parent it is given. Only
// the columns and the ramp walls collide.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class MeshInstance3D;
class SurfaceBuilder;

class ColosseumArt {
public:
    static constexpr const char* RED = "a62f25";
    static constexpr const char* GOLD = "ffc454";
    static constexpr const char* LIMESTONE = "d5b88b";
    static constexpr int SECTIONS = 40;
    // Seats per tier; fewer on phones.
    static constexpr int SEATS = 244;
    static constexpr int SEATS_MOBILE = 112;

    static void arcades(Node* parent, double radius, double height);
    static void canopies(Node* parent, double radius, double height);
    static void sand_trails(Node* parent, double radius);
    static void spectators(Node* parent, double radius, double height);
    // A seated spectator's body or head: a small sphere with coarser lists for the far tiers.
    static std::shared_ptr<Mesh> spectator_blob(double radius, double height);
    static Node3D* stair_tower(Node* parent, const Transform3D& pose, double height);
    static void podium_trim(Node* root, double radius, double height);
    static void podium_column(Node* parent, const Vec3& point, int index);
    static void podium_banner(Node* parent, const Vec3& point, double yaw, double width, double span);
    static void ramp_chevrons(Node* parent, const Transform3D& pose, double width, double length, double height);
    static void ramp_steps(Node* parent, const Transform3D& pose, double width, double length, double height);

    // A frame on the circle at angle 2π index / count whose +Z points to the centre and whose X
    // runs along the circle.
    static Node3D* _bay(Node* root, double radius, int index, int count);
    // Folds the holder's bay frames, `per_piece` neighbours at a time, into merged pieces.
    static void _fold_bays(Node* holder, int per_piece);
    static constexpr int BAYS_PER_PIECE = 4;
    static std::shared_ptr<Material> _paint(const std::string& color, bool two_sided = false);
    static std::shared_ptr<Material> _stone(const std::string& color, double strength = 0.45, double relief = 0.5);
    // Unmerged, its parts are left for the holder above to fold.
    static void _banner(Node* parent, const Vec3& point, double width, double length, bool merge = true);
    // A short cylinder of 24 segments centred at `y`, narrowing slightly upwards.
    // A voussoir between the angles a and b (from the arch's springing line, about its centre)
    // and the radii, `depth` thick about z = 0.
    static void _arch_block(SurfaceBuilder& sb, double springing, double a, double b, double inner, double outer,
                            double depth);
    // A round brass knob.
    static MeshInstance3D* _knob(Node* parent, const Vec3& center, double radius, std::shared_ptr<Material> m);
    static void _drum(Node* parent, double y, double radius, double height, std::shared_ptr<Material> material);
};
