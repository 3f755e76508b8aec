/*
 * Runs one battle from the chosen settings to the results table. Set-up turns a lineup into cars,
 * records, AI drivers and item rows; after that step_frame moves the state from countdown to fight
 * to results, while car signals bring in hits, shots and falls between frames. A hit goes as a
 * copy of the scores through BattleRules, and the answer is written back and played out as
 * balloons, explosions and messages. The lists of fighters, cars and scores share one order, so an
 * index found in one is used in the others, and eliminated fighters stay in them.
 */
#include "battle/battle_controller.h"

#include "battle/arenas/battle_arena.h"
#include "battle/balloons.h"
#include "battle/battle_bursts.h"
#include "core/game/ai_names.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "core/roster/vehicles.h"
#include "engine/core/features.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/scene/scene_tree_timer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "hud/minimap.h"
#include "items/bomb.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "items/rocket.h"
#include "items/special_use.h"
#include "models/paint_jobs.h"
#include "track/race_track.h"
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
#include <limits>

namespace {

// Nobody sees the crowd of a headless battle (tests, tools, the server's rules): its skinned
// figures stop animating.
void freeze_figures(Node* root) {
    // Called again at the start signal, because figures may have been added under the arena since
    // set-up.
    if (Features::headless()) RaceTrack::freeze_figures_under(root);
}

}  // namespace

BattleController::BattleController() : ModeScene("Battle") { _build_scene(); }

// Defined here and not in the header, where BattleAi is only declared: destroying the unique_ptrs
// in _drivers needs the complete type.
BattleController::~BattleController() = default;

void BattleController::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::unique_ptr<Node>(std::make_unique<BattleController>()); });
}

// --- The scene

void BattleController::_build_scene() {
    results_layer = _build_views("Andere Arena", 4);
    // Battles keep no records: no record news, no name entry, no board.
    auto* name_edit = unique_node<Label>(this, "NamePrompt")->get_parent()->create_child<LineEdit>("NameEdit");
    // The unique name and the owner are set before the loop below, which looks the LineEdit up by
    // that name. A name that is not found is skipped.
    name_edit->set_unique_name_in_owner(true);
    name_edit->set_owner(this);
    for (const char* hidden : {"NamePrompt", "NameEdit", "Board"})
        if (auto* c = unique_node<Control>(this, hidden)) c->set_visible(false);
}

// --- Set-up

void BattleController::_set_up() {
    Game& game = Game::instance();
    // One seed for the whole battle: its own draws and every chance its scene's nodes take.
    _seed_scene();
    // A stored index outside the table is pulled to its nearest end: -1 picks the first arena, one
    // past the end picks the last.
    const size_t index = size_t(std::clamp(game.arena_index, 0, int(Game::ARENAS.size()) - 1));
    const ArenaRow& row = Game::ARENAS[index];
    arena = _load_into_world<BattleArena>(row.scene);
    if (!arena) {
        std::fprintf(stderr, "Arena: '%s' nicht ladbar\n", row.scene.c_str());
        // Leaves _started false, so step_frame does nothing from here on and never touches the
        // null arena.
        return;
    }
    freeze_figures(arena);

    _balloon_mode = game.battle_mode == "balloons";
    _time_left = Game::BATTLE_TIME;
    const BattleLineup lineup =
        BattleRules::lineup(Controls::instance().players, game.opponents, game.battle_teams, Game::MAX_DRIVERS);
    _split = lineup.split;
    _teams = lineup.teams;
    // Created before the fighters, because _spawn hands it to each car.
    _skids = world->create_child<SkidMarks>("SkidMarks");
    _set_up_fighters(lineup, std::clamp(game.difficulty, 0, 2));
    // Fills _all_cars in the order of _fighters. Everything below that pairs cars with colours or
    // scores by index relies on this.
    for (auto& f : _fighters) {
        _all_cars.push_back(f->car);
        if (_balloon_mode) {
            f->balloons = Game::BALLOONS;
            f->balloon_holder = Balloons::create(f->car, f->color, Game::BALLOONS);
        }
    }
    for (const Transform3D& spot : arena->item_spots()) {
        auto* row = world->add_child(std::make_unique<ItemRow>());
        // Each row gets its own seed from the battle's generator. The order of draws matters:
        // adding one earlier in the set-up changes names, vehicles, paints or row seeds of a
        // battle with the same seed.
        row->setup(spot, _rng.randi());
        row->picked.connect(this, [this](ArcadeCar* car, bool bomb, Vec3 where) { _on_item_picked(car, bomb, where); });
        _rows.push_back(row);
    }
    // A second pass, since a driver needs the full list of rows and cars, which exist only now.
    // The others list includes the driver's own car; the enemies list leaves out its whole team,
    // itself included.
    for (auto& f : _fighters) {
        if (f->driver) {
            f->driver->rows.assign(_rows.begin(), _rows.end());
            f->driver->others.assign(_all_cars.begin(), _all_cars.end());
            for (auto& o : _fighters)
                if (o->team != f->team) f->driver->enemies.emplace_back(o->car);
        }
        if (f->rockets) ItemBar::replace(f->rockets, f->car, _split);
    }
    const std::vector<Color> colors = colors_of(_fighters);
    for (auto& f : _fighters)
        if (f->minimap) f->minimap->setup_arena(arena, _all_cars, colors, f->car);
    _add_touch_controls();
    _ready_to_count(results_layer);
    _connect_choices(SCENE);
    _state = State::COUNTDOWN;
    _countdown = COUNTDOWN_SECONDS;
    // Set last, so a frame step can only run on a finished set-up.
    _started = true;
}

// The AI opponents first, then the players.
void BattleController::_set_up_fighters(const BattleLineup& lineup, int d) {
    // The spawn layout depends on the number of all fighters, so both loops pass the same total.
    const int total = int(lineup.fighters.size());
    // Opponents with the same vehicle get different paints while any are left.
    Dictionary paints_taken;
    const std::vector<std::string> names = AiNames::pick(lineup.opponents, _rng);
    // AI and players take separate passes because the views are shown in between, and the players'
    // fighters are bound to them. The lineup already lists the AI first, so _fighters still ends
    // up in lineup order and matches the spawn numbers.
    for (const FighterPlan& plan : lineup.fighters) {
        if (!plan.is_ai) continue;
        const VehicleRow& vehicle = AiDriver::pick_vehicle(d, _rng);
        Fighter& f = _spawn(vehicle.id, plan.spawn, total);
        _dress_ai(f, vehicle, ai_name(names, plan.index), d);
        f.team = plan.team;
        f.color = plan.color;
        paint(*f.car, PaintJobs::pick_for_ai(vehicle.id, paints_taken, _rng));
        auto driver = std::make_unique<BattleAi>(_rng);
        driver->arena = arena;
        driver->difficulty = d;
        driver->base_max_speed = f.car->max_speed;
        // The car and the record only borrow the driver; _drivers owns it and keeps it alive as
        // long as the controller.
        f.car->autopilot = driver.get();
        f.driver = driver.get();
        _drivers.push_back(std::move(driver));
        f.car->setup_engine_sound(true, _split);
    }
    _show_views(int(lineup.devices.size()));
    for (const FighterPlan& plan : lineup.fighters) {
        if (plan.is_ai) continue;
        const int i = plan.index;
        const std::string vehicle_id = player_vehicle(i);
        Fighter& f = _spawn(vehicle_id, plan.spawn, total);
        _dress_player(f, i, vehicle_id, lineup.devices[size_t(i)]);
        paint(*f.car, PaintJobs::of_player(i));
        f.team = plan.team;
        f.color = plan.color;
        _bind_view(f, i, _split, f);  // the fighter keeps its own view's widgets
        f.car->setup_engine_sound(false, _split);
    }
}

// Puts a car on its spawn place, wires its signals to a new record and appends that record to
// _fighters. The returned reference stays good while the list grows, because each record has its
// own heap allocation. Team and colour are still unset here; the caller fills them in.
Fighter& BattleController::_spawn(const std::string& vehicle_id, int spawn_index, int total) {
    Transform3D pose = arena->spawn_transform(spawn_index, total);
    pose.origin.y += 1.1;
    ArcadeCar* car = _add_car(vehicle_id, _skids, pose);
    auto fighter = std::make_unique<Fighter>();
    fighter->car = car;
    // The lambdas below keep this plain pointer, so a record must not be removed from _fighters
    // while its car can still send signals.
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

// --- Per frame

void BattleController::step_frame(double delta) {
    // Frames can come before set-up is done, or after it gave up on the arena.
    if (!_started) return;
    switch (_state) {
        case State::COUNTDOWN: {
            // The frame that reaches zero only switches the state; the fight's clock and time
            // start moving in the next one.
            _countdown -= delta;
            if (_countdown > 0.0) {
                _count_down(_countdown);
            } else {
                _state = State::FIGHTING;
                _show_go();
                for (ArcadeCar* c : _all_cars) c->frozen = false;
                freeze_figures(arena);  // figures placed after the set-up
            }
            break;
        }
        case State::FIGHTING:
            _clock += delta;
            _hide_go(_clock);
            _time_left -= delta;
            // Flames run before the time check. A flame hit can settle the battle through
            // _on_hit_by, which is why the state is tested again below before the time may end it.
            _check_flames();
            for (auto& f : _fighters)
                if (!f->out && f->car->ball && f->car->ball->get_global_position().y < BattleRules::FALL_Y)
                    _respawn(*f);
            if (_state == State::FIGHTING && _time_left <= 0.0) {
                _time_left = 0.0;
                _end();
            }
            break;
        // The pause after the end is measured on the same clock the fight used, so it must not be
        // reset between the two.
        case State::RESULTS: _clock += delta; break;  // the results' press guard counts on it
    }
    // Flashes run on this node's frame, so leaving the battle mid-flash leaves nothing behind.
    for (auto& f : _fighters) {
        fade_flash(*f, delta, _state != State::RESULTS);
        if (f->hud) _update_hud(*f);
    }
}

std::vector<FighterScore> BattleController::scores() const { return _kept_scores(); }

// Copies the FighterScore part of each record into one reused vector. The reference shows the
// scores as of this call and is overwritten by the next one, so code that changes scores or keeps
// them for longer takes the copy from scores().
const std::vector<FighterScore>& BattleController::_kept_scores() const {
    _scores.clear();
    for (const auto& f : _fighters) _scores.push_back(*f);
    return _scores;
}

int BattleController::rank_of(const Fighter& f) const {
    for (size_t i = 0; i < _fighters.size(); ++i)
        if (_fighters[i].get() == &f) return BattleRules::rank_of(_kept_scores(), int(i), _balloon_mode);
    // Place 0 means the record does not belong to this battle; real places start at 1.
    return 0;
}

// Every frame: the texts go through one kept string and reach a label only when they changed.
void BattleController::_update_hud(Fighter& f) {
    // The reference is used for the whole update, so nothing in here may change a score halfway.
    const std::vector<FighterScore>& s = _kept_scores();
    std::string& text = _hud_text;
    if (_balloon_mode) BattleRules::balloon_line(text, f.balloons, Game::BALLOONS);
    else BattleRules::points_line(text, BattleRules::team_score(s, f.team, false), Game::POINTS_TO_WIN);
    show_text(f.lap, text);
    int rank = 0;
    // Searches the index itself instead of calling rank_of(f), which would refill the same kept
    // scores a second time.
    for (size_t i = 0; i < _fighters.size(); ++i)
        if (_fighters[i].get() == &f) rank = BattleRules::rank_of(s, int(i), _balloon_mode);
    BattleRules::place_line(text, rank, BattleRules::rank_count(s));
    show_text(f.place, text);
    BattleRules::time_line(text, _time_left);
    show_text(f.time, text);
    if (_teams) BattleRules::team_line(text, s, _balloon_mode);
    else text.clear();
    show_text(f.lap_times, text);  // the team line
    // An eliminated player watches the car its camera follows.
    const ArcadeCar* shown = f.out && f.camera && f.camera->get_car() ? f.camera->get_car() : f.car;
    feed_speedometer(f.speedometer, *shown);
}

void BattleController::_flash(Fighter& f, const std::string& text, double seconds) { flash(f, text, seconds); }

Fighter* BattleController::_fighter_of(const ArcadeCar* car) { return record_of(_fighters, car); }

// Built anew at each call from the current teams. Eliminated teammates are included, the fighter
// itself is not. Without team play each fighter has a team of its own and the list is empty.
std::vector<ArcadeCar*> BattleController::_friends_of(const Fighter& f) const {
    std::vector<ArcadeCar*> out;
    for (const auto& o : _fighters)
        if (o.get() != &f && o->team == f.team) out.push_back(o->car);
    return out;
}

// --- The fight

void BattleController::_on_hit_by(ArcadeCar* attacker, Fighter& victim) {
    // A fall arrives with a null attacker. Without a matching record a stays -1, which the rules
    // read as a hit nobody gets credit for.
    Fighter* by = _fighter_of(attacker);
    int a = -1, v = -1;
    for (size_t i = 0; i < _fighters.size(); ++i) {
        if (_fighters[i].get() == by) a = int(i);
        if (_fighters[i].get() == &victim) v = int(i);
    }
    // The rules work on a copy. Only the score part is written back below, so the car, view and
    // driver in the record are left alone.
    std::vector<FighterScore> s = scores();
    const HitResult r =
        BattleRules::hit(s, a, v, _balloon_mode, _state == State::FIGHTING, Game::POINTS_TO_WIN);
    // Hits on teammates, on eliminated fighters and outside the fight stop here, before any sound
    // or message.
    if (!r.counted) return;
    for (size_t i = 0; i < _fighters.size(); ++i) static_cast<FighterScore&>(*_fighters[i]) = s[i];
    if (by && r.flash_attacker && !by->is_ai) _flash(*by, "TREFFER!");
    if (!victim.is_ai) _flash(victim, "GETROFFEN!");
    // The order counts: the balloon bursts while its car is still shown, then the car leaves, and
    // the end comes last so that its results see all of it. A last balloon with one team left runs
    // all three: pop, eliminated, ends.
    if (r.pop) _pop_balloon(victim);
    if (r.eliminated) _eliminate(victim);
    if (r.ends) _end();
}

void BattleController::_pop_balloon(Fighter& f) {
    // There is no holder in a points battle, and an empty cluster would only return its own
    // position.
    if (!f.balloon_holder || f.balloon_holder->count() == 0) return;
    const Vec3 where = f.balloon_holder->pop();
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("pop", where, 2.0);
    CpuParticles3D* shreds = world->add_child(BattleBursts::pop(f.color));
    // The node is placed first and restarted after, so the shreds start at the balloon and not at
    // the world's origin.
    shreds->set_global_position(where);
    shreds->restart();
    // The timer's call is tied to the burst: a burst gone with the scene is never touched.
    if (SceneTree* tree = get_tree())
        tree->create_timer(BattleBursts::POP_SECONDS, false)->timeout.connect(shreds, [shreds] { shreds->queue_free(); });
}

void BattleController::_eliminate(Fighter& f) {
    f.out = true;
    // A car that is already exploding shows its own blast, so a second one is not added.
    if (!f.car->is_exploding()) {
        const Vec3 at = f.car->ball ? f.car->ball->get_global_position() : f.car->get_global_position();
        auto* e = world->add_child(std::make_unique<Explosion>());
        e->set_global_position(at);
        if (Sfx* sfx = Sfx::instance()) sfx->play_at("explosion", at, 4.0);
    }
    // The car is hidden and stopped but not freed: _all_cars, the drivers and the minimap still
    // hold pointers to it, and its record is needed for the results.
    f.car->hide();
    f.car->set_process_mode(Node::PROCESS_MODE_DISABLED);
    if (!f.is_ai) _flash(f, "AUSGESCHIEDEN – du schaust zu", OUT_MESSAGE_TIME);
    _retarget_spectators();
}

// Points the camera of each eliminated player at the first fighter still in. It runs at every
// elimination, so someone watching a car that has just gone out moves on to the next. AI fighters
// come first in the list, so players are watched only once no AI is left.
void BattleController::_retarget_spectators() {
    ArcadeCar* first = nullptr;
    for (auto& f : _fighters)
        if (!f->out) {
            first = f->car;
            break;
        }
    // With nobody left in, the cameras stay on the car they had.
    if (!first) return;
    for (auto& f : _fighters)
        if (f->out && f->camera) f->camera->set_car(first);
}

// Tests each burning car against each opponent by the distance between their balls. A victim that
// is spinning, shielded or burning itself is passed over, so touching cars do not score again in
// every frame of a spin, and two burning cars do not hurt each other.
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
    // The fall check calls this in each frame the ball is below FALL_Y; a car already benched is
    // left alone, so its wait is not started again.
    if (f.out || f.car->is_benched()) return;
    std::vector<Vec3> spots, others;
    // The slots are laid out for SPAWN_SLOTS and not for the number of fighters. The same count
    // must be used again below, or the chosen index could mean a different place.
    for (int i = 0; i < BattleRules::SPAWN_SLOTS; ++i)
        spots.push_back(arena->spawn_transform(i, BattleRules::SPAWN_SLOTS).origin);
    // Only fighters still in count as neighbours, so the hidden car of an eliminated one blocks no
    // slot.
    for (auto& o : _fighters)
        if (o.get() != &f && !o->out && o->car->ball) others.push_back(o->car->ball->get_global_position());
    const int slot = BattleRules::respawn_slot(spots, others);
    Transform3D pose = arena->spawn_transform(slot, BattleRules::SPAWN_SLOTS);
    pose.origin.y += BattleRules::RESPAWN_LIFT;
    f.car->bench(pose);
}

void BattleController::_on_item_picked(ArcadeCar* car, bool bomb, const Vec3& where) {
    Fighter* f = _fighter_of(car);
    // A pick-up by an unknown or eliminated car, or one outside the fight, gives nothing.
    if (!f || f->out || _state != State::FIGHTING) return;
    ItemWeights weights{{"rocket", 1.3}, {"bomb", 1.0}, {"shield", 0.8}, {"flames", 0.8}};
    Specials::add_to_battle_weights(weights, *car);
    // The callback borrows the local weights by reference, so it may run only inside this call and
    // must not be stored for later.
    _open_box(car, bomb, where, [this, car, &weights] { car->give_item(ItemRow::pick_weighted(weights, _rng)); });
}

void BattleController::_fire_rocket(Fighter& f) {
    auto* rocket = world->add_child(std::make_unique<Rocket>());
    // The teammates go in before the launch, so the rocket knows them from its first step.
    for (ArcadeCar* c : _friends_of(f)) rocket->friends.emplace_back(c);
    rocket->launch(f.car, _all_cars, nullptr, 1.0);
    // Read after the launch, since the new node has been given no position here before it.
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("launch", rocket->get_global_position());
    _boom_on(rocket->exploded);
}

void BattleController::_throw_bomb(bool backwards, Fighter& f) {
    auto* bomb = world->add_child(std::make_unique<Bomb>());
    for (ArcadeCar* c : _friends_of(f)) bomb->friends.emplace_back(c);
    bomb->launch(f.car, _all_cars, backwards);
}

// --- The end

void BattleController::_end() {
    // The last hit and the clock can both call for the end; the first one wins and the table is
    // filled once.
    if (_state == State::RESULTS) return;
    _state = State::RESULTS;
    countdown_label->set_visible(false);
    Controls::instance().stop_all_rumble();
    for (ArcadeCar* c : _all_cars) c->frozen = true;
    for (auto& f : _fighters)
        if (f->message) f->message->set_visible(false);
    const std::vector<FighterScore> s = scores();
    // Collected in the order of the scores, because the title looks the winner's name up by index.
    std::vector<std::string> short_names;
    for (auto& f : _fighters) short_names.push_back(f->short_name);
    title_text = BattleRules::title(s, _balloon_mode, _teams, short_names);
    if (auto* title = unique_node<Label>(this, "Title")) title->set_text(title_text);
    const bool draw = BattleRules::is_draw(s, _balloon_mode);
    bool player_won = false;
    // A draw gets no confetti and the plain finishing sound.
    if (!draw) {
        const int winner = BattleRules::sorted_teams(s, _balloon_mode).front();
        // Confetti rises over each car of the winning team, also one that was eliminated on the
        // way. One human among them is enough for the winning sound.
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

// Fills the grid with a header and one row per fighter, cell by cell. The four calls per row have
// to match the four columns, and since cells are only ever added, a second call would append the
// table again.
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
    // The order holds indices into the scores, which are the same as those into _fighters.
    for (int i : BattleRules::results_order(s, _balloon_mode)) {
        const Fighter& f = *_fighters[size_t(i)];
        const Color c = f.is_ai ? plain : gold;
        std::string name = f.display_name;
        if (_teams && f.team >= 0 && f.team < 2) name += std::string("  ·  ") + BattleRules::TEAM_NAMES[size_t(f.team)];
        // Teammates share a place and tied teams do too, so a number can repeat: places may run 1,
        // 1, 3.
        cell(std::to_string(BattleRules::rank_of(s, i, _balloon_mode)) + ".", 22, c);
        cell(name, 22, c);
        cell(std::to_string(_balloon_mode ? f.balloons : f.points), 22, c);
        cell(std::to_string(f.hits), 22, c);
    }
}

void BattleController::_input(const InputEvent& event) {
    // The results screen gets the event first. After that the back key opens the pause during
    // countdown and fight, but not once the results are up.
    if (_results_swallow(event, results_layer, _clock)) return;
    if (!is_back(event) || _state == State::RESULTS) return;
    _input_handled();
    _open_pause();
}

std::string BattleController::_pause_other_text() const { return "Andere Arena"; }
