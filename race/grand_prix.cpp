/*
 * Turns Game's grand-prix state into the tables and titles of a cup. The standings rows and the
 * podium walk the drivers in the same order from Game, so the two agree. Only follow_vehicles
 * writes to Game, so it has to run before a table that should show a newly chosen vehicle.
 */
#include "race/grand_prix.h"

#include "core/game/game.h"
#include "core/roster/vehicles.h"
#include "models/paint_jobs.h"

#include <algorithm>

namespace {

// Capitals of the world names: ASCII letters and the umlauts (ß has no capital of its own here).
std::string capitals(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xC3 && i + 1 < text.size()) {
            // In UTF-8 a small umlaut and its capital differ by 0x20 in the second byte: ä is C3
            // A4, Ä is C3 84. Other second bytes pass unchanged.
            const unsigned char n = static_cast<unsigned char>(text[i + 1]);
            out += char(c);
            out += char(n == 0xA4 || n == 0xB6 || n == 0xBC ? n - 0x20 : n);
            ++i;
        } else {
            out += c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
        }
    }
    return out;
}

}  // namespace

std::map<int, int> GrandPrix::places(const std::vector<int>& gp_index, const std::vector<int>& place) {
    std::map<int, int> out;
    // The shorter list ends the loop. Indices {2, -1, 0} with places {1, 2, 3} give {0: 3, 2: 1}.
    for (size_t i = 0; i < gp_index.size() && i < place.size(); ++i)
        if (gp_index[i] >= 0) out[gp_index[i]] = std::max(place[i], 1);
    return out;
}

std::vector<StandingRow> GrandPrix::standings(const Game& game) {
    std::vector<StandingRow> rows;
    int standing = 0;
    for (int index : game.gp_standings()) {
        const GpDriver& d = game.gp_drivers[size_t(index)];
        StandingRow row;
        row.standing = ++standing;
        row.driver = index;
        row.name = d.name + "  (" + Vehicles::find(d.vehicle).name + ")";
        row.race_points = Game::gp_points_for(d.last);
        row.points = d.points;
        row.player = !d.ai;
        rows.push_back(std::move(row));
    }
    return rows;
}

int GrandPrix::best_player_standing(const std::vector<StandingRow>& rows) {
    // Rows come in rising order of standing, so the first player found is the best placed.
    for (const StandingRow& row : rows)
        if (row.player) return row.standing;
    return 0;
}

Podium GrandPrix::podium(const Game& game, const std::function<std::string(int)>& player_paint) {
    Podium p;
    for (int index : game.gp_standings()) {
        // Each pass adds one vehicle and one paint, so equal indices in both lists belong to the
        // same driver.
        if (p.vehicles.size() == 3) break;
        const GpDriver& d = game.gp_drivers[size_t(index)];
        p.vehicles.push_back(d.vehicle);
        if (d.ai) p.paints.push_back(d.paint.empty() ? "standard" : d.paint);
        else if (player_paint) p.paints.push_back(player_paint(d.number - 1));
        else p.paints.push_back(PaintJobs::of_player(d.number - 1));  // only a key the player has opened
    }
    return p;
}

void GrandPrix::follow_vehicles(Game& game) {
    if (!game.grand_prix) return;
    for (GpDriver& d : game.gp_drivers) {
        if (d.ai) continue;
        // Player 1 drives vehicles[0]. A number below 1 counts as the first player, one past the
        // list gets the racecar.
        const size_t i = size_t(std::max(d.number - 1, 0));
        d.vehicle = i < game.vehicles.size() ? game.vehicles[i] : "racecar";
    }
}

std::string GrandPrix::results_title(const Game& game, const std::string& track_name) {
    if (!game.grand_prix) return "ERGEBNIS  \u00b7  " + track_name;
    // gp_round counts from 0, so round 0 of 4 reads "RENNEN 1 VON 4".
    return "RENNEN " + std::to_string(game.gp_round + 1) + " VON " + std::to_string(game.gp_track_count()) +
           "  \u00b7  " + track_name;
}

std::string GrandPrix::standings_title(const Game& game) {
    if (game.gp_is_last_round()) {
        const int w = std::clamp(game.gp_world, 0, int(Game::WORLDS.size()) - 1);
        return "ENDSTAND  \u00b7  GRAND PRIX " + capitals(Game::WORLDS[size_t(w)]);
    }
    return "GESAMTWERTUNG  \u00b7  NACH RENNEN " + std::to_string(game.gp_round + 1) + " VON " +
           std::to_string(game.gp_track_count());
}
