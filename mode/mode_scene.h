#pragma once
// The root both mode scenes are built on: the race ("scenes/race") and the battle
// ("scenes/battle") share how they are made and run around their own rules. Here live the scene's
// named nodes (World, the two views, countdown, help and results overlay), the scene's seeded
// generator, the cars and how a driver is dressed (names, tuning, paint), a player's view with
// its camera and HUD widgets, the touch pad, the countdown, flashes, pause, the back key and the
// result buttons. Every connection a car's signal makes here is tied to a receiver of the scene,
// so a car outliving the scene never reaches its records.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"
#include "engine/ui/press_guard.h"
#include "mode/entrant.h"
#include "mode/player_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ArcadeCar;
class Autopilot;
class CanvasLayer;
class InputEvent;
class Label;
class SkidMarks;
class Speedometer;
class SubViewportContainer;
struct VehicleRow;

class ModeScene : public Node {
public:
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* TRACK_SELECT_SCENE = "scenes/track_select";
    static constexpr double COUNTDOWN_SECONDS = 3.0;
    static constexpr double MESSAGE_TIME = 1.2;
    static constexpr double GO_SHOWN = 1.0;  // "LOS!" stays this long

    ~ModeScene() override;

    // --- Settings before the scene enters the tree (tools and tests)
    // Scripted drivers for the players' cars, by player index (null entries: the device drives).
    std::vector<Autopilot*> player_pilots;
    // Seed of every chance the scene takes (0: a fresh one at random).
    uint64_t seed = 0;
    // Where the results lead: called with a scene path instead of changing the tree's scene.
    std::function<void(const std::string&)> scene_change;
    // The back key outside the results: the pause overlay opens through this.
    std::function<void()> pause_requested;

    // --- Scene nodes (built by the constructor)
    Node3D* world = nullptr;
    SubViewportContainer* views[2] = {nullptr, nullptr};
    Label* countdown_label = nullptr;
    Label* help_label = nullptr;

    std::vector<ArcadeCar*> _all_cars;  // every driver's car, in the records' order
    PressGuard _press_guard;            // the results take no press left over from play

    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;
    // One frame of the mode's rules.
    virtual void step_frame(double delta) = 0;

    // The pause overlay (the back key during play, the touch pad's pause button).
    void _open_pause();
    // A result button's way on: `scene_change` when set, else the tree's scene change.
    void _go_to(const std::string& path);

    // --- Plain helpers of both modes
    // Paints the car's model (the first child of its body) in paint job `key`.
    static void paint(ArcadeCar& car, const std::string& key);
    // Text into a label only when it changed (the per-frame HUD stays free of allocations).
    static void show_text(Label* label, const char* text);
    static void show_text(Label* label, const std::string& text);
    // A flash in the view's "Message" for `seconds`; fade_flash counts it down and hides it at its
    // end unless `may_hide` is false or another text took its place.
    static void flash(PlayerView& view, const std::string& text, double seconds);
    static void fade_flash(PlayerView& view, double delta, bool may_hide);
    // The speed dial shows `car`.
    static void feed_speedometer(Speedometer* dial, const ArcadeCar& car);
    // The player's vehicle: entry `index` of the game's choices, "racecar" when there is none.
    static std::string player_vehicle(int index);
    // The AI name `index` of `names`, "KI n" past their end.
    static std::string ai_name(const std::vector<std::string>& names, int index);
    // Whether the event is the back key (escape or a pad's Start), pressed now.
    static bool is_back(const InputEvent& event);
    template <class T>
    static T* unique_node(Node* root, const char* name) {
        return dynamic_cast<T*>(root->get_node_or_null(std::string("%") + name));
    }
    // The record of `car` among `records`, or null.
    template <class Record>
    static Record* record_of(const std::vector<std::unique_ptr<Record>>& records, const ArcadeCar* car) {
        if (!car) return nullptr;
        for (const auto& r : records)
            if (r->car == car) return r.get();
        return nullptr;
    }
    // The records' colours in their order (index k is the dot of car k on every minimap).
    template <class Record>
    static std::vector<Color> colors_of(const std::vector<std::unique_ptr<Record>>& records) {
        std::vector<Color> out;
        for (const auto& r : records) out.push_back(r->color);
        return out;
    }

protected:
    explicit ModeScene(const std::string& name);

    // The mode's own set-up when the scene enters the tree.
    virtual void _set_up() = 0;
    // The label of the pause overlay's other-track button.
    virtual std::string _pause_other_text() const = 0;

    // "World", "Screens" with the two views, "Countdown", "Help" and the results overlay (its
    // other-track button reading `other_text`, its table of `columns`); returns the overlay.
    CanvasLayer* _build_views(const std::string& other_text, int columns);
    // One seed for the whole scene: the mode's own draws and every chance its nodes take.
    void _seed_scene();
    // The scene at `path` under "World" when its root is a `Root`; null (and nothing added) else.
    template <class Root>
    Root* _load_into_world(const std::string& path) {
        std::unique_ptr<Node> scene = _load_scene(path);
        if (!scene || !dynamic_cast<Root*>(scene.get())) return nullptr;
        return static_cast<Root*>(world->add_child(std::move(scene)));
    }
    // The views of `players` players show, the others hide.
    void _show_views(int players);
    // A frozen car of `vehicle_id` at `pose` under "World" on the shared skid marks, without a
    // device; `before_tree` sets what the car needs before it builds itself.
    ArcadeCar* _add_car(const std::string& vehicle_id, SkidMarks* skids, const Transform3D& pose,
                        const std::function<void(ArcadeCar&)>& before_tree = {});
    // An AI driver's names and tuning.
    void _dress_ai(Entrant& e, const VehicleRow& vehicle, const std::string& name, int difficulty);
    // Player `index`'s device (or scripted driver), special, tuning and names.
    void _dress_player(Entrant& e, int index, const std::string& vehicle_id, const std::string& device);
    // Player `e` gets view `view` as its HUD: the camera follows the car and shakes with its hits and
    // landings, the name shows in split screen, the widgets sit in their corners, the flash and the
    // wrong-way warning are hidden; `out` receives the widgets.
    void _bind_view(Entrant& e, int view, bool split, PlayerView& out);
    // With a touch player among the bound views: the on-screen pad, its pause button opening the
    // pause overlay, and room for each touch player's speed dial.
    void _add_touch_controls();
    // "Again" reloads `again_scene`, "OtherTrack" opens the track select, "Menu" runs `menu` (the
    // main menu when empty).
    void _connect_choices(const std::string& again_scene, std::function<void()> menu = {});
    // The controls hint, an empty countdown and the results hidden: ready to count down.
    void _ready_to_count(CanvasLayer* results);
    // Shows the countdown's whole seconds left; on a new number it beeps and returns it, else 0.
    int _count_down(double left);
    // "LOS!" with its sound.
    void _show_go();
    // "LOS!" goes once it has shown long enough.
    void _hide_go(double clock);
    // While the results show, a press the press guard keeps from them is used up here.
    bool _results_swallow(const InputEvent& event, const CanvasLayer* results, double clock);
    void _input_handled();
    // What an item box gives `car`: a bomb box hits it; any other plays the pickup and calls
    // `give`, twice now and then for the parcel service.
    template <class Give>
    void _open_box(ArcadeCar* car, bool bomb, const Vec3& where, Give give) {
        if (_box_bomb(car, bomb, where)) return;
        give();
        if (_parcel_bonus(*car)) give();
    }
    // A projectile's explosion sounds where it happens.
    void _boom_on(Signal<Vec3>& exploded);

    Rng _rng;
    bool _started = false;

private:
    static std::unique_ptr<Node> _load_scene(const std::string& path);
    bool _box_bomb(ArcadeCar* car, bool bomb, const Vec3& where);
    bool _parcel_bonus(const ArcadeCar& car);

    std::vector<Speedometer*> _touch_dials;  // one entry (maybe null) per touch player
};
