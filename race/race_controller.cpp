/*
 * Runs a race from the grid to the results. _set_up loads the track, spawns the AI cars and then
 * the players, and leaves the race in its countdown; step_frame then advances whichever state is
 * current. While racing, a car's ball position becomes an offset on the centre line, and from that
 * come progress, laps, places and rubber banding, so the order of calls within a frame matters.
 * Racers, drivers and courses are owned by vectors here and refer to each other by raw pointer,
 * while HUDs find their racer by index. If the track does not load, set-up stops early and
 * step_frame does nothing.
 */
#include "race/race_controller.h"

#include "core/game/ai_names.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "core/roster/vehicles.h"
#include "engine/core/features.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "hud/minimap.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "models/paint_jobs.h"
#include "race/followed_course.h"
#include "race/cow_crossing.h"
#include "race/stand_in_scene.h"
#include "race/trophy_ceremony.h"
#include "track/race_track.h"
#include "track/start_lights.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"
#include "vehicle/skid_marks.h"
#include "worlds/countryside/autumn_course.h"
#include "worlds/lagoon/lagoon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void format_time(char* out, size_t size, double t) {
    if (!std::isfinite(t)) {
        std::snprintf(out, size, "\u2013:\u2013\u2013.\u2013\u2013");
        return;
    }
    // Rounding comes before the split into minutes: 59.996 becomes 60.0 and prints as 1:00.00,
    // where splitting first would print 0:60.00.
    const double rounded = std::round(t * 100.0) / 100.0;
    const double minutes = std::trunc(rounded / 60.0);
    std::snprintf(out, size, "%d:%05.2f", int(minutes), rounded - minutes * 60.0);
}

}  // namespace

RaceController::RaceController() : ModeScene("Race") { results = _build_views("Andere Strecke", 1); }

RaceController::~RaceController() = default;

void RaceController::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<RaceController>()); });
    TrophyCeremony::register_scene();
    // Where the results lead, until those scenes exist.
    StandInScene::register_missing({TRACK_SELECT_SCENE, LEADERBOARD_SCENE});
}

// gas_since is the countdown time that was left when the gas went down, negative while it is up. A
// press within the last SUPERSTART_WINDOW seconds earns the boost, one with more than STALL_FROM
// left stalls the engine, and whatever fits neither test is a normal start.
RaceController::Start RaceController::start_of(double gas_since) {
    if (gas_since > 0.0 && gas_since <= SUPERSTART_WINDOW) return Start::SUPERSTART;
    if (gas_since > STALL_FROM) return Start::STALL;
    return Start::NORMAL;
}

bool RaceController::ai_superstart(Rng& rng, int difficulty) {
    // The clamp keeps an odd difficulty inside the table of three chances.
    return rng.randf() < SUPERSTART_AI[std::clamp(difficulty, 0, 2)];
}

// Remembers when the current press began. The first frame above half throttle stores time_left,
// later frames keep it, and letting go resets it to -1. Gas held from 0.8 s on stays 0.8; released
// and pressed again at 0.2 s it becomes 0.2.
double RaceController::watch_gas(double gas_since, double throttle, double time_left) {
    if (throttle > 0.5) return gas_since < 0.0 ? time_left : gas_since;
    return -1.0;
}

// --- Set-up

void RaceController::_set_up() {
    Game& game = Game::instance();
    // One seed for the whole race: the race's own draws and every chance its scene's nodes take
    // (drivers, items, crowds), so a seeded race repeats exactly.
    _seed_scene();
    const TrackRow& row = game.track();
    track = _load_into_world<RaceTrack>(row.scene);
    if (!track) {
        std::fprintf(stderr, "Rennen: Strecke '%s' nicht ladbar\n", row.scene.c_str());
        return;
    }
    laps = laps_override > 0 ? laps_override : game.laps();
    track_id = Game::board_id(game.track_index, game.reverse);
    track_name = Game::board_name(game.track_index, game.reverse);
    direction = game.reverse ? -1.0 : 1.0;
    length = track->length();
    finish = track->finish_offset();
    // Needed before any car spawns: _spawn measures offsets on this line, and every FollowedCourse
    // keeps a reference to it.
    _course = CourseLine::of(*track);
    // Nobody sees the figures of a headless race (tests, tools, the server's rules).
    if (Features::headless()) track->freeze_figures();

    std::vector<std::string> devices = Controls::instance().players;
    if (devices.empty()) devices.push_back("keyboard");
    if (devices.size() > 2) devices.resize(2);
    split = devices.size() == 2;
    const int humans = int(devices.size());
    // Players come first and opponents fill what is left, so the field stays within MAX_DRIVERS,
    // the size of the arrays in _update_places.
    const int opponents = std::clamp(game.opponents, 0, Game::MAX_DRIVERS - humans);
    const int total = humans + opponents;

    skids = world->create_child<SkidMarks>("SkidMarks");
    track->add_grid_boxes(direction, RaceRules::grid_rows(total), RaceRules::GRID_BEHIND_LINE,
                          RaceRules::GRID_ROW_SPACING, RaceRules::grid_lane(total));
    if (SceneTree* tree = get_tree())
        for (Node* n : tree->get_nodes_in_group(StartLights::GROUP))
            if ((gantry = dynamic_cast<StartLights*>(n))) break;
    if (gantry) gantry->configure(direction);

    const int d = std::clamp(game.difficulty, 0, 2);
    _set_up_ai(opponents, total, d);
    _set_up_players(devices, opponents, total);
    // Filled only once both groups of cars exist, because the crossings, drivers and minimaps
    // below all receive this list.
    for (auto& r : _racers) _all_cars.push_back(r->car);
    if (game.surprises) _place_item_rows();
    for (double distance : track->cow_crossings) {
        auto* cow = world->add_child(std::make_unique<CowCrossing>());
        cow->seed(_rng.randi());
        cow->setup(track->transform_at(finish + distance, direction), _all_cars, track->crossing_model);
        crossings.push_back(cow);
    }
    const std::vector<Color> colors = colors_of(_racers);
    // Left until now because the item rows and crossings did not exist when the drivers were made.
    // The list of others includes the driver's own car.
    for (auto& dr : _drivers) {
        dr->others.assign(_all_cars.begin(), _all_cars.end());
        dr->rows.assign(item_rows.begin(), item_rows.end());
        dr->cows.assign(crossings.begin(), crossings.end());
    }
    for (size_t k = 0; k < _huds.size(); ++k) {
        Hud& h = _huds[k];
        Racer& r = *_racers[size_t(_hud_racer[k])];
        if (h.rockets) {
            if (game.surprises) item_bars.push_back(ItemBar::replace(h.rockets, r.car, split));
            else h.rockets->set_visible(false);
        }
        if (h.minimap) h.minimap->setup(track, _all_cars, colors, r.car);
        if (h.place) h.place->set_visible(total > 1);
    }
    _add_touch_controls();
    _refresh_gp_vehicles();
    _connect_results();
    _ready_to_count(results);
    state = State::COUNTDOWN;
    countdown_left = COUNTDOWN_SECONDS;
    // Set last, since step_frame stays idle until this is true.
    _started = true;
}

// The AI drivers fill the front of the grid; in a grand prix the worst placed first.
void RaceController::_set_up_ai(int opponents, int total, int d) {
    Game& game = Game::instance();
    const std::vector<std::string> names = AiNames::pick(opponents, _rng);
    std::vector<int> gp_order;
    if (game.grand_prix) {
        const std::vector<int> standings = game.gp_standings();
        // Walking the standings backwards puts the last placed at grid index 0. Standings {3, 0,
        // 2, 1} with driver 0 a player give the order {1, 2, 3}.
        for (auto it = standings.rbegin(); it != standings.rend(); ++it)
            if (size_t(*it) < game.gp_drivers.size() && game.gp_drivers[size_t(*it)].ai) gp_order.push_back(*it);
    }
    // Opponents with the same vehicle get different paints while any are left.
    Dictionary paints_taken;
    for (int i = 0; i < opponents; ++i) {
        // Opponents beyond the cup's AI rows get no row: they draw a vehicle at random and keep
        // gp_index -1. The pointer leads into gp_drivers, so that vector must not grow inside this
        // loop.
        GpDriver* gp = i < int(gp_order.size()) ? &game.gp_drivers[size_t(gp_order[size_t(i)])] : nullptr;
        const VehicleRow& vehicle = gp ? Vehicles::find(gp->vehicle) : AiDriver::pick_vehicle(d, _rng);
        const std::string name = gp ? gp->name : ai_name(names, i);
        Racer& r = _spawn(vehicle.id, i, total);
        _dress_ai(r, vehicle, name, d);
        r.number = gp ? gp->number : i + 1;
        r.gp_index = gp ? gp_order[size_t(i)] : -1;
        r.color = AI_COLORS[size_t(std::max(r.number - 1, 0) % 7)];
        // A grand-prix driver keeps the paint of its first race for the whole cup.
        r.paint = gp && !gp->paint.empty() ? gp->paint : PaintJobs::pick_for_ai(vehicle.id, paints_taken, _rng);
        if (gp) gp->paint = r.paint;
        paint(*r.car, r.paint);
        auto driver = std::make_unique<AiDriver>(_rng);
        // One course per driver, because each remembers the last offset of its own car. _courses
        // owns it; the racer and the driver only point to it.
        _courses.push_back(std::make_unique<FollowedCourse>(*track, _course, r.curve_offset));
        r.course = _courses.back().get();
        driver->track = r.course;
        driver->direction = direction;
        driver->difficulty = d;
        const double lanes[3] = {-2.5, 2.5, 0.0};
        driver->lane = lanes[i % 3];
        driver->base_max_speed = r.car->max_speed;
        r.car->autopilot = driver.get();
        r.driver = driver.get();
        _drivers.push_back(std::move(driver));
        r.car->setup_engine_sound(true, split);
        if (track->night) r.car->add_headlights(false);
    }
}

// The players line up behind the AI drivers.
void RaceController::_set_up_players(const std::vector<std::string>& devices, int opponents, int total) {
    Game& game = Game::instance();
    const int humans = int(devices.size());
    _show_views(humans);
    for (int i = 0; i < humans; ++i) {
        const std::string vehicle_id = player_vehicle(i);
        Racer& r = _spawn(vehicle_id, opponents + i, total);
        _dress_player(r, i, vehicle_id, devices[size_t(i)]);
        r.paint = _player_paint(i);
        paint(*r.car, r.paint);
        r.number = i + 1;
        if (game.grand_prix)
            for (size_t k = 0; k < game.gp_drivers.size(); ++k)
                if (!game.gp_drivers[k].ai && game.gp_drivers[k].number == i + 1) r.gp_index = int(k);
        r.color = PLAYER_COLORS[i];
        _players.push_back(int(_racers.size()) - 1);
        _bind_hud(r, i, split);
        r.car->setup_engine_sound(false, split);
        if (track->night) r.car->add_headlights(true);
    }
}

Racer& RaceController::_spawn(const std::string& vehicle_id, int grid_index, int total) {
    const Transform3D pose = RaceRules::grid_pose(*track, grid_index, total, direction);
    ArcadeCar* car = _add_car(vehicle_id, skids, pose, [this](ArcadeCar& c) {
        RaceRules::fit_car(c, *track);
        c.on_grid = true;
    });
    if (track->wet_leaf_span.y > track->wet_leaf_span.x) {
        const RaceTrack* t = track;
        const double f = finish;
        // The spray shares the falling leaves' colours.
        car->setup_wet_leaves([t, f](const Vec3& ground) { return AutumnCourse::wet_leaf_cover_at(ground, *t, f); },
                              AutumnCourse::wheel_leaf_mesh(), _leaf_colors());
    }
    auto racer = std::make_unique<Racer>();
    racer->car = car;
    const GridSlot slot = RaceRules::grid_slot(grid_index, total);
    // The slot lies behind the line against the direction of travel, and the result wraps into one
    // lap. With length 1000, finish 10 and a slot 30 behind, forward gives -20, wrapped to 980;
    // reversed gives 40.
    racer->curve_offset = fposmod(finish - direction * slot.behind, length);
    racer->prev_offset = _offset_since_line(*car);
    racer->road_offset = racer->curve_offset;
    // A car on the grid is almost a full lap past the line, so one length is taken off: 970 of
    // 1000 starts at -30 and progress reaches 0 at the line.
    racer->progress = racer->prev_offset - length;
    // Racers live on the heap, so this pointer and the returned reference stay valid while _racers
    // grows.
    Racer* raw = racer.get();
    // Connected on this node: a signal of a car outliving the race never reaches freed records.
    car->respawn_requested.connect(this, [this, raw] { _respawn(*raw); });
    _connect_items(*raw);
    _racers.push_back(std::move(racer));
    return *raw;
}

std::string RaceController::_player_paint(int index) const {
    if (index >= 0 && index < int(player_paints.size()) && !player_paints[size_t(index)].empty())
        return player_paints[size_t(index)];
    return PaintJobs::of_player(index);
}

void RaceController::_bind_hud(Racer& r, int view, bool split_screen) {
    Hud h;
    _bind_view(r, view, split_screen, h);
    h.lap_times_text.reserve(64);
    // Each player's own weather falls in front of its camera.
    if (h.camera)
        if (auto weather = _make_weather(track->weather)) h.camera->add_child(std::move(weather));
    _huds.push_back(std::move(h));
    // Takes the last racer as the owner of this HUD, so the call must follow its _spawn before
    // another car is added.
    _hud_racer.push_back(int(_racers.size()) - 1);
}

void RaceController::_exit_tree() {
    ModeScene::_exit_tree();
    // The mute sits on the shared Sfx instance, not on this scene, and would otherwise outlast it.
    if (Sfx* sfx = Sfx::instance()) sfx->world_muted = false;
    // Leaving the scene ends the victory solo.
    if (Node* melody = victory.get()) melody->queue_free();
}

// --- Per frame

void RaceController::step_frame(double delta) {
    if (!_started || !track) return;
    switch (state) {
        case State::COUNTDOWN: _countdown(delta); break;
        case State::RACING:
            race_clock += delta;
            _hide_go(race_clock);
            for (auto& r : _racers) {
                if (!r->finished) {
                    // Must come before the off-track check, which measures the distance from the
                    // curve offset refreshed here.
                    _track_progress(*r);
                    _check_off_track(*r, delta);
                }
                // Finished players pass through as well: the check then clears their timer and
                // hides a warning that is still showing.
                if (!r->is_ai) _check_wrong_way(*r, delta);
            }
            _update_places();
            _rubber_band();
            _check_flames();
            break;
        case State::RESULTS:
            // The clock and the tracking run on, so racers still driving can complete their laps
            // behind the results. Flame hits and the wrong-way check are left out.
            race_clock += delta;
            for (auto& r : _racers) {
                if (r->finished) continue;
                _track_progress(*r);
                _check_off_track(*r, delta);
            }
            _update_places();
            _rubber_band();
            _tick_results(delta);
            break;
    }
    // A negative time means nothing is scheduled. This stands outside the switch, so the green
    // light goes out even if the state has changed by then.
    if (_lights_off_at >= 0.0 && race_clock >= _lights_off_at) {
        _lights_off_at = -1.0;
        if (gantry) gantry->show_count(0);
    }
    _update_messages(delta);
    for (int i : _players) _update_hud(*_racers[size_t(i)]);
}

void RaceController::_countdown(double delta) {
    countdown_left -= delta;
    if (countdown_left > 0.0) {
        if (const int number = _count_down(countdown_left))
            if (gantry) gantry->show_count(4 - number);
        // Sampled only while time is left, so a stored press time is above zero. Gas first pressed
        // on the very frame of the start counts as no press.
        _track_start_gas();
        return;
    }
    _go();
}

double RaceController::_gas_of(const Racer& r) const {
    // A scripted player presses what its script says.
    if (r.car->autopilot) return r.car->drive().throttle;
    return Controls::instance().throttle(r.car->device);
}

void RaceController::_track_start_gas() {
    for (int i : _players) {
        Racer& r = *_racers[size_t(i)];
        r.gas_since = watch_gas(r.gas_since, _gas_of(r), countdown_left);
    }
}

void RaceController::_go() {
    state = State::RACING;
    race_clock = 0.0;
    _show_go();
    if (gantry) {
        gantry->show_count(0, true);
        _lights_off_at = GREEN_TIME;
    }
    for (auto& r : _racers) {
        r->car->frozen = false;
        r->car->on_grid = false;
        r->lap_start = 0.0;
        _superstart(*r);
    }
}

void RaceController::_superstart(Racer& r) {
    // AI drivers have no gas timing to judge: they draw a chance by difficulty and never stall.
    if (r.is_ai) {
        if (ai_superstart(_rng, Game::instance().difficulty)) r.car->start_boost(SUPERSTART_TIME, false);
        return;
    }
    switch (start_of(r.gas_since)) {
        case Start::SUPERSTART:
            r.car->start_boost(SUPERSTART_TIME, false);
            _flash_message(r, "SUPERSTART!");
            break;
        case Start::STALL:
            r.car->slow_down(STALL_TIME);
            _flash_message(r, "ABGEWÜRGT!");
            break;
        case Start::NORMAL: break;
    }
}

// Returns null for AI racers, as only players get a HUD, so callers have to test the result. The
// pointer holds until _huds grows.
RaceController::Hud* RaceController::_hud_of(const Racer& r) {
    for (size_t k = 0; k < _huds.size(); ++k)
        if (_racers[size_t(_hud_racer[k])].get() == &r) return &_huds[k];
    return nullptr;
}

void RaceController::_flash_message(Racer& r, const std::string& text) {
    if (Hud* h = _hud_of(r)) flash(*h, text, MESSAGE_TIME);
}

void RaceController::_update_messages(double delta) {
    // The finish text stays.
    for (size_t k = 0; k < _huds.size(); ++k) fade_flash(_huds[k], delta, !_racers[size_t(_hud_racer[k])]->finished);
}

double RaceController::_offset_since_line(const ArcadeCar& car) const {
    const double o = _course.closest_offset(car.ball->get_global_position());
    return RaceRules::since_line(o, finish, direction, length);
}

void RaceController::_track_progress(Racer& r) {
    ArcadeCar& car = *r.car;
    const Vec3 p = car.ball->get_global_position();
    r.curve_offset = _course.follow(p, r.curve_offset);
    const double d = RaceRules::since_line(r.curve_offset, finish, direction, length);
    // Remembers the last place where the car was visible, on the road and above ground. _respawn
    // starts from this offset, so a car falling beside the track must not update it.
    if (car.is_visible() && !car.drive().off_road && car.ground_ray && car.ground_ray->is_colliding())
        r.road_offset = r.curve_offset;
    const LineCrossing crossing = RaceRules::advance(r, d, length);
    if (crossing == LineCrossing::LAP) _crossed_line(r, crossing);
}

void RaceController::_crossed_line(Racer& r, LineCrossing crossing) {
    if (crossing != LineCrossing::LAP) return;
    // Lap times are differences on the race clock: crossings at 41.2 and 80.0 give laps of 41.2
    // and 38.8.
    const double lap_time = race_clock - r.lap_start;
    r.last_lap = lap_time;
    r.best_lap = std::min(r.best_lap, lap_time);
    r.lap_start = race_clock;
    if (r.laps_done >= laps) {
        _finish(r);
        return;
    }
    if (!r.is_ai)
        if (Sfx* sfx = Sfx::instance()) sfx->play("lap");
}

// An empty field counts as not finished, or a race without racers would be over at once.
bool RaceController::all_finished() const {
    if (_racers.empty()) return false;
    for (const auto& r : _racers)
        if (!r->finished) return false;
    return true;
}

void RaceController::_update_places() {
    // Fixed arrays avoid an allocation on each frame, and n keeps the loops within them.
    double progress[Game::MAX_DRIVERS] = {};
    bool done[Game::MAX_DRIVERS] = {};
    int place[Game::MAX_DRIVERS] = {};
    const int n = std::min(int(_racers.size()), Game::MAX_DRIVERS);
    for (int i = 0; i < n; ++i) {
        progress[i] = _racers[size_t(i)]->progress;
        done[i] = _racers[size_t(i)]->finished;
        place[i] = _racers[size_t(i)]->place;
    }
    RaceRules::update_places(progress, done, place, n);
    for (int i = 0; i < n; ++i) _racers[size_t(i)]->place = place[i];
}

void RaceController::_rubber_band() {
    // The yardstick is the furthest player, not the front of the whole field. Without players it
    // stays infinite and the AI speeds are left alone.
    double leader = -std::numeric_limits<double>::infinity();
    for (int i : _players) leader = std::max(leader, _racers[size_t(i)]->progress);
    if (!std::isfinite(leader)) return;
    const int d = std::clamp(Game::instance().difficulty, 0, 2);
    for (auto& r : _racers) {
        if (!r->is_ai || r->finished || !r->driver) continue;
        const double f = RaceRules::rubber_factor(r->progress, leader, length, d, r->driver->jumping_lava);
        // Scaled from the stored base speed; scaling the current max_speed would compound the
        // factor frame after frame.
        r->car->max_speed = r->driver->base_max_speed * f;
    }
}

void RaceController::_check_off_track(Racer& r, double delta) {
    const Vec3 p = r.car->ball->get_global_position();
    const Vec3 n = _course.point_at(r.curve_offset);
    const bool off = RaceRules::is_off_track(p, n, track->off_track_limit, track->lagoon);
    if (RaceRules::run_timer(r.off_track_time, off, delta, RaceRules::OFF_TRACK_DELAY)) _respawn(r);
}

void RaceController::_respawn(Racer& r) {
    // A car already benched is skipped, so repeated requests do not bench it again.
    if (r.finished || r.car->is_benched()) return;
    const double offset = track->safe_offset(r.road_offset, direction);
    Transform3D pose = track->transform_at(offset, direction);
    pose.origin.y += RaceRules::RESPAWN_LIFT;
    r.car->bench(pose);
    // All stored offsets move with the car. Otherwise the next search would start where it left
    // the road, and the jump from the old prev_offset could be taken for a crossing of the line.
    r.curve_offset = offset;
    if (r.course) r.course->reset(offset);
    r.prev_offset = RaceRules::since_line(offset, finish, direction, length);
    r.road_offset = offset;
}

void RaceController::_check_wrong_way(Racer& r, double delta) {
    bool wrong = false;
    if (state == State::RACING && !r.finished) {
        const Vec3 forward = -track->transform_at(r.curve_offset, direction).basis[2];
        const Vec3 facing = -r.car->car_mesh->get_global_transform().basis[2];
        wrong = RaceRules::going_wrong(r.car->ball->get_linear_velocity(), facing, forward);
    }
    // A single frame in the right direction resets the time, so a short spin shows no warning.
    if (wrong) r.wrong_way_time += delta;
    else r.wrong_way_time = 0.0;
    Hud* h = _hud_of(r);
    if (!h || !h->wrong_way) return;
    const bool show = r.wrong_way_time > RaceRules::WRONG_WAY_DELAY;
    if (h->wrong_way->is_visible() != show) h->wrong_way->set_visible(show);
    // The warning pulses in opacity between 0.2 and 1.0.
    if (show) h->wrong_way->set_modulate(Color(1, 1, 1, float(0.6 + 0.4 * std::sin(8.0 * race_clock))));
}

void RaceController::_check_flames() {
    if (state != State::RACING) return;
    // Each burning car is tested against all the others, so two burning cars are tested once from
    // each side. The hit names the burning car as its cause.
    for (ArcadeCar* burning : _all_cars) {
        if (!burning->has_flames() || !burning->is_visible()) continue;
        FlameCar b{burning->ball->get_global_position(), burning->is_visible(), true, burning->has_shield(),
                   burning->is_spinning()};
        for (ArcadeCar* other : _all_cars) {
            if (other == burning) continue;
            FlameCar o{other->ball->get_global_position(), other->is_visible(), other->has_flames(),
                       other->has_shield(), other->is_spinning()};
            if (RaceRules::flame_reaches(b, o)) other->take_hit(burning);
        }
    }
}

void RaceController::_update_hud(Racer& r) {
    Hud* h = _hud_of(r);
    if (!h) return;
    char text[64];
    if (r.finished) std::snprintf(text, sizeof text, "Im Ziel");
    else std::snprintf(text, sizeof text, "Runde %d / %d", std::min(r.laps_done + 1, laps), laps);
    show_text(h->lap, text);
    format_time(text, sizeof text, r.finished ? r.finish_time : race_clock);
    show_text(h->time, text);
    // The text is rebuilt only when a lap time has changed, not on every frame.
    if (h->lap_times && (h->shown_last != r.last_lap || h->shown_best != r.best_lap)) {
        char last[24], best[24];
        format_time(last, sizeof last, r.last_lap);
        format_time(best, sizeof best, r.best_lap);
        std::snprintf(text, sizeof text, "Letzte %s   Beste %s", last, best);
        h->lap_times_text.assign(text);
        h->lap_times->set_text(h->lap_times_text);
        h->shown_last = r.last_lap;
        h->shown_best = r.best_lap;
    }
    // Places are not computed during the countdown, so a place still at 0 is shown as 1.
    std::snprintf(text, sizeof text, "%d. / %d", std::max(r.place, 1), total());
    show_text(h->place, text);
    feed_speedometer(h->speedometer, *r.car);
}
