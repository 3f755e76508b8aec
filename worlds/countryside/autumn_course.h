#pragma once
// The autumn forest: fallen leaves along both road edges, the wet-leaf carpet in the lake bend, a
// creek that passes under the first bridge and widens into a lake, its banks with stones, ferns
// and trees, and groves of autumn trees. Owns the world's one driving rule: how thickly a ground
// point is covered with wet leaves.
#include "engine/core/math.h"
#include "engine/core/rng.h"

#include <array>
#include <memory>
#include <vector>

class Material;
class Mesh;
class Node3D;
class RaceTrack;
class SurfaceBuilder;

class AutumnCourse {
public:
    static constexpr const char* HOLDER = "AutumnCourse";
    // The leaf outline, stem end first, mirror-symmetric about x = 0.
    static constexpr std::array<Vec2, 16> LEAF = {
        Vec2(0, -0.53),     Vec2(-0.12, -0.28), Vec2(-0.38, -0.18), Vec2(-0.26, -0.1), Vec2(-0.61, 0.15),
        Vec2(-0.31, 0.14),  Vec2(-0.36, 0.42),  Vec2(-0.15, 0.28),  Vec2(0, 0.66),     Vec2(0.15, 0.28),
        Vec2(0.36, 0.42),   Vec2(0.31, 0.14),   Vec2(0.61, 0.15),   Vec2(0.26, -0.1),  Vec2(0.38, -0.18),
        Vec2(0.12, -0.28)};
    // Orange-red, red-brown, orange, golden yellow, ochre (sRGB).
    static const std::array<Color, 5>& COLORS();
    // The outer edge of the wet-leaf band, left of the centre line.
    static constexpr double INNER_LANE_LIMIT = 5.7;
    // Grove ellipses: centre x, z and radii x, z.
    static constexpr std::array<std::array<double, 4>, 7> GROVES = {{{-82, -69, 58, 57},
                                                                     {36, -148, 57, 37},
                                                                     {91, -39, 47, 63},
                                                                     {86, 32, 52, 34},
                                                                     {-50, 74, 70, 43},
                                                                     {-119, -160, 75, 42},
                                                                     {40, 174, 93, 40}}};
    // The creek's bends in flow order: x, half-width, z. The sixth is the first bridge's middle.
    static constexpr std::array<std::array<double, 3>, 14> BENDS = {{{-98, 13, -310},
                                                                    {-74, 12, -255},
                                                                    {-62, 14, -218},
                                                                    {-47, 13, -174},
                                                                    {-31, 9, -146},
                                                                    {0, 9, 0},
                                                                    {-14, 12, -94},
                                                                    {-5, 16, -67},
                                                                    {9, 27, -45},
                                                                    {20, 42, -18},
                                                                    {23, 41, 10},
                                                                    {20, 28, 30},
                                                                    {13, 12, 44},
                                                                    {9, 0.16, 47}}};
    static constexpr int BRIDGE_BEND = 5;
    // The water keeps this far from the road on the ground (not from a raised road).
    static constexpr double WATER_CLEARANCE = 11.7;
    static constexpr double LOW_ROAD = 1.45;

    // Replaces the holder child "AutumnCourse" of the track; returns the ground points the scatterer keeps clear.
    static std::vector<Vec3> build(RaceTrack* track);
    // The wet-leaf cover 0..1 at a ground point; `finish_offset` is the finish line's curve offset.
    // One nearest-offset query and a pose: cheap enough for every car on every physics step.
    static double wet_leaf_cover_at(const Vec3& ground, const RaceTrack& track, double finish_offset);
    // The cover at `distance` metres past the finish line and `inside` metres left of the centre
    // line, for the zone (start, end).
    static double wet_leaf_cover(double distance, double inside, const Vec2& span);
    // The upright leaf the wheels throw up: built once, the same mesh for the whole run.
    static std::shared_ptr<Mesh> wheel_leaf_mesh();
    // The wet-leaf carpet's one leaf, flat, with far lists that keep its area.
    static std::shared_ptr<Mesh> carpet_leaf_mesh();
    // A new upright leaf scaled by `size`, white, carrying `material`.
    static std::shared_ptr<Mesh> leaf_mesh(std::shared_ptr<Material> material, double size);

    // The creek's sections (x, half-width, z) with the bridge's bend at `bridge` (x, z).
    static std::vector<Vec3> sections(const Vec2& bridge);

private:
    // One leaf of 16 triangles, lying (flat) or upright, carried by `pose`.
    static void _leaf(SurfaceBuilder& sb, const Transform3D& pose, const Color& colour, bool flat);
    static void _litter(RaceTrack& track, Node3D* holder);
    static void _wet_leaf_carpet(RaceTrack& track, Node3D* holder);
    static std::vector<Vec3> _waterside(Node3D* holder, const std::vector<Vec3>& sections, const std::vector<Vec2>& low);
    static double _water_width(const Vec3& centre, const Vec3& direction, double half_width,
                               const std::vector<Vec2>& low);
    // The three bands of one bank between two sections, outward from the water's edge.
    static void _bank_section(SurfaceBuilder& sb, const Vec3& edge, const Vec3& next_edge, const Vec3& outward,
                              const Vec3& next_outward, int index);
    static void _shore_plants(Node3D* holder, const std::vector<Vec3>& bank_a, const std::vector<Vec3>& bank_b,
                              const Vec3* across, const std::vector<Vec2>& low, std::vector<Vec3>& keep);
    static std::vector<Vec3> _groves(Node3D* holder, const std::vector<Vec2>& route, const std::vector<Vec3>& keep);
    static double _clearance(const Vec3& point, const std::vector<Vec2>& points);
};
