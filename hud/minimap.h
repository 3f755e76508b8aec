#pragma once
// HUD widget: a small map of the track's centre line (or a battle arena's plan) with one coloured
// dot per car; the viewer's own car is drawn larger, white-rimmed and last. North stays up: world
// +x points right and +z down. Only the dots are drawn every frame: the background, the track or
// the arena's plan are drawn once per size and track and kept. Its input is set from outside.
#include "engine/scene/node_ref.h"
#include "engine/ui/control.h"

#include <functional>
#include <vector>

class ArcadeCar;
class RaceTrack;

// What the minimap asks of a battle arena: its extent around the origin and its plan.
class MapArena {
public:
    virtual ~MapArena() = default;
    virtual double map_radius() const = 0;
    // Draws the plan onto `map` with its drawing operations; `to_map` turns a world point into a
    // map point, `scale` is map pixels per metre.
    virtual void draw_map(Control& map, const std::function<Vec2(const Vec3&)>& to_map, double scale) const = 0;
};

class Minimap : public Control {
public:
    static constexpr double MARGIN = 12.0;
    static constexpr double ROAD_WIDTH = 5.0;
    // The least distance in map pixels between two drawn points of the centre line.
    static constexpr double MIN_STEP = 1.0;
    static constexpr double DOT_RADIUS = 5.0;
    static constexpr double OWN_DOT_RADIUS = 7.5;

    explicit Minimap(std::string name = "Minimap");

    const RaceTrack* track = nullptr;
    const MapArena* arena = nullptr;
    std::vector<ArcadeCar*> cars;
    std::vector<Color> colors;
    ArcadeCar* own_car = nullptr;

    // Frames the whole centre line of the track.
    void setup(const RaceTrack* race_track, const std::vector<ArcadeCar*>& all_cars,
               const std::vector<Color>& car_colors, ArcadeCar* own);
    // Frames the square of +-(radius + 2 m) round the origin.
    void setup_arena(const MapArena* battle_arena, const std::vector<ArcadeCar*>& all_cars,
                     const std::vector<Color>& car_colors, ArcadeCar* own);

    Vec2 to_map(const Vec3& world) const { return (Vec2(world.x, world.z) - _min) * _scale + _offset; }
    double get_scale() const { return _scale; }
    const std::vector<Vec2>& world_points() const { return _world; }
    // How often the background and the track or plan were drawn (not the dots).
    int static_draws() const { return _static_draws; }

    void _process(double delta) override;
    void _draw() override;

private:
    void _bind(const RaceTrack* race_track, const MapArena* battle_arena, const std::vector<ArcadeCar*>& all_cars,
               const std::vector<Color>& car_colors, ArcadeCar* own);
    void _refit();
    void _draw_static();
    void _draw_dots();

    std::vector<Vec2> _world;   // the centre line in world x, z
    std::vector<Vec2> _mapped;  // the same on the map, reused every draw
    Vec2 _min{0.0}, _extent{1.0};
    double _scale = 1.0;
    Vec2 _offset{0.0};
    Vec2 _fitted_size{-1.0};
    CanvasCommands _static;  // the background and the track or plan, as last drawn
    bool _static_stale = true;
    int _static_draws = 0;
};
