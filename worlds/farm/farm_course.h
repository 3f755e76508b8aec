#pragma once
// The farm track's countryside round its first bridge: a creek under the bridge with stony, grassy
// banks and flowers, earth banks under both ramps (off-road ground) with stone abutments, white
// paddock fences near the bridge and the cow crossings, puddles on the mud and before the bridge,
// six wheat fields, nine yard trees, seven hay bales and the orchard shortcut lane. Static: no
// state; only the approach banks and the lane collide.
#include "engine/core/math.h"
#include "worlds/farm/orchard_shortcut.h"

#include <memory>
#include <vector>

class Curve3D;
class Material;
class Node3D;
class RaceTrack;
class ShaderMaterial;
class Rng;
class SurfaceBuilder;

class FarmCourse {
public:
    static constexpr const char* HOLDER = "FarmCourse";
    // The lane builder, as the track's furniture reaches it.
    using Shortcut = OrchardShortcut;

    // The creek's anchors in flow order; the fourth, null here, is the first bridge's middle.
    static inline const Vec3 CREEK[8] = {{-55, 0, -227}, {-43, 0, -182}, {-36, 0, -154}, {0, 0, 0},
                                         {-33, 0, -110}, {-44, 0, -99},  {-64, 0, -99},  {-82, 0, -104}};
    static constexpr int CREEK_BRIDGE_ANCHOR = 3;
    static constexpr double CREEK_STEP = 1.8;
    static constexpr double FENCE_SIDE = 12.3;
    static constexpr double FENCE_SPACING = 3.5;
    struct Field {
        double x, z, across, along, turn_degrees;
    };
    static inline const Field FIELDS[6] = {{-89, -174, 55, 31, -7}, {66, -151, 52, 28, 11},  {129, -193, 63, 40, 9},
                                           {225, -139, 46, 37, -8}, {-149, 199, 50, 30, -7}, {104, 182, 53, 32, 6}};
    static inline const Vec2 TREES[9] = {{-93, -163}, {-84, -162}, {-75, -150}, {-84, -111}, {-69, -113},
                                         {-18, -78},  {22, -76},   {17, -150},  {-23, -161}};
    struct Bale {
        double x, z, turn_degrees;
    };
    static inline const Bale BALES[7] = {{-79, -114, -98}, {-74, -112, -91}, {-64, -107, -122}, {-87, -149, -79},
                                         {-83, -152, -111}, {-14, -96, -129}, {-9, -96, -107}};

    // Replaces the holder child "FarmCourse" of the track; returns the ground points the scatterer
    // keeps clear: creek, yard trees, lane corridor, bale centres, in that order. Nothing without
    // a bridge.
    static std::vector<Vec3> build(RaceTrack* track);

    // The creek's half width at `d` metres along a creek of length `length`.
    static double creek_half_width(double d, double length);
    // The creek's centre line through its anchors, the bridge middle `mid` as the fourth.
    static std::shared_ptr<Curve3D> creek_curve(const Vec3& mid);
    // Where a bridge end's ramp comes down (0.09 m or less), stepping outward from `end` in
    // `direction`; 95 m out when it never does.
    static double ramp_foot(const RaceTrack& track, double end, double direction);
    // The six points of an approach bank's cross-section at curve offset `offset`.
    static std::vector<Vec3> _bank_profile(const Transform3D& pose, double offset);
    // The fence runs (from, to, side) in metres after the finish line.
    static std::vector<Vec3> fence_runs(const RaceTrack& track);

    static std::vector<Vec3> _creek(Node3D* farm, const Vec3& mid);
    static void _bridge_approaches(RaceTrack& track, Node3D* farm, const Vec2& span);
    static void _approach_bank(RaceTrack& track, Node3D* root, double from, double to,
                               const std::shared_ptr<Material>& material);
    static void _fences(RaceTrack& track, Node3D* farm, const Vec2& bridge, const Curve3D& route);
    static void _puddles(RaceTrack& track, Node3D* farm, double bridge_start);
    static void _puddle(RaceTrack& track, SurfaceBuilder& surface, Rng& rng, const Vec2& spot);
    static void _wheat_fields(Node3D* farm);
    static std::vector<Vec3> _orchard(Node3D* farm);
    static std::shared_ptr<ShaderMaterial> _water(const char* deep, const char* shallow, double speed, double wave,
                                                  double shore);
};
