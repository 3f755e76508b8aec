#pragma once
// Root of every battle arena, and unchanged the round colosseum. The arena stands centred on the
// world origin with its floor at y = 0. It builds its level under the child "Built" each time it
// enters a tree (the same on a headless server: colliders and queries need no renderer) and
// answers the questions of the battle controller, the arena autopilot, the minimap and the online
// room. The subclasses replace the build and the queries for their own ground.
#include "engine/core/math.h"
#include "engine/physics/shape_3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/surface_builder.h"
#include "engine/scene/node_3d.h"
#include "hud/minimap.h"
#include "vehicle/autopilot_queries.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Control;
class StaticBody3D;

class BattleArena : public Node3D, public ArenaQueries, public MapArena {
public:
    using ToMap = std::function<Vec2(const Vec3&)>;

    static constexpr double WALL_HEIGHT = 7.4;
    // The invisible wall stands higher than anything a car can jump.
    static constexpr double BARRIER_HEIGHT = 14.0;
    static constexpr int SEGMENTS = 96;

    explicit BattleArena(std::string name = "BattleArena");

    // The playing field's radius (the wall's inner face).
    double radius = 75.0;
    // The central platform.
    double platform_height = 3.0;
    double platform_radius = 14.0;
    Color sand_a{0.76f, 0.54f, 0.29f};
    Color sand_b{0.87f, 0.66f, 0.4f};
    Color stone{0.78f, 0.66f, 0.5f};
    Color stone_dark{0.59f, 0.47f, 0.34f};
    Color accent{0.7f, 0.16f, 0.1f};

    void _enter_tree() override;

    // Start or respawn pose of slot `index` of `count`, facing the centre.
    virtual Transform3D spawn_transform(int index, int count) const;
    // One item row per pose; a row lays its boxes along the pose's X axis.
    virtual std::vector<Transform3D> item_spots() const;
    // The next point to drive towards on the way from `from` to `to`. In the colosseum that is
    // `to` itself unless the platform's drum or a ramp's side wall stands in the way: then the
    // way leads round the platform on a ring beyond the ramps' feet, or up the ramp nearest the
    // car when the goal is on the platform.
    Vec3 route(const Vec3& from, const Vec3& to) const override;
    // A direction back towards the centre when a car near the edge heads outwards, else zero.
    Vec3 edge_turn(const Vec3& position, const Vec3& forward) const override;
    // Whether a car at this point would fall out; never in the colosseum.
    bool is_hazard(const Vec3& point) const override;
    // The minimap frames the square of +-(radius + 2 m) and draws this plan under the car dots.
    double map_radius() const override { return radius; }
    // The arena's plan on a minimap control; `scale` is map units per metre.
    void draw_map(Control& map, const ToMap& to_map, double scale) const override;

    // Fills the map rectangle of `size` (extent along x, along z) centred on `center`.
    static void _map_rect(Control& map, const ToMap& to_map, const Vec3& center, const Vec2& size,
                          const Color& color);
    // A plain material per colour, shared by the whole arena (the first roughness asked wins).
    std::shared_ptr<Material> _material(const Color& color, double roughness = 0.9);
    // A static body at `pose`: a mesh node first (empty without a mesh), then the collider.
    static StaticBody3D* _body(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                               std::shared_ptr<Shape3D> shape, const Transform3D& pose);
    // A ramp whose high edge lies on the pose's origin and which falls to the floor along +Z.
    static StaticBody3D* _wedge(Node* parent, const Transform3D& pose, double width, double length, double height,
                                std::shared_ptr<Material> material);
    static void _quad(SurfaceBuilder& sb, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

    // Where a car at `from` steers to get round the ellipse of half axes `half` (x, z) about the
    // centre towards `to`: a point on the ellipse `spread` times as large, ahead of the car the
    // shorter way round, at least 25 degrees on.
    static Vec3 _detour(const Vec3& from, const Vec3& to, const Vec2& half, double spread);
    // Whether the segment from `a` to `b` crosses the box of half size `half` (x, z) about
    // `centre` in the ground plane, the box turned so that its x runs along `axis`.
    static bool _segment_hits_box(const Vec3& a, const Vec3& b, const Vec3& centre, const Vec3& axis,
                                  const Vec2& half);
    // The length of a platform ramp (12 degrees up to the platform's height).
    double ramp_length() const;

    // A pose at `at` whose -Z looks at `target` in the ground plane.
    static Transform3D _facing(const Vec3& at, const Vec3& target);
    // The number of plain materials the arena has made.
    size_t material_count() const { return _materials.size(); }

protected:
    // Whether the colosseum's platform drum or a ramp's side wall stands between `a` and `b`.
    bool _platform_blocks(const Vec3& a, const Vec3& b) const;
    // Builds the level under a fresh "Built"; subclasses replace it whole.
    virtual void _build();
    // Removes a "Built" left from an earlier build and adds an empty one.
    Node3D* _fresh_built();

private:
    bool _built = false;
    void _build_floor(Node3D* built);
    void _build_wall(Node3D* built);
    void _build_stands(Node3D* built);
    void _build_platform(Node3D* built);
    void _build_cover(Node3D* built);
    void _build_kickers(Node3D* built);

    std::map<std::string, std::shared_ptr<Material>> _materials;
};
