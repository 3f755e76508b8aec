#pragma once
// The battle rules: who fights with which colour, team and spawn slot; what a hit costs or scores;
// elimination and the three ways a battle ends; team ratings, ranks and the draw; the safest
// respawn slot; and the HUD and results texts. Plain functions over small records with no scene,
// so the battle scene and the online room server apply exactly the same rules.
//
// Ratings are counted in whole tenths (an integer), so equal scores and hits always give equal
// ratings: the draw test and the ranks can never disagree through rounding.
#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the rules read and write of one fighter.
struct FighterScore {
    int team = 0;
    int balloons = 0;  // balloons left (balloon mode)
    int points = 0;    // hits scored (points mode)
    int hits = 0;      // hits landed on enemies, both modes
    bool out = false;
};

// One fighter of the line-up before any car exists.
struct FighterPlan {
    bool is_ai = false;
    int index = 0;      // AI: opponent number from 0; player: device slot from 0
    int team = 0;
    Color color{1.0f, 1.0f, 1.0f};
    int spawn = 0;      // spawn slot of `total`
};

struct BattleLineup {
    std::vector<std::string> devices;  // device texts of the players, in slot order
    bool teams = false;
    bool split = false;
    int opponents = 0;
    std::vector<FighterPlan> fighters;  // AI opponents first, then the players
};

// What one hit did.
struct HitResult {
    bool counted = false;         // false: ignored (wrong state, victim out, friendly fire)
    bool flash_attacker = false;  // the attacker lands a hit: "TREFFER!"
    bool flash_victim = false;    // "GETROFFEN!"
    bool pop = false;             // one balloon of the victim goes
    bool eliminated = false;      // the victim is out
    bool ends = false;            // the battle is over (points reached or one team left)
};

class BattleRules {
public:
    static constexpr int SPAWN_SLOTS = 8;
    static constexpr double FALL_Y = -8.0;
    static constexpr double FLAME_REACH = 3.6;
    static constexpr double RESPAWN_LIFT = 0.1;

    static const std::array<Color, 2> PLAYER_COLORS;
    static const std::array<Color, 7> AI_COLORS;
    static const std::array<Color, 2> TEAM_COLORS;
    static const std::array<const char*, 2> TEAM_NAMES;

    // --- Line-up
    // Devices (empty becomes one keyboard), teams only with exactly two devices, at least one AI
    // opponent with one device or with teams; the whole field clamped to `max_drivers` (players
    // first keep their places, opponents are cut).
    static BattleLineup lineup(std::vector<std::string> devices, int opponents, bool battle_teams,
                               int max_drivers);

    // --- Scores
    static int team_score(const std::vector<FighterScore>& fighters, int team, bool balloon_mode);
    // Rating in tenths: balloon mode 10000 while a fighter is in, plus score x 100, plus hits.
    static int64_t team_rating(const std::vector<FighterScore>& fighters, int team, bool balloon_mode);
    // Team numbers in order of first occurrence, sorted by rating (highest first, stable).
    static std::vector<int> sorted_teams(const std::vector<FighterScore>& fighters, bool balloon_mode);
    static int rank_of(const std::vector<FighterScore>& fighters, int fighter, bool balloon_mode);
    static int rank_count(const std::vector<FighterScore>& fighters);
    // Distinct teams with a fighter still in.
    static int teams_in(const std::vector<FighterScore>& fighters);
    // A draw: more than one team and the first two rated alike.
    static bool is_draw(const std::vector<FighterScore>& fighters, bool balloon_mode);

    // --- Hits
    // A hit of `victim` by fighter `attacker` (-1: no attacking fighter). Applies it to the scores
    // unless it is ignored. `fighting` is false outside the fight (countdown, results).
    static HitResult hit(std::vector<FighterScore>& fighters, int attacker, int victim, bool balloon_mode,
                         bool fighting, int points_to_win);

    // --- Respawn
    // The slot whose spot is farthest from the nearest other fighter still in; ties to the lower
    // slot, slot 0 with nobody else in.
    static int respawn_slot(const std::vector<Vec3>& spots, const std::vector<Vec3>& others);

    // --- Results
    // Fighter indices for the table: by team rating, then hits (most first), then list order.
    static std::vector<int> results_order(const std::vector<FighterScore>& fighters, bool balloon_mode);
    // "UNENTSCHIEDEN!", "TEAM BLAU GEWINNT!" or "<NAME> GEWINNT!".
    static std::string title(const std::vector<FighterScore>& fighters, bool balloon_mode, bool teams,
                             const std::vector<std::string>& short_names);

    // --- HUD texts
    static std::string balloon_line(int left, int of);
    static std::string points_line(int score, int to_win);
    static std::string place_line(int rank, int count);
    static std::string time_line(double seconds_left);
    static std::string team_line(const std::vector<FighterScore>& fighters, bool balloon_mode);
    // The same into a kept string, whose room the next frame's text reuses.
    static void balloon_line(std::string& out, int left, int of);
    static void points_line(std::string& out, int score, int to_win);
    static void place_line(std::string& out, int rank, int count);
    static void time_line(std::string& out, double seconds_left);
    static void team_line(std::string& out, const std::vector<FighterScore>& fighters, bool balloon_mode);

    // Capital letters, umlauts included.
    static std::string upper(const std::string& text);
};
