#pragma once
// The battle scene "scenes/battle": its root builds the named nodes, then, when it enters the tree,
// reads Game's choices once and sets up the fight: the arena under "World", one car per player and
// AI opponent with colour, team and balloons, one view per player (split screen for two) with
// camera and HUD, and item rows on the arena's spots. Every frame it runs the countdown, the fight
// (time, flames, falls) and the HUDs; hits come in through the cars' signals. The rules
// themselves are BattleRules, shared with the online room.
#include "battle/fighter.h"
#include "engine/core/rng.h"
#include "engine/scene/node.h"
#include "engine/ui/press_guard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ArcadeCar;
class BattleAi;
class BattleArena;
class CanvasLayer;
class InputEvent;
class ItemRow;
class Label;
class Node3D;
class SkidMarks;
class SubViewportContainer;
class Autopilot;

class BattleController : public Node {
public:
    static constexpr const char* SCENE = "scenes/battle";
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* TRACK_SELECT_SCENE = "scenes/track_select";
    static constexpr double COUNTDOWN_SECONDS = 3.0;
    static constexpr double MESSAGE_TIME = 1.2;
    static constexpr double OUT_MESSAGE_TIME = 3.0;
    enum class State { COUNTDOWN, FIGHTING, RESULTS };

    BattleController();
    ~BattleController() override;
    static void register_scene();

    // --- Settings before the scene enters the tree (tools and tests)
    // Scripted drivers for the players' cars, by player index (null: the device drives).
    std::vector<Autopilot*> player_pilots;
    // Seed of every chance the battle takes (0: a fresh one at random).
    uint64_t seed = 0;
    // Where the results lead, instead of changing the tree's scene.
    std::function<void(const std::string&)> scene_change;
    // Escape or Start outside the results: the pause overlay opens through this.
    std::function<void()> pause_requested;

    // --- Scene nodes
    Node3D* world = nullptr;
    SubViewportContainer* views[2] = {nullptr, nullptr};
    Label* countdown_label = nullptr;
    Label* help_label = nullptr;
    CanvasLayer* results_layer = nullptr;
    PressGuard _press_guard;  // the results take no press left over from the fight

    // --- Battle state
    BattleArena* arena = nullptr;
    std::vector<std::unique_ptr<Fighter>> _fighters;
    std::vector<ArcadeCar*> _all_cars;
    std::vector<ItemRow*> _rows;
    bool _teams = false;
    bool _balloon_mode = true;
    bool _split = false;
    State _state = State::COUNTDOWN;
    double _countdown = COUNTDOWN_SECONDS;
    double _time_left = 0.0;
    double _clock = 0.0;
    std::string title_text;

    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;
    void _input(const InputEvent& event) override;

    // --- The steps (public for tests and tools)
    void step_frame(double delta);
    void _on_hit_by(ArcadeCar* attacker, Fighter& victim);
    void _respawn(Fighter& f);
    void _end();
    void _check_flames();
    void _update_hud(Fighter& f);
    void _flash(Fighter& f, const std::string& text, double seconds = MESSAGE_TIME);
    void _on_item_picked(ArcadeCar* car, bool bomb, const Vec3& where);
    void _fire_rocket(Fighter& f);
    void _throw_bomb(bool backwards, Fighter& f);
    Fighter* _fighter_of(const ArcadeCar* car);
    std::vector<FighterScore> scores() const;
    int rank_of(const Fighter& f) const;

private:
    void _build_scene();
    void _set_up();
    Fighter& _spawn(const std::string& vehicle_id, int spawn_index, int total);
    void _bind_hud(Fighter& f, int view);
    void _eliminate(Fighter& f);
    void _pop_balloon(Fighter& f);
    void _retarget_spectators();
    void _fill_results();
    void _go_to(const std::string& path);
    void _open_pause();
    std::vector<ArcadeCar*> _friends_of(const Fighter& f) const;

    // The fighters' scores as the rules read them, refilled in place (the HUD asks every frame).
    const std::vector<FighterScore>& _kept_scores() const;

    Rng _rng;
    mutable std::vector<FighterScore> _scores;
    std::string _hud_text;
    SkidMarks* _skids = nullptr;
    std::vector<std::unique_ptr<BattleAi>> _drivers;
    std::string _last_countdown;
    bool _started = false;
};
