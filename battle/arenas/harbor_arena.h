#pragma once
// The night harbour: a rectangular quay round a water basin that two piers cross, container
// stacks as cover, two kickers and lamp posts; cranes, a ship and sheds beyond the kerbed walls. A
// car that misses the piers falls into the basin and counts as fallen out.
#include "battle/arenas/battle_arena.h"

class HarborArena : public BattleArena {
public:
    static constexpr double KERB_HEIGHT = 1.4;
    // How far ahead a car looks for the basin's water before it turns along the basin's edge.
    static constexpr double BASIN_LOOKAHEAD = 20.0;
    static inline const Vec3 CONTAINER{2.5, 2.6, 6.1};
    static const std::vector<Color>& CONTAINER_COLORS();
    struct Stack {
        double x, z, turn_degrees;
        int levels;
    };
    static const std::vector<Stack>& STACKS();

    explicit HarborArena(std::string name = "HarborArena");

    double half_x = 60.0;
    double half_z = 44.0;
    Vec2 basin_half{18.0, 11.0};
    double basin_depth = 3.5;
    double pier_x = 9.0;
    double pier_width = 6.0;

    Transform3D spawn_transform(int index, int count) const override;
    std::vector<Transform3D> item_spots() const override;
    // Back towards the centre within 10 m of the quay's outer edge, each axis on its own; else,
    // with the basin's water less than BASIN_LOOKAHEAD straight ahead, along the basin's nearer
    // edge (a pier's deck counts as dry, so a car lined up with a pier drives on).
    Vec3 edge_turn(const Vec3& position, const Vec3& forward) const override;
    // Straight at the goal: the quay has no platform to drive round.
    Vec3 route(const Vec3& from, const Vec3& to) const override;
    // Inside the basin (plus a 1 m band) and not on a pier (counted 0.6 m narrower each side).
    bool is_hazard(const Vec3& point) const override;
    void draw_map(Control& map, const ToMap& to_map, double scale) const override;

protected:
    void _build() override;

private:
    Vec3 _basin_turn(const Vec3& p, const Vec3& forward) const;
    void _build_quay(Node3D* built);
    void _build_basin(Node3D* built);
    void _build_walls(Node3D* built);
    void _build_containers(Node3D* built);
    void _build_ramps(Node3D* built);
    void _build_lights(Node3D* built);
    void _build_surroundings(Node3D* built);
};
