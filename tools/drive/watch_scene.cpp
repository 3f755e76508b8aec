/*
 * Fills a track with AI cars, plus a player's car if player_device is set, and keeps the figures
 * of each car's drive. The constructor loads the track, _enter_tree seeds the tree's generator and
 * _ready builds the grid, so player_device and rows have to be set before the scene enters the
 * tree. Each physics step then turns the ball's offset on the centre line into progress, laps,
 * off-track and stuck counts. Without a usable track, track stays null and entries stays empty.
 */
#include "tools/drive/watch_scene.h"

#include "engine/core/rng.h"
#include "engine/scene/path_3d.h"
#include "engine/scene/scene_tree.h"
#include "track/race_track.h"
#include "tools/drive/track_respawn.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "vehicle/skid_marks.h"
#include "worlds/common/world_builders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

WatchScene::WatchScene(const std::string& track_path, const std::string& vehicle_id, int difficulty, int ai_count,
                       double direction, uint64_t seed)
    : Node3D("Zuschauen"),
      _vehicle_id(vehicle_id),
      _difficulty(std::clamp(difficulty, 0, 2)),
      _ai_count(std::clamp(ai_count, 0, MAX_FIELD)),
      _direction(direction >= 0.0 ? 1.0 : -1.0),
      _seed(seed) {
    WorldBuilders::install();
    std::unique_ptr<Node> scene = TrackSceneLoader::load(track_path);
    if (scene && dynamic_cast<RaceTrack*>(scene.get()))
        track = static_cast<RaceTrack*>(add_child(std::move(scene)));
    else if (scene)
        std::fprintf(stderr, "drive: '%s' ist keine Strecke; Zuschauen gibt es nur auf Strecken\n", track_path.c_str());
    else
        std::fprintf(stderr, "drive: Strecke '%s' nicht ladbar\n", track_path.c_str());
}

// Before the track and the cars start: the crowds, animals and cars draw from the scene's generator.
void WatchScene::_enter_tree() {
    if (SceneTree* tree = get_tree()) tree->rng().set_seed(_seed);
}

void WatchScene::_ready() {
    // Written as !(x > 0) so that a length that is not a number is refused too; the lap wrap later
    // divides by it.
    if (!track || !(track->length() > 0.0)) return;
    Rng rng(_seed);
    const double finish = track->finish_offset();
    // A player takes one of the MAX_FIELD places and stands in the last slot.
    const int ai_count = player_device.empty() ? _ai_count : std::min(_ai_count, MAX_FIELD - 1);
    const int count = ai_count + (player_device.empty() ? 0 : 1);
    // One mark layer for the whole field, at the origin so marks stand at world positions.
    skids = create_child<SkidMarks>("Bremsspuren");
    std::vector<ArcadeCar*> cars;
    for (int slot = 0; slot < count; ++slot) {
        const bool is_player = slot == ai_count;
        // Two cars to a row: slots 0 and 1 stand GRID_BACK behind the line, 2 and 3 one
        // ROW_SPACING further.
        const double back = GRID_BACK + (slot / 2) * ROW_SPACING;
        const double side = slot % 2 == 0 ? -GRID_LANE : GRID_LANE;
        const Transform3D pose = track->transform_at(finish - _direction * back, _direction, side);
        auto scene = ArcadeCar::instantiate_scene();
        scene->vehicle_id = _vehicle_id;
        scene->grip_factor = track->grip_factor;
        scene->max_speed_offroad = track->offroad_max_speed;
        scene->dust_color = track->dust_color;
        scene->skids = skids;
        if (track->gravity_factor != 1.0) scene->set_gravity_factor(track->gravity_factor);
        if (is_player) {
            scene->device = player_device;
        } else {
            auto driver = std::make_unique<AiDriver>(rng);
            driver->track = track;
            driver->direction = _direction;
            driver->difficulty = _difficulty;
            const double lanes[3] = {-2.5, 2.5, 0.0};
            driver->lane = lanes[slot % 3];
            scene->device.clear();
            // The car gets a bare pointer; _drivers keeps the driver alive.
            scene->autopilot = driver.get();
            _drivers.push_back(std::move(driver));
        }
        scene->set_transform(Transform3D(pose.basis, pose.origin + Vec3(0.0, 1.1, 0.0)));
        ArcadeCar* car = add_child(std::move(scene));
        cars.push_back(car);
        Entry e;
        e.car = car;
        e.driver = is_player ? nullptr : _drivers.back().get();
        if (e.driver) e.driver->base_max_speed = car->max_speed;
        // A car placed 10 m behind the line starts at progress -10, so on a 1000 m lap its first
        // lap ends after 1010 m.
        e._last_offset = offset_of(car->ball->get_global_position());
        e.progress = -back;  // the finish line is progress 0
        entries.push_back(std::move(e));
        if (is_player) _player = car;
    }
    // Only now is the field complete, so the drivers get it in a second pass; each list includes
    // the driver's own car.
    for (auto& d : _drivers) {
        d->others.assign(cars.begin(), cars.end());
        d->rows = rows;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].car->respawn_requested.connect([this, i] { _respawn(entries[i]); });
    }
    // After the cars, so progress reads the step's new positions.
    set_physics_process_priority(200);
}

void WatchScene::_respawn(Entry& entry) {
    ++entry.respawns;
    const double here = offset_of(entry.car->ball->get_global_position());
    // bench() sets _last_offset to the spot as well, so the next step measures from there and the
    // tow is counted once.
    entry.progress += TrackRespawn::bench(*entry.car, *track, _direction, here, &entry._last_offset);
}

void WatchScene::_physics_process(double delta) {
    if (!track) return;
    _time += delta;
    const double lap = track->length();
    for (Entry& e : entries) {
        if (!e.car || !e.car->ball) continue;
        const Vec3 p = e.car->ball->get_global_position();
        const double now = offset_of(p);
        double step = (now - e._last_offset) * _direction;
        // Takes the short way round the lap: forwards from 995 to 5 on a 1000 m lap is -990, plus
        // one lap: 10.
        step -= lap * std::round(step / lap);
        e.progress += step;
        e._last_offset = now;
        // The threshold grows with each recorded lap, so rolling back over the line and forward
        // again counts no lap twice.
        while (int(e.lap_times.size()) < laps && e.progress >= lap * double(e.lap_times.size() + 1)) {
            e.lap_times.push_back(_time - e._lap_start);
            e._lap_start = _time;
            if (int(e.lap_times.size()) == laps) e.finish_time = _time;
        }
        const bool outside = std::abs(lateral_of(p)) > RaceTrack::HALF_WIDTH;
        // Counts excursions, not steps: only the change from inside to outside adds one.
        if (outside && !e._outside) ++e.off_track;
        e._outside = outside;
        if (std::abs(e.car->forward_speed) < STUCK_SPEED && _time > 3.0) {
            const double before = e._slow_time;
            e._slow_time += delta;
            // True only on the step that passes STUCK_TIME, so a long standstill counts once until
            // the car moves again and clears the time. Nothing adds up during the first 3 s.
            if (before <= STUCK_TIME && e._slow_time > STUCK_TIME) ++e.stuck;
        } else {
            e._slow_time = 0.0;
        }
    }
}

void WatchScene::freeze_figures() {
    if (track) track->freeze_figures();
}

bool WatchScene::all_finished() const {
    // Without this, an empty field, as after a failed load, would count as finished.
    if (entries.empty()) return false;
    for (const Entry& e : entries)
        if (int(e.lap_times.size()) < laps) return false;
    return true;
}

double WatchScene::offset_of(const Vec3& point) const {
    if (!track || !track->path || !track->path->get_curve()) return 0.0;
    return track->path->get_curve()->get_closest_offset(track->path->to_local(point));
}

double WatchScene::lateral_of(const Vec3& point) const {
    const Transform3D t = track->transform_at(offset_of(point), _direction);
    // The track's side axis is flattened, so a difference in height adds nothing to the distance.
    return glm::dot(point - t.origin, normalized(flat(t.basis[0])));
}
