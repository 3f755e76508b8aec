#pragma once
// The game service: fixed game tables, the players' current choices (one shared record that the setup
// screens write and the race, battle and online scenes read), the grand-prix bookkeeping, the world
// progress queries and the start-up decisions. One object for the whole run: Game::instance().
#include "core/game/game_tables.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Input;
class SceneTree;

// One driver of a grand prix; AI drivers come first, then the humans.
struct GpDriver {
    std::string name;
    std::string vehicle;
    bool ai = false;
    int number = 1;      // AI: 1.. in creation order; human: player number 1 or 2
    int points = 0;
    int last = 0;        // place in the latest race, 0 before the first
    std::string paint;   // empty until the race has given an AI driver a paint job
};

class Game {
public:
    static const std::array<std::string, 4> WORLDS;
    static const std::vector<TrackRow> TRACKS;
    static const std::vector<ArenaRow> ARENAS;

    static constexpr int DEFAULT_LAPS = 3;
    static constexpr int BALLOONS = 3;
    static constexpr int POINTS_TO_WIN = 10;
    static constexpr double BATTLE_TIME = 180.0;
    static constexpr int MAX_DRIVERS = 8;
    static constexpr std::array<int, 8> GP_POINTS = {15, 12, 10, 8, 6, 4, 2, 1};
    static constexpr const char* ONLINE_SERVER_SCENE = "netz/server";
    static constexpr const char* MENU_SCENE = "scenes/menu";
    static constexpr const char* DEV_FILE = "entwickler.cfg";
    static constexpr const char* DEFAULT_TITLE = "Quimo Vesk Racing Team";

    // The one service object of the run.
    static Game& instance();

    // Current choices; plain fields, written directly by the screens, checked by nobody.
    std::string mode = "race";              // "race" or "battle"
    std::string battle_mode = "balloons";   // "balloons" or "points"
    bool battle_teams = false;
    int arena_index = 0;
    std::vector<std::string> vehicles = {"racecar", "racecar_green"};
    std::vector<std::string> specials;                // "" means the vehicle's own special
    std::vector<std::vector<std::string>> tunings;    // tuning part ids per player
    std::vector<std::string> paints;
    int track_index = 0;
    bool reverse = false;
    int opponents = 0;
    int difficulty = 1;                     // 0 "Leicht", 1 "Mittel", 2 "Schwer"
    bool weapons = true;
    bool surprises = true;                  // kept equal to `weapons` by its writers

    // Lock switches.
    bool test_locks = false;
    bool dev_unlock_all = false;

    // Grand prix.
    bool grand_prix = false;
    bool prefer_grand_prix = true;
    int gp_world = 0;
    bool gp_pending = false;
    int gp_round = 0;
    std::vector<GpDriver> gp_drivers;

    // Trophy ceremony.
    int ceremony_world = 0;
    std::vector<std::string> ceremony_podium;
    std::vector<std::string> ceremony_paints;
    int ceremony_rank = 1;
    std::vector<std::string> ceremony_unlocks;

    // Table queries.
    static std::vector<int> tracks_of_world(int world);
    const TrackRow& track() const;  // row of track_index (clamped into the table)
    int laps() const;
    static int laps_of_board(const std::string& board);
    static std::string board_id(int index, bool backwards);
    static std::string board_name(int index, bool backwards);
    std::string special_of(int index, const std::string& vehicle_id) const;

    // Locks and the developer file.
    bool locks_active() const;
    void set_dev_unlock_all(bool on);

    // World progress (records file and unlock rules).
    static int world_done_count(int world);
    static int world_gold_count(int world);
    static bool is_world_open(int world);

    // Grand prix.
    void start_grand_prix(int world, int player_count);
    void end_grand_prix();
    int gp_track_count() const;
    bool gp_is_last_round() const;
    void gp_add_result(const std::map<int, int>& places);
    static int gp_points_for(int place);
    std::vector<int> gp_standings() const;
    void gp_next_round();

    // Start-up, once: with the user argument "--server" or in a dedicated-server build it switches
    // (deferred) to the server scene and does nothing else; otherwise it reads the developer file
    // (development run only) and, unless headless, sets the window title (deferred).
    // Returns true when the program runs as the server.
    bool start(SceneTree& tree);
    // The system's back request: quits from the main menu, else goes straight to it.
    void back_request(SceneTree& tree);
    // Lets the platform's back request (from `input`) reach back_request for `tree`.
    void listen_for_back(Input& input, SceneTree& tree);

    // Whether this run is the dedicated server ("--server" exactly among the user arguments, or
    // a dedicated-server build).
    static bool runs_server();
    // The window title: the game's name.
    static std::string window_title();
    // Set by the platform once it has a window; start-up hands it the title.
    static std::function<void(const std::string&)> set_window_title;

    // Path of the developer switch file (per-user data folder).
    static std::string dev_file_path();

private:
    int _opponents_before = -1;
};
