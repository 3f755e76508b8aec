#pragma once
// The moon's cratered ground: one height field over the square ±576 m that stays flat along the
// road and round the stations and pads, rolls into hills and craters further out and fades back to
// the flat at its border; a static collider over it in the group "offroad"; and four batches of
// boulders. The heights are plain code, so a headless server builds the same collider.
#include "engine/core/math.h"
#include "engine/core/noise.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <array>
#include <memory>
#include <vector>

class Node3D;

class SurfaceRelief {
public:
    static constexpr double EXTENT = 576.0;
    static constexpr double STEP = 8.0;
    static constexpr int CELLS = int(EXTENT * 2.0 / STEP);
    static constexpr double FLAT = -0.16;
    static constexpr const char* MESH = "Mondrelief";
    static constexpr const char* GROUP = "offroad";
    static constexpr std::array<Vec2, 8> ROCK_PROFILE = {{{0.0, 0.77}, {0.06, 0.91}, {0.22, 0.99}, {0.43, 1.0},
                                                           {0.66, 0.94}, {0.84, 0.81}, {0.96, 0.59}, {1.0, 0.3}}};
    static constexpr const char* ROCK_COLORS[4] = {"73747a", "62666e", "555963", "828188"};

    // `road`: centre-line points every 5 m (x and z count); `sites`: (x, clear radius, z) each.
    SurfaceRelief(std::vector<Vec3> road, std::vector<Vec3> sites);

    // Distance to the nearest road sample; +inf without samples.
    double clearance(double x, double z) const;
    // Smallest distance to a site's circle (negative inside one); +inf without sites.
    double _site_distance(double x, double z) const;
    // A crater's share of the relief at r (distance over radius), in units of its depth: -1 in the
    // bowl, +0.65 on the rim crest at 0.94, nothing from 1.38 on.
    static double crater_profile(double r);
    // The height at (x, z); a negative `road_distance` has the clearance measured.
    double height(double x, double z, double road_distance = -1.0) const;

    // The relief mesh with its collider, then the boulders, under `holder`.
    void build(Node3D* holder, std::shared_ptr<Material> material) const;
    void _scatter_rocks(Node3D* holder) const;
    struct RockSpot {
        Transform3D pose;
        Vec3 size;
        double clearance;
    };
    static std::shared_ptr<Mesh> _rock_mesh(int variant);

    // (x, z, radius, depth) per crater.
    const std::vector<Vec4>& craters() const { return _craters; }
    // Every boulder placement of the four variants, in order (the same draws the build uses).
    std::array<std::vector<RockSpot>, 4> _rock_spots() const;

private:
    std::vector<Vec3> _road;
    std::vector<Vec3> _sites;
    std::vector<Vec4> _craters;
    Noise _noise;
};
