#pragma once
// The battle scene "scenes/battle": its root builds the named nodes, then, when it enters the tree,
// reads Game's choices once and sets up the fight: the arena under "World", one car per player and
// AI opponent with colour, team and balloons, one view per player (split screen for two) with
// camera and HUD, and item rows on the arena's spots. Every frame it runs the countdown, the fight
// (time, flames, falls) and the HUDs; hits come in through the cars' signals. The rules
// themselves are BattleRules, shared with the online room; what the race does alike (views, cars,
// HUD binding, countdown, pause, touch) is ModeScene's.
#include "battle/fighter.h"
#include "mode/mode_scene.h"

#include <memory>
#include <string>
#include <vector>

class ArcadeCar;
class BattleAi;
class BattleArena;
class ItemRow;
class SkidMarks;

class BattleController : public ModeScene {
public:
    static constexpr const char* SCENE = "scenes/battle";
    static constexpr double OUT_MESSAGE_TIME = 3.0;
    enum class State { COUNTDOWN, FIGHTING, RESULTS };

    BattleController();
    ~BattleController() override;
    static void register_scene();

    // --- Scene nodes (World, the views and the labels are ModeScene's, as are the settings)
    CanvasLayer* results_layer = nullptr;

    // --- Battle state
    BattleArena* arena = nullptr;
    std::vector<std::unique_ptr<Fighter>> _fighters;
    std::vector<ItemRow*> _rows;
    bool _teams = false;
    bool _balloon_mode = true;
    bool _split = false;
    State _state = State::COUNTDOWN;
    double _countdown = COUNTDOWN_SECONDS;
    double _time_left = 0.0;
    double _clock = 0.0;
    std::string title_text;

    void _input(const InputEvent& event) override;

    // --- The steps (public for tests and tools)
    void step_frame(double delta) override;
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
    void _set_up() override;
    std::string _pause_other_text() const override;
    void _set_up_fighters(const BattleLineup& lineup, int difficulty);
    Fighter& _spawn(const std::string& vehicle_id, int spawn_index, int total);
    void _bind_hud(Fighter& f, int view);
    void _eliminate(Fighter& f);
    void _pop_balloon(Fighter& f);
    void _retarget_spectators();
    void _fill_results();
    std::vector<ArcadeCar*> _friends_of(const Fighter& f) const;

    // The fighters' scores as the rules read them, refilled in place (the HUD asks every frame).
    const std::vector<FighterScore>& _kept_scores() const;

    mutable std::vector<FighterScore> _scores;
    std::string _hud_text;
    SkidMarks* _skids = nullptr;
    std::vector<std::unique_ptr<BattleAi>> _drivers;
};
