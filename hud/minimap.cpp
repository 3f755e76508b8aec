/*
 * Fits a track's centre line or an arena's square into the widget and paints it with the car dots
 * on top. Either setup stores its inputs and the world bounds, and _refit turns bounds and widget
 * size into the one scale and offset that the static layer and the dots share. A new setup or a
 * changed size marks the static layer stale. The next _draw then paints and records it, and later
 * draws replay the record before adding fresh dots.
 */
#include "hud/minimap.h"

#include "engine/scene/curve_3d.h"
#include "engine/scene/path_3d.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>
#include <span>

Minimap::Minimap(std::string name) : Control(std::move(name)) { set_mouse_filter(MOUSE_FILTER_IGNORE); }

void Minimap::setup(const RaceTrack* race_track, const std::vector<ArcadeCar*>& all_cars,
                    const std::vector<Color>& car_colors, ArcadeCar* own) {
    _bind(race_track, nullptr, all_cars, car_colors, own);
    if (track && track->path && track->path->get_curve()) {
        const Transform3D xf = track->path->get_global_transform();
        for (const Vec3& p : track->path->get_curve()->get_baked_points()) {
            const Vec3 w = xf.xform(p);
            _world.emplace_back(w.x, w.z);
        }
    }
    if (!_world.empty()) {
        Vec2 lo = _world[0], hi = _world[0];
        for (const Vec2& p : _world) lo = glm::min(lo, p), hi = glm::max(hi, p);
        _min = lo;
        // At least 1 m on each axis, because _refit divides by it: a line running exactly along x
        // would otherwise have a z extent of 0.
        _extent = glm::max(hi - lo, Vec2(1.0));
    }
    // One slot more than there are points: _draw_static writes by index and repeats the first
    // point at the end to close the loop.
    _mapped.assign(_world.size() + 1, Vec2(0.0));
    _refit();
}

void Minimap::setup_arena(const MapArena* battle_arena, const std::vector<ArcadeCar*>& all_cars,
                          const std::vector<Color>& car_colors, ArcadeCar* own) {
    _bind(nullptr, battle_arena, all_cars, car_colors, own);
    const double r = (arena ? arena->map_radius() : 75.0) + 2.0;
    _min = Vec2(-r);
    _extent = Vec2(2.0 * r);
    _refit();
}

// Clears the points of an earlier setup, so that switching from a track to an arena leaves no old
// line. The track, arena and cars are kept as plain pointers and must outlive their use here.
void Minimap::_bind(const RaceTrack* race_track, const MapArena* battle_arena, const std::vector<ArcadeCar*>& all_cars,
                    const std::vector<Color>& car_colors, ArcadeCar* own) {
    track = race_track;
    arena = battle_arena;
    cars = all_cars;
    colors = car_colors;
    own_car = own;
    _world.clear();
    _mapped.clear();
    _static_stale = true;
}

void Minimap::_refit() {
    const Vec2 size = get_size();
    _fitted_size = size;
    // A widget smaller than its two margins gets no room and scale 0, not a negative scale that
    // would mirror the map.
    const Vec2 room = glm::max(size - Vec2(2.0 * MARGIN), Vec2(0.0));
    // The smaller ratio fits both axes undistorted. A widget of 176 x 176 has 152 x 152 of room;
    // an extent of 304 x 152 gives min(0.5, 1) = 0.5, and the 152 x 76 picture is centred at
    // offset (12, 50).
    _scale = std::min(room.x / _extent.x, room.y / _extent.y);
    _offset = Vec2(MARGIN) + (room - _extent * _scale) * 0.5;
    _static_stale = true;
    queue_redraw();
}

void Minimap::_process(double) {
    if (get_size() != _fitted_size) _refit();
    queue_redraw();
}

void Minimap::_draw() {
    if (!track && !arena) return;
    if (get_size() != _fitted_size) _refit();  // resized since the last frame's check
    if (_static_stale) {
        _draw_static();
        // Thousands of triangles (the antialiased track line): drawn once into a picture.
        keep_drawn_as_picture();
        // Copied before the dots are drawn, so that a replay does not bring back old dot
        // positions.
        _static.clear();
        _static.append(get_canvas_commands());
        _static_stale = false;
        ++_static_draws;
    } else {
        draw_commands(_static);
    }
    _draw_dots();
}

void Minimap::_draw_static() {
    draw_rounded_rect(Rect2(Vec2(0.0), get_size()), 10.0, Color(0, 0, 0, 0.35f));
    if (arena) arena->draw_map(*this, [this](const Vec3& p) { return to_map(p); }, _scale);
    if (track && !_world.empty()) {
        // The centre line is baked every few decimetres: on the map most of its points lie within
        // a pixel of each other and would only add joins, not shape.
        size_t n = 0;
        for (size_t i = 0; i < _world.size(); ++i) {
            const Vec2 p = (_world[i] - _min) * _scale + _offset;
            // Measured from the last kept point, so short steps add up: at 0.4 pixels apart, the
            // points at 0 and 1.2 stay and the two between are dropped. The first and last points
            // are kept in any case.
            if (n > 0 && i + 1 < _world.size() && glm::distance(p, _mapped[n - 1]) < MIN_STEP) continue;
            _mapped[n++] = p;
        }
        _mapped[n++] = _mapped[0];
        const std::span<const Vec2> line(_mapped.data(), n);
        draw_polyline(line, Color(1, 1, 1, 0.85f), ROAD_WIDTH + 3.0, true);
        draw_polyline(line, Color(0.22f, 0.24f, 0.28f), ROAD_WIDTH, true);
        if (track->finish_line) {
            const Transform3D f = track->finish_line->get_global_transform();
            const Vec2 across = normalized(Vec2(f.basis[0].x, f.basis[0].z));
            const Vec2 at = to_map(f.origin);
            draw_line(at - across * 8.0, at + across * 8.0, Color(1, 1, 1), 3.0, true);
        }
    }
}

// The own car is passed over in the loop and drawn afterwards, so no other dot covers it. It must
// be listed in cars to appear, but unlike the others it is shown even while hidden.
void Minimap::_draw_dots() {
    bool own_listed = false;
    for (size_t i = 0; i < cars.size(); ++i) {
        ArcadeCar* car = cars[i];
        if (!car || !car->ball) continue;
        if (car == own_car) {
            own_listed = true;
            continue;
        }
        if (!car->is_visible()) continue;
        const Color c = i < colors.size() ? colors[i] : Color(1, 1, 1);
        draw_circle(to_map(car->ball->get_global_position()), DOT_RADIUS, c, true);
    }
    if (own_listed && own_car->ball) {
        size_t k = size_t(std::find(cars.begin(), cars.end(), own_car) - cars.begin());
        const Color c = k < colors.size() ? colors[k] : Color(1, 1, 1);
        const Vec2 at = to_map(own_car->ball->get_global_position());
        draw_circle(at, OWN_DOT_RADIUS + 2.0, Color(1, 1, 1), true);
        draw_circle(at, OWN_DOT_RADIUS, c, true);
    }
}
