#pragma once
// What the race makes of a grand prix between its rounds: the places it books, the standings table,
// the podium of the ceremony, and the rows of the players, which follow the vehicles they drive.
// Plain functions over Game's grand-prix state, so tests and tools read the same tables.
#include <functional>
#include <map>
#include <string>
#include <vector>

class Game;

// One row of the standings table.
struct StandingRow {
    int standing = 0;        // 1-based
    int driver = 0;          // index into Game::gp_drivers
    std::string name;        // "name  (vehicle name)"
    int race_points = 0;     // points of the latest race
    int points = 0;
    bool player = false;
};

struct Podium {
    std::vector<std::string> vehicles;  // places 1, 2, 3 (fewer with fewer drivers)
    std::vector<std::string> paints;
};

class GrandPrix {
public:
    // gp_index -> place (at least 1) of every racer that has a grand-prix row, in racer order.
    static std::map<int, int> places(const std::vector<int>& gp_index, const std::vector<int>& place);
    // The standings in Game's order (points, then the latest race, then table order).
    static std::vector<StandingRow> standings(const Game& game);
    // The standing of the best placed player (0 when no player has a row).
    static int best_player_standing(const std::vector<StandingRow>& rows);
    // The first three of the standings with their paint jobs: an AI driver's stored one ("standard"
    // when it has none), a player's choice while it is open to them (else "standard"), or what
    // `player_paint` says for a player index.
    static Podium podium(const Game& game, const std::function<std::string(int)>& player_paint = nullptr);
    // A player who picks another vehicle between two rounds races it under the same row.
    static void follow_vehicles(Game& game);
    // Titles of the results and of the standings.
    static std::string results_title(const Game& game, const std::string& track_name);
    static std::string standings_title(const Game& game);
};
