#include "battle/battle_controller.h"

#include "battle/arenas/battle_arena.h"
#include "battle/balloons.h"
#include "battle/battle_bursts.h"
#include "core/game/ai_names.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/ui/pause_overlay.h"
#include "core/audio/sfx.h"
#include "core/input/touch_controls.h"
#include "core/game/tuning.h"
#include "core/roster/vehicles.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/input/input_event.h"
#include "engine/input/key_codes.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/sub_viewport_container.h"
#include "hud/hi_res_view.h"
#include "hud/hud_layout.h"
#include "hud/minimap.h"
#include "items/bomb.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "items/rocket.h"
#include "items/special_use.h"
#include "models/paint_jobs.h"
#include "toolkit/speedometer.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "vehicle/battle_ai.h"
#include "vehicle/chase_camera.h"
#include "vehicle/explosion.h"
#include "vehicle/item_weights.h"
#include "vehicle/skid_marks.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Text into a label only when it changed.
void show_text(Label* label, const std::string& text) {
    if (label && label->get_text() != text) label->set_text(text);
}

// Nobody sees the crowd of a headless battle (tests, tools, the server's rules): its skinned
// figures stop animating.
void freeze_figures(Node* root) {
    if (Features::headless()) RaceTrack::freeze_figures_under(root);
}

template <class T>
T* unique_node(Node* root, const char* name) {
    return dynamic_cast<T*>(root->get_node_or_null(std::string("%") + name));
}

}  // namespace

BattleController::BattleController() : Node("Battle") { _build_scene(); }

BattleController::~BattleController() = default;

void BattleController::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<BattleController>()); });
}

// --- The scene

void BattleController::_build_scene() {
    world = create_child<Node3D>("World");
    HudLayout::screens(this, views);
    countdown_label = HudLayout::countdown(this);
    help_label = HudLayout::help(this);
    results_layer = HudLayout::results(this, "Andere Arena", 4);
    // Battles keep no records: no record news, no name entry, no board.
    auto* name_edit = unique_node<Label>(this, "NamePrompt")->get_parent()->create_child<LineEdit>("NameEdit");
    name_edit->set_unique_name_in_owner(true);
    name_edit->set_owner(this);
    for (const char* hidden : {"NamePrompt", "NameEdit", "Board"})
        if (auto* c = unique_node<Control>(this, hidden)) c->set_visible(false);
}

// --- Set-up

void BattleController::_ready() {
    _set_up();
    set_process_priority(100);  // after the cars' frame input
}

void BattleController::_set_up() {
    Game& game = Game::instance();
    // One seed for the whole battle: its own draws and every chance its scene's nodes take.
    _rng = Rng(seed != 0 ? seed : Rng::chance().randi());
    if (SceneTree* tree = get_tree()) tree->rng().set_seed(_rng.randi());
    const size_t index = size_t(std::clamp(game.arena_index, 0, int(Game::ARENAS.size()) - 1));
    const ArenaRow& row = Game::ARENAS[index];
    std::unique_ptr<Node> scene = TrackSceneLoader::load(row.scene);
    if (!scene || !dynamic_cast<BattleArena*>(scene.get())) {
        std::fprintf(stderr, "Arena: '%s' nicht ladbar\n", row.scene.c_str());
        return;
    }
    arena = static_cast<BattleArena*>(world->add_child(std::move(scene)));
    freeze_figures(arena);

    _balloon_mode = game.battle_mode == "balloons";
    _time_left = Game::BATTLE_TIME;
    const BattleLineup lineup =
        BattleRules::lineup(Controls::instance().players, game.opponents, game.battle_teams, Game::MAX_DRIVERS);
    _split = lineup.split;
    _teams = lineup.teams;
    const int total = int(lineup.fighters.size());
    const int d = std::clamp(game.difficulty, 0, 2);

    _skids = world->create_child<SkidMarks>("SkidMarks");
    // Opponents with the same vehicle get different paints while any are left.
    Dictionary paints_taken;
    auto paint = [](ArcadeCar* car, const std::string& vehicle_id, const std::string& key) {
        if (car->body && car->body->get_child_count() > 0)
            if (auto* model = dynamic_cast<Node3D*>(car->body->get_child(0))) PaintJobs::apply(model, vehicle_id, key);
    };
    const std::vector<std::string> names = AiNames::pick(lineup.opponents, _rng);
    for (const FighterPlan& plan : lineup.fighters) {
        if (!plan.is_ai) continue;
        const VehicleRow& vehicle = AiDriver::pick_vehicle(d, _rng);
        Fighter& f = _spawn(vehicle.id, plan.spawn, total);
        const std::string name =
            plan.index < int(names.size()) ? names[size_t(plan.index)] : "KI " + std::to_string(plan.index + 1);
        f.is_ai = true;
        f.short_name = name;
        f.display_name = name + "  (" + vehicle.name + ")";
        f.team = plan.team;
        f.color = plan.color;
        f.car->apply_tuning(Tuning::ai_parts(vehicle.id, d));
        paint(f.car, vehicle.id, PaintJobs::pick_for_ai(vehicle.id, paints_taken, _rng));
        auto driver = std::make_unique<BattleAi>(_rng);
        driver->arena = arena;
        driver->difficulty = d;
        driver->base_max_speed = f.car->max_speed;
        f.car->autopilot = driver.get();
        f.driver = driver.get();
        _drivers.push_back(std::move(driver));
        f.car->setup_engine_sound(true, _split);
    }
    for (int i = 0; i < 2; ++i) views[i]->set_visible(i < int(lineup.devices.size()));
    for (const FighterPlan& plan : lineup.fighters) {
        if (plan.is_ai) continue;
        const int i = plan.index;
        const std::string vehicle_id = i < int(game.vehicles.size()) ? game.vehicles[size_t(i)] : "racecar";
        Fighter& f = _spawn(vehicle_id, plan.spawn, total);
        f.car->device = lineup.devices[size_t(i)];
        if (i < int(player_pilots.size()) && player_pilots[size_t(i)]) f.car->autopilot = player_pilots[size_t(i)];
        f.car->special_override = game.special_of(i, vehicle_id);
        f.car->apply_tuning(Tuning::of_player(i, vehicle_id));
        paint(f.car, vehicle_id, PaintJobs::of_player(i));
        f.short_name = Highscores::instance().last_name(i + 1);
        f.display_name = f.short_name + "  (" + Vehicles::find(vehicle_id).name + ")";
        f.team = plan.team;
        f.color = plan.color;
        _bind_hud(f, i);
        f.car->setup_engine_sound(false, _split);
    }
    for (auto& f : _fighters) {
        _all_cars.push_back(f->car);
        if (_balloon_mode) {
            f->balloons = Game::BALLOONS;
            f->balloon_holder = Balloons::create(f->car, f->color, Game::BALLOONS);
        }
    }
    for (const Transform3D& spot : arena->item_spots()) {
        auto* row = world->add_child(std::make_unique<ItemRow>());
        row->setup(spot, _rng.randi());
        row->picked.connect(this, [this](ArcadeCar* car, bool bomb, Vec3 where) { _on_item_picked(car, bomb, where); });
        _rows.push_back(row);
    }
    for (auto& f : _fighters) {
        if (f->driver) {
            f->driver->rows.assign(_rows.begin(), _rows.end());
            f->driver->others.assign(_all_cars.begin(), _all_cars.end());
            for (auto& o : _fighters)
                if (o->team != f->team) f->driver->enemies.emplace_back(o->car);
        }
        if (f->hud)
            if (auto* rockets = f->hud->get_node_as<Label>("Rockets")) ItemBar::replace(rockets, f->car, _split);
    }
    std::vector<Color> colors;
    for (auto& f : _fighters) colors.push_back(f->color);
    for (auto& f : _fighters)
        if (f->minimap) f->minimap->setup_arena(arena, _all_cars, colors, f->car);
    // A touch player gets the on-screen pad; its pause button opens the pause overlay.
    if (std::find(lineup.devices.begin(), lineup.devices.end(), Controls::TOUCH) != lineup.devices.end()) {
        auto* touch = create_child<TouchControls>();
        touch->menu_requested.connect(this, [this] { _open_pause(); });
        // The pad's buttons leave room for a touch player's speed dial.
        for (auto& f : _fighters)
            if (f->speedometer && f->car->device == Controls::TOUCH) touch->make_room(f->speedometer);
    }
    help_label->set_text(Controls::help_text());
    help_label->set_offset(Control::SIDE_LEFT, -400);
    results_layer->set_visible(false);
    if (auto* b = unique_node<Button>(this, "Again")) b->pressed.connect(this, [this] { _go_to(SCENE); });
    if (auto* b = unique_node<Button>(this, "OtherTrack"))
        b->pressed.connect(this, [this] { _go_to(TRACK_SELECT_SCENE); });
    if (auto* b = unique_node<Button>(this, "Menu")) b->pressed.connect(this, [this] { _go_to(MENU_SCENE); });
    countdown_label->set_text("");
    _state = State::COUNTDOWN;
    _countdown = COUNTDOWN_SECONDS;
    _started = true;
}

Fighter& BattleController::_spawn(const std::string& vehicle_id, int spawn_index, int total) {
    auto scene = ArcadeCar::instantiate_scene();
    scene->vehicle_id = vehicle_id;
    scene->skids = _skids;
    scene->frozen = true;
    scene->device.clear();
    Transform3D pose = arena->spawn_transform(spawn_index, total);
    pose.origin.y += 1.1;
    scene->set_transform(pose);
    ArcadeCar* car = world->add_child(std::move(scene));
    auto fighter = std::make_unique<Fighter>();
    fighter->car = car;
    Fighter* raw = fighter.get();
    // Connected on this node: a signal of a car outliving the battle never reaches freed records.
    car->respawn_requested.connect(this, [this, raw] { _respawn(*raw); });
    car->fired.connect(this, [this, raw] { _fire_rocket(*raw); });
    car->bomb_thrown.connect(this, [this, raw](bool backwards) { _throw_bomb(backwards, *raw); });
    car->hit_by.connect(this, [this, raw](ArcadeCar* attacker) { _on_hit_by(attacker, *raw); });
    car->fell_out.connect(this, [this, raw] { _on_hit_by(nullptr, *raw); });
    // Teammates are taken at the moment of use.
    car->special_used.connect(this, [this, raw](const std::string& kind) {
        SpecialUse::use(kind, raw->car, _all_cars, _friends_of(*raw), world, nullptr);
    });
    _fighters.push_back(std::move(fighter));
    return *raw;
}

void BattleController::_bind_hud(Fighter& f, int view) {
    SubViewport* vp = HiResView::prepare(views[view]);
    if (!vp) return;
    f.hud = vp;
    f.car->screen_tint.connect(vp, [vp](Color color, double seconds) { SpecialUse::tint(vp, color, seconds); });
    vp->set_audio_listener_enabled(true);
    f.camera = dynamic_cast<ChaseCamera*>(vp->get_node_or_null("ChaseCamera"));
    if (f.camera) {
        if (_split) HudLayout::split_camera(f.camera);
        f.camera->set_car(f.car);
        ChaseCamera* cam = f.camera;
        f.car->hit_taken.connect(this, [cam] { cam->shake(0.9); });
        f.car->landed.connect(this, [cam](double strength) { cam->shake(strength * 0.5); });
    }
    f.lap = vp->get_node_as<Label>("Lap");
    f.place = vp->get_node_as<Label>("Place");
    f.time = vp->get_node_as<Label>("Time");
    f.team_line = vp->get_node_as<Label>("LapTimes");
    f.message = vp->get_node_as<Label>("Message");
    f.speedometer = vp->get_node_as<Speedometer>("Speedometer");
    f.minimap = vp->get_node_as<Minimap>("Minimap");
    if (_split) HudLayout::split_widgets(vp);
    if (auto* name = vp->get_node_as<Label>("PlayerName")) {
        name->set_text(f.short_name);
        name->set_visible(_split);
    }
    // One player: the score lines move up into the name's place (before the item bar takes
    // the place of "Rockets").
    if (!_split) HudLayout::close_name_gap(vp);
    if (f.message) f.message->set_visible(false);
    if (auto* wrong = vp->get_node_as<Label>("WrongWay")) wrong->set_visible(false);
}

void BattleController::_exit_tree() { Controls::instance().stop_all_rumble(); }

// --- Per frame

void BattleController::_process(double delta) { step_frame(delta); }

void BattleController::step_frame(double delta) {
    if (!_started) return;
    Sfx* sfx = Sfx::instance();
    switch (_state) {
        case State::COUNTDOWN: {
            _countdown -= delta;
            if (_countdown > 0.0) {
                const std::string shown = std::to_string(int(std::ceil(_countdown)));
                if (shown != _last_countdown && sfx) sfx->play("beep");
                _last_countdown = shown;
                show_text(countdown_label, shown);
            } else {
                _state = State::FIGHTING;
                countdown_label->set_text("LOS!");
                if (sfx) sfx->play("go");
                for (ArcadeCar* c : _all_cars) c->frozen = false;
                freeze_figures(arena);  // figures placed after the set-up
            }
            break;
        }
        case State::FIGHTING:
            _clock += delta;
            if (_clock > 1.0 && countdown_label->is_visible()) countdown_label->set_visible(false);
            _time_left -= delta;
            _check_flames();
            for (auto& f : _fighters)
                if (!f->out && f->car->ball && f->car->ball->get_global_position().y < BattleRules::FALL_Y)
                    _respawn(*f);
            if (_state == State::FIGHTING && _time_left <= 0.0) {
                _time_left = 0.0;
                _end();
            }
            break;
        case State::RESULTS: _clock += delta; break;  // the results' press guard counts on it
    }
    // Flashes run on this node's frame, so leaving the battle mid-flash leaves nothing behind.
    for (auto& f : _fighters) {
        if (f->message_left > 0.0) {
            f->message_left -= delta;
            if (f->message_left <= 0.0 && _state != State::RESULTS && f->message) f->message->set_visible(false);
        }
        if (f->hud) _update_hud(*f);
    }
}

std::vector<FighterScore> BattleController::scores() const { return _kept_scores(); }

const std::vector<FighterScore>& BattleController::_kept_scores() const {
    _scores.clear();
    for (const auto& f : _fighters) _scores.push_back(*f);
    return _scores;
}

int BattleController::rank_of(const Fighter& f) const {
    for (size_t i = 0; i < _fighters.size(); ++i)
        if (_fighters[i].get() == &f) return BattleRules::rank_of(_kept_scores(), int(i), _balloon_mode);
    return 0;
}

// Every frame: the texts go through one kept string and reach a label only when they changed.
void BattleController::_update_hud(Fighter& f) {
    const std::vector<FighterScore>& s = _kept_scores();
    std::string& text = _hud_text;
    if (_balloon_mode) BattleRules::balloon_line(text, f.balloons, Game::BALLOONS);
    else BattleRules::points_line(text, BattleRules::team_score(s, f.team, false), Game::POINTS_TO_WIN);
    show_text(f.lap, text);
    int rank = 0;
    for (size_t i = 0; i < _fighters.size(); ++i)
        if (_fighters[i].get() == &f) rank = BattleRules::rank_of(s, int(i), _balloon_mode);
    BattleRules::place_line(text, rank, BattleRules::rank_count(s));
    show_text(f.place, text);
    BattleRules::time_line(text, _time_left);
    show_text(f.time, text);
    if (_teams) BattleRules::team_line(text, s, _balloon_mode);
    else text.clear();
    show_text(f.team_line, text);
    if (f.speedometer) {
        // An eliminated player watches the car its camera follows.
        const ArcadeCar* shown = f.out && f.camera && f.camera->get_car() ? f.camera->get_car() : f.car;
        f.speedometer->speed_kmh = shown->speed_kmh();
        f.speedometer->max_kmh = shown->max_speed * 3.6 * 1.1;
    }
}

void BattleController::_flash(Fighter& f, const std::string& text, double seconds) {
    if (!f.message) return;
    f.message->set_text(text);
    f.message->set_visible(true);
    f.message_left = seconds;
}

Fighter* BattleController::_fighter_of(const ArcadeCar* car) {
    if (!car) return nullptr;
    for (auto& f : _fighters)
        if (f->car == car) return f.get();
    return nullptr;
}

std::vector<ArcadeCar*> BattleController::_friends_of(const Fighter& f) const {
    std::vector<ArcadeCar*> out;
    for (const auto& o : _fighters)
        if (o.get() != &f && o->team == f.team) out.push_back(o->car);
    return out;
}

// --- The fight

void BattleController::_on_hit_by(ArcadeCar* attacker, Fighter& victim) {
    Fighter* by = _fighter_of(attacker);
    int a = -1, v = -1;
    for (size_t i = 0; i < _fighters.size(); ++i) {
        if (_fighters[i].get() == by) a = int(i);
        if (_fighters[i].get() == &victim) v = int(i);
    }
    std::vector<FighterScore> s = scores();
    const HitResult r =
        BattleRules::hit(s, a, v, _balloon_mode, _state == State::FIGHTING, Game::POINTS_TO_WIN);
    if (!r.counted) return;
    for (size_t i = 0; i < _fighters.size(); ++i) static_cast<FighterScore&>(*_fighters[i]) = s[i];
    if (by && r.flash_attacker && !by->is_ai) _flash(*by, "TREFFER!");
    if (!victim.is_ai) _flash(victim, "GETROFFEN!");
    if (r.pop) _pop_balloon(victim);
    if (r.eliminated) _eliminate(victim);
    if (r.ends) _end();
}

void BattleController::_pop_balloon(Fighter& f) {
    if (!f.balloon_holder || f.balloon_holder->count() == 0) return;
    const Vec3 where = f.balloon_holder->pop();
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("pop", where, 2.0);
    CpuParticles3D* shreds = world->add_child(BattleBursts::pop(f.color));
    shreds->set_global_position(where);
    shreds->restart();
    // The timer's call is tied to the burst: a burst gone with the scene is never touched.
    if (SceneTree* tree = get_tree())
        tree->create_timer(BattleBursts::POP_SECONDS, false)->timeout.connect(shreds, [shreds] { shreds->queue_free(); });
}

void BattleController::_eliminate(Fighter& f) {
    f.out = true;
    if (!f.car->is_exploding()) {
        const Vec3 at = f.car->ball ? f.car->ball->get_global_position() : f.car->get_global_position();
        auto* e = world->add_child(std::make_unique<Explosion>());
        e->set_global_position(at);
        if (Sfx* sfx = Sfx::instance()) sfx->play_at("explosion", at, 4.0);
    }
    f.car->hide();
    f.car->set_process_mode(Node::PROCESS_MODE_DISABLED);
    if (!f.is_ai) _flash(f, "AUSGESCHIEDEN – du schaust zu", OUT_MESSAGE_TIME);
    _retarget_spectators();
}

void BattleController::_retarget_spectators() {
    ArcadeCar* first = nullptr;
    for (auto& f : _fighters)
        if (!f->out) {
            first = f->car;
            break;
        }
    if (!first) return;
    for (auto& f : _fighters)
        if (f->out && f->camera) f->camera->set_car(first);
}

void BattleController::_check_flames() {
    for (auto& f : _fighters) {
        if (f->out || !f->car->is_visible() || !f->car->has_flames() || !f->car->ball) continue;
        const Vec3 p = f->car->ball->get_global_position();
        for (auto& o : _fighters) {
            if (o.get() == f.get() || o->out || o->team == f->team || !o->car->ball) continue;
            if (o->car->is_spinning() || o->car->has_shield() || o->car->has_flames()) continue;
            if (glm::length(o->car->ball->get_global_position() - p) < BattleRules::FLAME_REACH)
                o->car->take_hit(f->car);
        }
    }
}

void BattleController::_respawn(Fighter& f) {
    if (f.out || f.car->is_benched()) return;
    std::vector<Vec3> spots, others;
    for (int i = 0; i < BattleRules::SPAWN_SLOTS; ++i)
        spots.push_back(arena->spawn_transform(i, BattleRules::SPAWN_SLOTS).origin);
    for (auto& o : _fighters)
        if (o.get() != &f && !o->out && o->car->ball) others.push_back(o->car->ball->get_global_position());
    const int slot = BattleRules::respawn_slot(spots, others);
    Transform3D pose = arena->spawn_transform(slot, BattleRules::SPAWN_SLOTS);
    pose.origin.y += BattleRules::RESPAWN_LIFT;
    f.car->bench(pose);
}

void BattleController::_on_item_picked(ArcadeCar* car, bool bomb, const Vec3& where) {
    Fighter* f = _fighter_of(car);
    if (!f || f->out || _state != State::FIGHTING) return;
    Sfx* sfx = Sfx::instance();
    if (bomb) {
        if (sfx) sfx->play_at("crash", where);
        car->take_hit();
        return;
    }
    if (sfx) sfx->play_at("pickup", where);
    ItemWeights weights{{"rocket", 1.3}, {"bomb", 1.0}, {"shield", 0.8}, {"flames", 0.8}};
    Specials::add_to_battle_weights(weights, *car);
    car->give_item(ItemRow::pick_weighted(weights, _rng));
    if (car->vehicle_trait == "paketdienst" && _rng.randf() < ArcadeCar::PARCEL_CHANCE)
        car->give_item(ItemRow::pick_weighted(weights, _rng));
}

void BattleController::_fire_rocket(Fighter& f) {
    auto* rocket = world->add_child(std::make_unique<Rocket>());
    for (ArcadeCar* c : _friends_of(f)) rocket->friends.emplace_back(c);
    rocket->launch(f.car, _all_cars, nullptr, 1.0);
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("launch", rocket->get_global_position());
    rocket->exploded.connect(this, [](Vec3 where) {
        if (Sfx* s = Sfx::instance()) s->play_at("explosion", where, 4.0);
    });
}

void BattleController::_throw_bomb(bool backwards, Fighter& f) {
    auto* bomb = world->add_child(std::make_unique<Bomb>());
    for (ArcadeCar* c : _friends_of(f)) bomb->friends.emplace_back(c);
    bomb->launch(f.car, _all_cars, backwards);
}

// --- The end

void BattleController::_end() {
    if (_state == State::RESULTS) return;
    _state = State::RESULTS;
    countdown_label->set_visible(false);
    Controls::instance().stop_all_rumble();
    for (ArcadeCar* c : _all_cars) c->frozen = true;
    for (auto& f : _fighters)
        if (f->message) f->message->set_visible(false);
    const std::vector<FighterScore> s = scores();
    std::vector<std::string> short_names;
    for (auto& f : _fighters) short_names.push_back(f->short_name);
    title_text = BattleRules::title(s, _balloon_mode, _teams, short_names);
    if (auto* title = unique_node<Label>(this, "Title")) title->set_text(title_text);
    const bool draw = BattleRules::is_draw(s, _balloon_mode);
    bool player_won = false;
    if (!draw) {
        const int winner = BattleRules::sorted_teams(s, _balloon_mode).front();
        for (auto& f : _fighters) {
            if (f->team != winner) continue;
            if (!f->is_ai) player_won = true;
            const Vec3 top = f->car->car_mesh ? f->car->car_mesh->get_global_position() : f->car->get_global_position();
            CpuParticles3D* confetti = world->add_child(BattleBursts::confetti(Features::mobile()));
            confetti->set_global_position(top + Vec3(0.0, 2.0, 0.0));
            confetti->restart();
        }
    }
    if (Sfx* sfx = Sfx::instance()) sfx->play(player_won ? "win" : "finish");
    _fill_results();
    results_layer->set_visible(true);
    // The fire key still down from the fight (or pressed again at once) presses no result button.
    _press_guard.arm(Input::singleton(), _clock);
    if (auto* again = unique_node<Button>(this, "Again")) again->grab_focus();
}

void BattleController::_fill_results() {
    auto* table = unique_node<GridContainer>(this, "Table");
    if (!table) return;
    table->set_columns(4);
    auto cell = [table](const std::string& text, int size, const Color& color) {
        auto* l = table->create_child<Label>("Zelle");
        l->set_text(text);
        l->set_font_size(size);
        l->add_theme_color_override("font_color", color);
    };
    const Color head(0.7f, 0.78f, 0.74f), gold(1.0f, 0.76f, 0.18f), plain(1, 1, 1);
    for (const char* h : {"Platz", "Fahrer", _balloon_mode ? "Ballons" : "Punkte", "Treffer"}) cell(h, 18, head);
    const std::vector<FighterScore> s = scores();
    for (int i : BattleRules::results_order(s, _balloon_mode)) {
        const Fighter& f = *_fighters[size_t(i)];
        const Color c = f.is_ai ? plain : gold;
        std::string name = f.display_name;
        if (_teams && f.team >= 0 && f.team < 2) name += std::string("  ·  ") + BattleRules::TEAM_NAMES[size_t(f.team)];
        cell(std::to_string(BattleRules::rank_of(s, i, _balloon_mode)) + ".", 22, c);
        cell(name, 22, c);
        cell(std::to_string(_balloon_mode ? f.balloons : f.points), 22, c);
        cell(std::to_string(f.hits), 22, c);
    }
}

void BattleController::_go_to(const std::string& path) {
    if (scene_change) {
        scene_change(path);
        return;
    }
    if (SceneTree* tree = get_tree()) tree->change_scene_to(path);
}

void BattleController::_input(const InputEvent& event) {
    if (results_layer && results_layer->is_visible() && _press_guard.swallows(event, _clock)) {
        if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
        return;
    }
    const bool esc = event.type == InputEvent::Type::KEY && event.pressed && !event.echo && event.key == KEY_ESCAPE;
    const bool start =
        event.type == InputEvent::Type::PAD_BUTTON && event.pressed && event.button == PAD_BUTTON_START;
    if ((!esc && !start) || _state == State::RESULTS) return;
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
    _open_pause();
}

void BattleController::_open_pause() {
    if (pause_requested) pause_requested();
    else if (PauseOverlay::open) PauseOverlay::open(this, "Andere Arena");
}
