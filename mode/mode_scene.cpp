/*
 * Shared machinery for the two driving modes: it builds the world, views and cars, binds each
 * player's HUD, and runs countdown, flashes, pause and result buttons while the derived class
 * supplies the rules. Entering the tree runs `_set_up`, and each frame then goes to `step_frame`.
 * The helpers lean on an order: `_build_views` first, since others use `world` and the labels
 * unchecked; then `_add_car`, the dressing of the entrant, `_bind_view`, and last
 * `_add_touch_controls`, which reads the dials the binding collected.
 */
#include "mode/mode_scene.h"

#include "core/audio/sfx.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/tuning.h"
#include "core/input/controls.h"
#include "core/input/touch_controls.h"
#include "core/roster/vehicles.h"
#include "core/ui/pause_overlay.h"
#include "engine/core/features.h"
#include "engine/input/input_event.h"
#include "engine/input/key_codes.h"
#include "engine/render/draw_data.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/label.h"
#include "engine/ui/sub_viewport_container.h"
#include "hud/hi_res_view.h"
#include "hud/hud_layout.h"
#include "hud/minimap.h"
#include "items/special_use.h"
#include "models/paint_jobs.h"
#include "toolkit/speedometer.h"
#include "track/track_scene_loader.h"
#include "vehicle/arcade_car.h"
#include "vehicle/chase_camera.h"
#include "vehicle/skid_marks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

ModeScene::ModeScene(const std::string& name) : Node(name) {}

ModeScene::~ModeScene() = default;

// --- The scene's life

void ModeScene::_ready() {
    // The derived set-up has to come first: it is what creates `world`, under which the draw data
    // is dropped next.
    _set_up();
    // A run that never draws lets the vertex arrays go before the first physics pass builds the
    // colliders' own copies: the scene's peak is then that pass.
    if (Features::never_draws()) drop_draw_data_under(world);
    set_process_priority(100);  // after the cars' frame input
}

void ModeScene::_process(double delta) { step_frame(delta); }

// Rumble belongs to the Controls singleton rather than to this node, so it is stopped explicitly
// when the scene leaves.
void ModeScene::_exit_tree() { Controls::instance().stop_all_rumble(); }

// The scene's own hook wins over the global overlay opener; with neither set, the request does
// nothing.
void ModeScene::_open_pause() {
    if (pause_requested) pause_requested();
    else if (PauseOverlay::open) PauseOverlay::open(this, _pause_other_text());
}

void ModeScene::_go_to(const std::string& path) {
    if (scene_change) {
        scene_change(path);
        return;
    }
    if (SceneTree* tree = get_tree()) tree->change_scene_to(path);
}

// --- Plain helpers

void ModeScene::paint(ArcadeCar& car, const std::string& key) {
    // A car without a body, without a child in it, or whose first child is no Node3D simply stays
    // unpainted.
    if (car.body && car.body->get_child_count() > 0)
        if (auto* model = dynamic_cast<Node3D*>(car.body->get_child(0))) PaintJobs::apply(model, car.vehicle_id, key);
}

// strcmp compares without building a std::string, which the other overload would need for a
// literal. `text` must not be null; a null label is ignored.
void ModeScene::show_text(Label* label, const char* text) {
    if (label && std::strcmp(label->get_text().c_str(), text) != 0) label->set_text(text);
}

void ModeScene::show_text(Label* label, const std::string& text) {
    if (label && label->get_text() != text) label->set_text(text);
}

void ModeScene::flash(PlayerView& view, const std::string& text, double seconds) {
    if (!view.message) return;
    view.message->set_text(text);
    view.message->set_visible(true);
    // Remembered so that `fade_flash` can tell this flash from a text written over it later. A new
    // flash replaces a running one and restarts its time.
    view.message_text = text;
    view.message_left = seconds;
}

// The hide test runs once, in the call where the time crosses zero: 1.2 s with steps of 0.5 leaves
// 0.7, then 0.2, then -0.3 and hides. If `may_hide` is false in that very call, the label stays
// up, because later calls return at the first line.
void ModeScene::fade_flash(PlayerView& view, double delta, bool may_hide) {
    if (view.message_left <= 0.0) return;
    view.message_left -= delta;
    if (view.message_left > 0.0) return;
    if (may_hide && view.message && view.message->get_text() == view.message_text) view.message->set_visible(false);
}

void ModeScene::feed_speedometer(Speedometer* dial, const ArcadeCar& car) {
    if (!dial) return;
    dial->speed_kmh = car.speed_kmh();
    // 3.6 turns m/s into km/h and 1.1 leaves a tenth of headroom on the scale: a `max_speed` of 50
    // gives a dial up to 198.
    dial->max_kmh = car.max_speed * 3.6 * 1.1;
}

std::string ModeScene::player_vehicle(int index) {
    const std::vector<std::string>& chosen = Game::instance().vehicles;
    return index >= 0 && index < int(chosen.size()) ? chosen[size_t(index)] : "racecar";
}

std::string ModeScene::ai_name(const std::vector<std::string>& names, int index) {
    // The fallback counts from 1: index 7 in a list of five names gives "KI 8".
    return index >= 0 && index < int(names.size()) ? names[size_t(index)] : "KI " + std::to_string(index + 1);
}

bool ModeScene::is_back(const InputEvent& event) {
    // Echoes are left out so that holding escape counts as one press, not a stream of them.
    const bool esc = event.type == InputEvent::Type::KEY && event.pressed && !event.echo && event.key == KEY_ESCAPE;
    const bool start =
        event.type == InputEvent::Type::PAD_BUTTON && event.pressed && event.button == PAD_BUTTON_START;
    return esc || start;
}

// --- Set-up

CanvasLayer* ModeScene::_build_views(const std::string& other_text, int columns) {
    world = create_child<Node3D>("World");
    HudLayout::screens(this, views);
    countdown_label = HudLayout::countdown(this);
    help_label = HudLayout::help(this);
    // The results overlay; its content comes with the results.
    return HudLayout::results(this, other_text, columns);
}

void ModeScene::_seed_scene() {
    // A nonzero `seed` makes the draws repeatable. The tree's generator is seeded from the first
    // number of `_rng`, so both follow from one seed yet run separately: a node drawing more from
    // the tree's does not shift the mode's own sequence.
    _rng = Rng(seed != 0 ? seed : Rng::chance().randi());
    if (SceneTree* tree = get_tree()) tree->rng().set_seed(_rng.randi());
}

// The header's `_load_into_world` template goes through this function, which keeps the loader's
// include out of the header.
std::unique_ptr<Node> ModeScene::_load_scene(const std::string& path) { return TrackSceneLoader::load(path); }

void ModeScene::_show_views(int players) {
    // Both views are set each time, not just the hidden ones, so a later call with more players
    // also takes back the unused mark.
    for (int i = 0; i < 2; ++i) {
        if (!views[i]) continue;
        views[i]->set_visible(i < players);
        // A view no player looks at keeps no picture (1280 x 720, 3.7 MB).
        if (auto* vp = views[i]->find_child_as<SubViewport>("Viewport", true)) vp->set_picture_unused(i >= players);
    }
}

// `world` owns the car; the returned pointer only borrows it. The id and `before_tree` are applied
// before `add_child`, and the skid marks, frozen flag, device and pose are written after the
// callback, so values it gives those are overwritten.
ArcadeCar* ModeScene::_add_car(const std::string& vehicle_id, SkidMarks* skids, const Transform3D& pose,
                               const std::function<void(ArcadeCar&)>& before_tree) {
    auto scene = ArcadeCar::instantiate_scene();
    scene->vehicle_id = vehicle_id;
    if (before_tree) before_tree(*scene);
    scene->skids = skids;
    scene->frozen = true;
    scene->device.clear();
    scene->set_transform(pose);
    return world->add_child(std::move(scene));
}

// `e.car` must already be set, as it is used unchecked; the same holds for `_dress_player`.
void ModeScene::_dress_ai(Entrant& e, const VehicleRow& vehicle, const std::string& name, int difficulty) {
    e.is_ai = true;
    e.short_name = name;
    e.display_name = name + "  (" + vehicle.name + ")";
    e.car->apply_tuning(Tuning::ai_parts(vehicle.id, difficulty));
}

void ModeScene::_dress_player(Entrant& e, int index, const std::string& vehicle_id, const std::string& device) {
    ArcadeCar& car = *e.car;
    car.device = device;
    // The pilot list may be shorter than the number of players; a missing or null entry leaves the
    // car's autopilot as it was.
    if (index < int(player_pilots.size()) && player_pilots[size_t(index)]) car.autopilot = player_pilots[size_t(index)];
    car.special_override = Game::instance().special_of(index, vehicle_id);
    car.apply_tuning(Tuning::of_player(index, vehicle_id));
    // The high scores number players from 1, so index 0 asks for player 1's last name.
    e.short_name = Highscores::instance().last_name(index + 1);
    e.display_name = e.short_name + "  (" + Vehicles::find(vehicle_id).name + ")";
}

// Runs after `_dress_player`, because it reads the car's device and the entrant's short name.
void ModeScene::_bind_view(Entrant& e, int view, bool split, PlayerView& out) {
    const bool touch = e.car->device == Controls::TOUCH;
    SubViewport* vp = HiResView::prepare(views[view]);
    if (!vp) {
        // The null entry still counts as a touch player, so the on-screen pad gets built even
        // though there is no dial to make room for.
        if (touch) _touch_dials.push_back(nullptr);
        return;
    }
    e.hud = vp;
    // The viewport is the receiver as well as the captured pointer, so the connection is tied to
    // the object it tints.
    e.car->screen_tint.connect(vp, [vp](Color color, double seconds) { SpecialUse::tint(vp, color, seconds); });
    vp->set_audio_listener_enabled(true);
    out.camera = dynamic_cast<ChaseCamera*>(vp->get_node_or_null("ChaseCamera"));
    out.name = vp->get_node_as<Label>("PlayerName");
    out.lap = vp->get_node_as<Label>("Lap");
    out.time = vp->get_node_as<Label>("Time");
    out.lap_times = vp->get_node_as<Label>("LapTimes");
    out.place = vp->get_node_as<Label>("Place");
    out.message = vp->get_node_as<Label>("Message");
    out.wrong_way = vp->get_node_as<Label>("WrongWay");
    out.rockets = vp->get_node_as<Label>("Rockets");
    out.minimap = vp->get_node_as<Minimap>("Minimap");
    out.speedometer = vp->get_node_as<Speedometer>("Speedometer");
    if (touch) _touch_dials.push_back(out.speedometer);
    if (ChaseCamera* cam = out.camera) {
        if (split) HudLayout::split_camera(cam);
        cam->set_car(e.car);
        // Tied to the camera: a car outliving the scene shakes nothing that is gone.
        e.car->hit_taken.connect(cam, [cam] { cam->shake(0.9); });
        // Landings shake in proportion to their strength, at half weight: 0.6 gives 0.3, against
        // the fixed 0.9 of a hit.
        e.car->landed.connect(cam, [cam](double strength) { cam->shake(strength * 0.5); });
    }
    // Minimap in the view's top-right corner, speedometer in its bottom-left one.
    if (split) HudLayout::split_widgets(vp);
    if (out.name) {
        out.name->set_text(e.short_name);
        out.name->set_visible(split);
    }
    // One player: the lines move up into the name's place (before the item bar takes the place
    // of "Rockets").
    if (!split) HudLayout::close_name_gap(vp);
    if (out.message) out.message->set_visible(false);
    if (out.wrong_way) out.wrong_way->set_visible(false);
}

void ModeScene::_add_touch_controls() {
    // An empty list means no touch player was bound. Otherwise a single pad is made, however many
    // dials there are.
    if (_touch_dials.empty()) return;
    auto* touch = create_child<TouchControls>();
    touch->menu_requested.connect(this, [this] { _open_pause(); });
    // The pad's buttons leave room for a touch player's speed dial (also in split screen).
    for (Speedometer* dial : _touch_dials)
        if (dial) touch->make_room(dial);
}

void ModeScene::_connect_choices(const std::string& again_scene, std::function<void()> menu) {
    // The path is captured by value, since the press comes long after this call's argument may be
    // gone. A button that isn't found is skipped.
    if (auto* b = unique_node<Button>(this, "Again")) b->pressed.connect(this, [this, again_scene] { _go_to(again_scene); });
    if (auto* b = unique_node<Button>(this, "OtherTrack"))
        b->pressed.connect(this, [this] { _go_to(TRACK_SELECT_SCENE); });
    if (!menu) menu = [this] { _go_to(MENU_SCENE); };
    if (auto* b = unique_node<Button>(this, "Menu")) b->pressed.connect(this, std::move(menu));
}

void ModeScene::_ready_to_count(CanvasLayer* results) {
    help_label->set_text(Controls::help_text());
    // The empty text also primes `_count_down`, which takes the label's text as its memory: the
    // first number then differs and beeps.
    countdown_label->set_text("");
    if (results) results->set_visible(false);
}

// --- Per frame

int ModeScene::_count_down(double left) {
    // Rounding up shows each number for a full second: 3.0 and 2.1 give 3, 2.0 gives 2, 0.4 gives
    // 1. Call it only while `left` is above 0, as 0 would itself be shown and beeped.
    const int number = int(std::ceil(left));
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (countdown_label->get_text() == text) return 0;
    if (Sfx* sfx = Sfx::instance()) sfx->play("beep");
    countdown_label->set_text(text);
    return number;
}

void ModeScene::_show_go() {
    countdown_label->set_text("LOS!");
    if (Sfx* sfx = Sfx::instance()) sfx->play("go");
}

void ModeScene::_hide_go(double clock) {
    // `clock` is measured against GO_SHOWN, so it has to count from the start signal; at exactly
    // 1.0 the text still stands. The visibility test keeps later frames from hiding it again.
    if (clock > GO_SHOWN && countdown_label->is_visible()) countdown_label->set_visible(false);
}

bool ModeScene::_results_swallow(const InputEvent& event, const CanvasLayer* results, double clock) {
    // The guard is asked only while the results are visible, so presses during play never reach it
    // from here.
    if (!results || !results->is_visible() || !_press_guard.swallows(event, clock)) return false;
    _input_handled();
    return true;
}

void ModeScene::_input_handled() {
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
}

// The result tells `_open_box` whether the box is used up: true after a bomb, so no item is given,
// false when `give` should follow.
bool ModeScene::_box_bomb(ArcadeCar* car, bool bomb, const Vec3& where) {
    Sfx* sfx = Sfx::instance();
    if (bomb) {
        if (sfx) sfx->play_at("crash", where);
        car->take_hit();
        return true;
    }
    if (sfx) sfx->play_at("pickup", where);
    return false;
}

bool ModeScene::_parcel_bonus(const ArcadeCar& car) {
    // The trait is tested first, so other cars draw nothing from `_rng` and leave the seeded
    // sequence untouched.
    return car.vehicle_trait == "paketdienst" && _rng.randf() < ArcadeCar::PARCEL_CHANCE;
}

void ModeScene::_boom_on(Signal<Vec3>& exploded) {
    exploded.connect(this, [](Vec3 where) {
        // The sound player is looked up at each explosion instead of being captured, since there
        // may be none at that moment.
        if (Sfx* s = Sfx::instance()) s->play_at("explosion", where, 4.0);
    });
}
