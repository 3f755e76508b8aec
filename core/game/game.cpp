/*
 * Holds the tables of worlds, tracks and arenas, and the shared state of the chosen track, the
 * development switch and a running grand prix. Positions in TRACKS serve as track indices, while
 * score boards go by the row's id. A grand prix is set up by start_grand_prix, takes each race's
 * places through gp_add_result, advances with gp_next_round and gives the old opponent count back
 * in end_grand_prix. At launch, start chooses between the server scene and the normal game.
 */
#include "core/game/game.h"

#include "core/game/ai_driver_levels.h"
#include "core/game/ai_names.h"
#include "core/game/highscores.h"
#include "core/game/unlocks.h"
#include "core/roster/vehicles.h"
#include "engine/input/input.h"
#include "engine/core/command_line.h"
#include "engine/core/features.h"
#include "engine/scene/scene_tree.h"
#include "engine/io/config_file.h"
#include "engine/io/user_data.h"

#include <algorithm>

// A world's number is its position here; the second column of TRACKS refers to it.
const std::array<std::string, 4> Game::WORLDS = {"Grünes Land", "Wilde Erde", "Stadtlichter", "Traumwelten"};

// Row order matters: within a world it is the order in which a grand prix drives the tracks. A row
// with nullopt for its laps is driven over DEFAULT_LAPS. The id also forms the board name, so
// changing it makes the score queries ask for a different board.
const std::vector<TrackRow> Game::TRACKS = {
    {"level1", 0, "Teststrecke", "scenes/tracks/teststrecke", 7, "Grüne Rundstrecke mit Sprunghügel und Kisten"},
    {"bauernhof", 0, "Bauernhof-Runde", "scenes/tracks/bauernhof", std::nullopt,
     "Feldwege und Matsch, über eine Holzbrücke – Vorsicht, die Kühe haben Vorfahrt!"},
    {"herbst", 0, "Herbstwald", "scenes/tracks/herbstwald", std::nullopt,
     "Durch bunten Wald, über eine Holzbrücke am See vorbei – Laub fällt"},
    {"berg", 0, "Bergpass", "scenes/tracks/bergpass", std::nullopt,
     "Serpentinen hinauf, durch den Felstunnel, dann steil bergab"},
    {"wueste", 1, "Wüstenschlucht", "scenes/tracks/wueste", 5, "Lang und schnell, zwei Sprünge – der Sand bremst"},
    {"schnee", 1, "Schnee-Acht", "scenes/tracks/schnee", 5, "Eine Acht mit Brücke – überall rutschig"},
    {"dschungel", 1, "Dschungel-Tempel", "scenes/tracks/dschungel", std::nullopt,
     "Matschfelder, Hängebrücke beim Wasserfall und Durchfahrt durch den Tempel"},
    {"vulkan", 1, "Vulkaninsel", "scenes/tracks/vulkan", std::nullopt,
     "Zwei Lava-Gräben – mit Schwung drüberspringen, sonst geht’s zurück!"},
    {"innenstadt", 2, "Innenstadt", "scenes/tracks/innenstadt", std::nullopt,
     "Im großen S durch die Häuserblocks, zurück über die Hauptstraße mit Unterführung"},
    {"industrie", 2, "Industriepark", "scenes/tracks/industrie", std::nullopt,
     "Eine Brezel: über die Hochstraße, über den Graben mit Schmelze und durch die Werkhalle"},
    {"lagerhalle", 2, "Kordal-Lagerhalle", "scenes/tracks/lagerhalle", std::nullopt,
     "In Schlangenlinien durch die Regalgänge – Vorsicht, die Gabelstapler kreuzen!"},
    {"hafen", 2, "Hafenstadt bei Nacht", "scenes/tracks/hafen", std::nullopt,
     "Enge Stadtkurven, Regen auf nasser Straße, Kräne und Frachtschiff am Kai"},
    {"regenbogen", 3, "Regenbogen-Strecke", "scenes/tracks/regenbogen", std::nullopt,
     "Schwebt im Weltall – nur niedrige Geländer, man kann herunterfallen"},
    {"burg", 3, "Ritterburg", "scenes/tracks/burg", std::nullopt,
     "Über die Zugbrücke, um den Bergfried, durchs Westtor – und Vorsicht vor dem Rammbock!"},
    {"suedsee", 3, "Südsee-Kristallhöhle", "scenes/tracks/suedsee", std::nullopt,
     "Sandstrand ohne Bremse, durchs flache Wasser und mitten durch die Kristallhöhle"},
    {"mond", 3, "Mondbasis", "scenes/tracks/mond", std::nullopt,
     "Kaum Schwerkraft: in der Glasröhre hinauf, im weiten Satz über die Schanzen"},
};

const std::vector<ArenaRow> Game::ARENAS = {
    {"kolosseum", "Kolosseum", "scenes/arenas/kolosseum",
     "Rundes Stadion mit erhöhter Mitte, Säulen, Deckungsmauern und Sprungrampen"},
    {"hafenbecken", "Hafenbecken bei Nacht", "scenes/arenas/hafenbecken",
     "Container als Deckung, zwei Stege übers Becken – wer danebenfährt, geht baden"},
    {"vulkankrater", "Vulkankrater", "scenes/arenas/vulkankrater",
     "Lavaströme mit Steinbrücken, Felsinsel in der Mitte – und ab und zu ein Ausbruch"},
};

Game& Game::instance() {
    static Game service;
    return service;
}

// ---- tables ----

std::vector<int> Game::tracks_of_world(int world) {
    // The indices come out in table order, and a world without tracks gives an empty list, which
    // callers have to expect.
    std::vector<int> out;
    for (size_t i = 0; i < TRACKS.size(); ++i)
        if (TRACKS[i].world == world) out.push_back(int(i));
    return out;
}

const TrackRow& Game::track() const {
    // The screens keep the index inside the table; a stray value must still name a real row.
    return TRACKS[size_t(std::clamp(track_index, 0, int(TRACKS.size()) - 1))];
}

int Game::laps() const { return track().laps.value_or(DEFAULT_LAPS); }

// Reduces the board name to a track id and searches the table for it: a board of wueste gives 5
// laps, one of berg DEFAULT_LAPS, as does an id that is not in the table.
int Game::laps_of_board(const std::string& board) {
    std::string id = Highscores::track_of(board);
    for (const TrackRow& t : TRACKS)
        if (t.id == id) return t.laps.value_or(DEFAULT_LAPS);
    return DEFAULT_LAPS;
}

std::string Game::board_id(int index, bool backwards) {
    if (index < 0 || size_t(index) >= TRACKS.size()) return "";
    // Index 4 gives wueste, or wueste_rev when driven backwards.
    return TRACKS[size_t(index)].id + (backwards ? "_rev" : "");
}

std::string Game::board_name(int index, bool backwards) {
    if (index < 0 || size_t(index) >= TRACKS.size()) return "";
    return TRACKS[size_t(index)].name + (backwards ? " (rückwärts)" : "");
}

// The index is a slot in specials, not a track. A slot that is missing or holds an empty string
// falls back to the special of the vehicle itself.
std::string Game::special_of(int index, const std::string& vehicle_id) const {
    if (index >= 0 && size_t(index) < specials.size() && !specials[size_t(index)].empty())
        return specials[size_t(index)];
    return Vehicles::find(vehicle_id).special;
}

// ---- locks ----

bool Game::locks_active() const {
    // test_locks wins over the switch, so locks can be exercised in a development run too. Without
    // it, both the switch and a development run are needed to lift them; the switch alone changes
    // nothing.
    if (test_locks) return true;
    return !(dev_unlock_all && Features::development_run());
}

std::string Game::dev_file_path() { return UserData::path(std::string("user://") + DEV_FILE); }

void Game::set_dev_unlock_all(bool on) {
    // The switch takes effect in memory at once, whether or not the file can be written. Section
    // and key must stay the same as those read in start.
    dev_unlock_all = on;
    ConfigFile file;
    file.set_value("entwickler", "alles_offen", on);
    file.save(dev_file_path());  // a failed write is not reported
}

// ---- world progress ----

int Game::world_done_count(int world) {
    // Queries use the plain track id, so the _rev boards do not count towards a world's progress
    // here or in world_gold_count.
    int n = 0;
    for (int i : tracks_of_world(world))
        if (Highscores::instance().is_done(TRACKS[size_t(i)].id)) ++n;
    return n;
}

int Game::world_gold_count(int world) {
    int n = 0;
    for (int i : tracks_of_world(world))
        if (Highscores::instance().medal_of(TRACKS[size_t(i)].id) == 1) ++n;
    return n;
}

bool Game::is_world_open(int world) { return Unlocks::world_open(world); }

// ---- grand prix ----

void Game::start_grand_prix(int world, int player_count) {
    // Ending a running grand prix first puts the player's own opponent count back. Otherwise the
    // count saved below would be the one the previous grand prix had set, and the original would
    // be lost.
    end_grand_prix();
    grand_prix = true;
    gp_world = world;
    gp_round = 0;
    reverse = false;
    int players = std::max(player_count, 1);
    _opponents_before = opponents;
    // The computer drivers fill whatever the players leave free; a player_count of 0 is treated as
    // one player.
    opponents = MAX_DRIVERS - players;

    // The list holds the computer drivers first and the players after them. A driver's position in
    // it is the key that gp_add_result expects and gp_standings returns, so the order must not
    // change during a grand prix.
    gp_drivers.clear();
    // All names are drawn in one call, because separate calls would each shuffle anew and could
    // repeat a name.
    std::vector<std::string> names = AiNames::pick(opponents, Rng::chance());
    for (int i = 0; i < opponents; ++i) {
        GpDriver d;
        d.name = names[size_t(i)];
        d.vehicle = AiDriverLevels::pick_vehicle(difficulty, Rng::chance()).id;
        d.ai = true;
        // Numbers start at 1 in both groups, so a driver is identified by ai and number together.
        d.number = i + 1;
        gp_drivers.push_back(d);
    }
    for (int i = 0; i < players; ++i) {
        GpDriver d;
        d.name = Highscores::instance().last_name(i + 1);
        // A player without an entry in vehicles drives the racecar.
        d.vehicle = size_t(i) < vehicles.size() ? vehicles[size_t(i)] : "racecar";
        d.ai = false;
        d.number = i + 1;
        gp_drivers.push_back(d);
    }
    std::vector<int> tracks = tracks_of_world(world);
    if (!tracks.empty()) track_index = tracks.front();
}

// Calling this with no grand prix running does nothing, which start_grand_prix relies on. The
// drivers and their points stay in place until the next start, so the standings can still be read
// afterwards.
void Game::end_grand_prix() {
    if (!grand_prix) return;
    grand_prix = false;
    if (_opponents_before >= 0) opponents = _opponents_before;
    // The value -1 means that no count is stored.
    _opponents_before = -1;
}

int Game::gp_track_count() const { return int(tracks_of_world(gp_world).size()); }

// Rounds count from 0, so in a world of four tracks round 3 is the last. A world without tracks
// reports its first round as the last.
bool Game::gp_is_last_round() const { return gp_round >= gp_track_count() - 1; }

int Game::gp_points_for(int place) {
    // Places count from 1 and the table from 0; a place outside the table earns nothing.
    if (place < 1 || place > int(GP_POINTS.size())) return 0;
    return GP_POINTS[size_t(place - 1)];
}

// Maps positions in gp_drivers to finishing places. Points add up with each call, so a race must
// be booked exactly once. A driver missing from the map keeps both the points and the last place
// of earlier races.
void Game::gp_add_result(const std::map<int, int>& places) {
    for (const auto& [index, place] : places) {
        // Indices come from gp_drivers; anything else has no driver to book.
        if (index < 0 || size_t(index) >= gp_drivers.size()) continue;
        GpDriver& d = gp_drivers[size_t(index)];
        d.last = place;
        d.points += gp_points_for(place);
    }
}

std::vector<int> Game::gp_standings() const {
    std::vector<int> order;
    for (size_t i = 0; i < gp_drivers.size(); ++i) order.push_back(int(i));
    // More points come first, and equal points go to the better place in the latest booked race:
    // with 20 points each, a last place of 1 beats a 3. If that ties too, the stable sort keeps
    // list order, so computer drivers stand before players.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const GpDriver& x = gp_drivers[size_t(a)];
        const GpDriver& y = gp_drivers[size_t(b)];
        if (x.points != y.points) return x.points > y.points;
        return x.last < y.last;
    });
    return order;
}

void Game::gp_next_round() {
    gp_round += 1;
    std::vector<int> tracks = tracks_of_world(gp_world);
    if (tracks.empty()) return;
    // The round number keeps growing past the end while the track stays on the world's last one,
    // so gp_is_last_round remains true.
    track_index = tracks[size_t(std::clamp(gp_round, 0, int(tracks.size()) - 1))];
}

// ---- start-up and system events ----

std::function<void(const std::string&)> Game::set_window_title;

bool Game::runs_server() { return CommandLine::has_user_arg("--server") || Features::dedicated_server(); }

std::string Game::window_title() { return DEFAULT_TITLE; }

// Returns true when the server takes over and false for the normal game. The deferred server call
// holds tree by reference, so the tree must still exist when it runs.
bool Game::start(SceneTree& tree) {
    if (runs_server()) {
        // After the tree's own start-up; the server then runs alone.
        tree.call_deferred([&tree] { tree.change_scene_to(ONLINE_SERVER_SCENE); });
        return true;
    }
    // The stored switch is read in development runs only. If the file cannot be loaded the flag
    // keeps its value; a file without the key sets it to false.
    if (Features::development_run()) {
        ConfigFile file;
        if (file.load(dev_file_path()) == ConfigFile::LoadResult::OK)
            dev_unlock_all = file.get_value("entwickler", "alles_offen", false).as_bool();
    }
    if (!Features::headless()) {
        tree.call_deferred([] {
            // The callback is tested when the deferred call runs, so it may still be assigned
            // after start has returned. If it is unset, the title is left alone.
            if (set_window_title) set_window_title(window_title());
        });
    }
    return false;
}

void Game::listen_for_back(Input& input, SceneTree& tree) {
    // The handler keeps a reference to tree, which must therefore outlive any back request that
    // input can still deliver.
    input.set_back_request_handler([this, &tree] { back_request(tree); });
}

void Game::back_request(SceneTree& tree) {
    // Back leaves the program only from the menu; from any other scene it leads to the menu first.
    if (tree.get_current_scene_path() == MENU_SCENE) {
        tree.quit(0);
        return;
    }
    tree.change_scene_to(MENU_SCENE);
}
