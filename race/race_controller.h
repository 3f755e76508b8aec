#pragma once
// The race scene "scenes/race": its root builds the scene's named nodes, then, when it enters the
// tree, reads Game's choices once and sets up the race: the track under "World", one shared skid
// mark layer, the grid, the AI drivers and the players' cars, one view per player (split screen
// for two) with camera, HUD, minimap, speedometer and sound listener. Every frame it runs the
// countdown, the start and the race rules, and fills the HUDs. The finish, the results, the records
// and the grand prix live in race_results.cpp, the weather and the confetti in race_weather.cpp.
// What the battle does alike (views, cars, HUD binding, countdown, pause, touch) is ModeScene's.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/scene/node_ref.h"
#include "mode/mode_scene.h"
#include "race/course_line.h"
#include "race/racer.h"

#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Autopilot;
class AiDriver;
class AudioStreamPlayer;
class Button;
class Control;
class CowCrossing;
class CpuParticles3D;
class Gradient;
class FollowedCourse;
class ArcadeCar;
class CanvasLayer;
class Label;
class RaceTrack;
class SkidMarks;
class StartLights;
class ItemBar;
class ItemRow;
class Drone;

class RaceController : public ModeScene {
public:
    static constexpr const char* SCENE = "scenes/race";
    enum class State { COUNTDOWN, RACING, RESULTS };
    enum class Start { NORMAL, SUPERSTART, STALL };

    static constexpr double SUPERSTART_WINDOW = 0.9;
    static constexpr double SUPERSTART_TIME = 1.2;
    static constexpr double STALL_FROM = 2.0;
    static constexpr double STALL_TIME = 1.0;
    static constexpr double SUPERSTART_AI[3] = {0.1, 0.3, 0.6};
    static constexpr double GREEN_TIME = 4.0;
    static constexpr int PLACES_TO_CLEAR = 3;
    static constexpr double RESULTS_DELAY = 2.5;
    static constexpr const char* LEADERBOARD_SCENE = "scenes/leaderboard";
    static constexpr const char* CEREMONY_SCENE = "scenes/trophy_ceremony";
    static inline const Color PLAYER_COLORS[2] = {Color(1.0f, 0.35f, 0.3f), Color(0.4f, 0.9f, 0.4f)};
    static inline const Color AI_COLORS[7] = {Color(0.35f, 0.6f, 1.0f), Color(1.0f, 0.6f, 0.15f),
                                              Color(0.75f, 0.45f, 1.0f), Color(0.2f, 0.9f, 0.9f),
                                              Color(1.0f, 0.9f, 0.2f),   Color(1.0f, 0.5f, 0.8f),
                                              Color(0.85f, 0.85f, 0.85f)};

    RaceController();
    ~RaceController() override;

    static void register_scene();

    // The start of a player whose gas press began `gas_since` seconds before the start (-1: no gas).
    static Start start_of(double gas_since);
    // Whether an AI driver gets a superstart (its chance by difficulty).
    static bool ai_superstart(Rng& rng, int difficulty);
    // One countdown frame of the gas watch: the time left when the current unbroken press began.
    static double watch_gas(double gas_since, double throttle, double time_left);

    // --- Settings before the scene enters the tree (tools and tests; the others are ModeScene's)
    // Paint jobs by player index that the players race in whatever is unlocked (empty entries:
    // the player's own choice while it is open).
    std::vector<std::string> player_paints;
    // Laps other than the track's own (0: the track's).
    int laps_override = 0;

    // --- Scene nodes (built by the constructor; World, the views and the labels are ModeScene's)
    CanvasLayer* results = nullptr;

    // --- Race state
    RaceTrack* track = nullptr;
    std::string track_id, track_name;
    int laps = 3;
    double direction = 1.0;
    double length = 0.0;
    double finish = 0.0;
    bool split = false;
    State state = State::COUNTDOWN;
    double countdown_left = COUNTDOWN_SECONDS;
    double race_clock = 0.0;
    int finished_count = 0;
    std::vector<std::unique_ptr<Racer>> _racers;
    SkidMarks* skids = nullptr;
    StartLights* gantry = nullptr;
    const CourseLine& course() const { return _course; }
    // Item box rows in placing order, and the race-clock time of the last drone launch.
    std::vector<ItemRow*> item_rows;
    std::vector<CowCrossing*> crossings;
    std::vector<ItemBar*> item_bars;
    double last_drone = -std::numeric_limits<double>::infinity();
    // The drone in the air (at most one; null once it has exploded).
    NodeRef<Drone> live_drone;

    // A racer has finished (index into _racers): the hook of the results.
    Signal<int> racer_finished;

    // --- Results (the finish, the records and the grand prix)
    bool results_showing = false;       // the results table is up (AI finishers refill it)
    double results_in = -1.0;           // seconds until the results show (-1: not pending)
    int medal_rank = 0;                 // best player place 1..3 of a single race, 0 = none
    std::vector<std::string> race_unlocks;  // unlock texts won in this race, each once
    std::vector<std::string> record_news;   // the record lines of the results
    Button* gp_next = nullptr;          // the grand-prix "Weiter"
    std::function<void()> gp_action;    // what "Weiter" does next
    int gp_best_standing = 0;           // the best player's standing once the standings show
    bool gp_given_up = false;
    NodeRef<AudioStreamPlayer> victory;

    // Number of racers of this race.
    int total() const { return int(_racers.size()); }
    // Whether every racer has finished.
    bool all_finished() const;

    void _exit_tree() override;

    // --- The steps (public for tests and tools)
    void step_frame(double delta) override;
    double _offset_since_line(const ArcadeCar& car) const;
    void _track_progress(Racer& racer);
    void _crossed_line(Racer& racer, LineCrossing crossing);
    void _update_places();
    void _rubber_band();
    void _check_off_track(Racer& racer, double delta);
    void _respawn(Racer& racer);
    void _check_wrong_way(Racer& racer, double delta);
    void _check_flames();
    void _update_hud(Racer& racer);
    void _go();
    void _superstart(Racer& racer);
    void _flash_message(Racer& racer, const std::string& text);
    void _finish(Racer& racer);
    // Items and hazards.
    void _place_item_rows();
    void _connect_items(Racer& racer);
    void _on_item_picked(ArcadeCar* car, bool bomb, const Vec3& where);
    void _give_drawn_item(Racer& racer);
    // No drone in the air, and the pause after the last launch (for the leader's lead) is over.
    bool drone_free(double lead) const;
    void _fire_rocket(Racer& racer);
    void _throw_bomb(bool backwards, Racer& racer);
    void _launch_drone(Racer& racer);
    // The car of the best-placed racer still racing, or null when all have finished.
    ArcadeCar* _leading_car();
    void _on_hit(Racer& racer);
    Racer* _racer_of(const ArcadeCar* car);
    void _celebrate();
    void _show_results();
    std::vector<Racer*> _ranked() const;
    void _fill_results();
    Label* _add_cell(const std::string& text, bool header = false, bool highlight = false);
    std::vector<std::string> _add_to_board(const Racer& racer);
    void _show_medal();
    void _show_race_unlocks();
    void _add_gp_buttons();
    void _show_standings();
    void _record_gp_result(const std::vector<Racer*>& ranked);
    void _open_board();
    // The paint job of player `index` (0 or 1).
    std::string _player_paint(int index) const;
    void _input(const InputEvent& event) override;

    // --- Weather and confetti
    static std::unique_ptr<CpuParticles3D> _make_weather(const std::string& kind);
    static std::shared_ptr<Gradient> _leaf_colors();
    void _confetti(const Vec3& where);

private:
    // A player's view with the lap times it shows last.
    struct Hud : PlayerView {
        double shown_last = -1.0, shown_best = -1.0;
        std::string lap_times_text;
    };

    void _set_up() override;
    std::string _pause_other_text() const override;
    void _set_up_ai(int opponents, int total, int difficulty);
    void _set_up_players(const std::vector<std::string>& devices, int opponents, int total);
    Racer& _spawn(const std::string& vehicle_id, int grid_index, int total);
    void _bind_hud(Racer& racer, int view, bool split_screen);
    void _countdown(double delta);
    void _track_start_gas();
    double _gas_of(const Racer& racer) const;
    Hud* _hud_of(const Racer& racer);
    void _update_messages(double delta);
    void _connect_results();
    void _tick_results(double delta);
    void _refresh_gp_vehicles();
    void _clear_table();
    void _insert_after_title(std::unique_ptr<Control> row);

    CourseLine _course;
    std::vector<std::unique_ptr<FollowedCourse>> _courses;  // one per autopilot
    std::vector<std::unique_ptr<AiDriver>> _drivers;
    std::vector<Hud> _huds;          // one per player racer, in player order
    std::vector<int> _hud_racer;     // racer index of each HUD
    std::vector<int> _players;       // racer indices of the players
    double _lights_off_at = -1.0;
};
