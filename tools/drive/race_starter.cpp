/*
 * Turns a RaceChoices into a race scene ready for the tree. The constructor installs the world
 * builders, writes the choices into the shared Game and Controls and then builds the
 * RaceController. bind_pilots() is a second phase: it needs the racers and the track, which exist
 * only once the scene has been set up in the tree.
 */
#include "tools/drive/race_starter.h"

#include "core/input/controls.h"
#include "core/game/game.h"
#include "race/race_controller.h"
#include "track/race_track.h"
#include "worlds/common/world_builders.h"

int RaceStarter::track_index(const std::string& id) {
    for (size_t i = 0; i < Game::TRACKS.size(); ++i)
        if (Game::TRACKS[i].id == id) return int(i);
    return -1;
}

std::vector<std::string> RaceStarter::devices_of(const RaceChoices& c) {
    std::vector<std::string> devices =
        c.players == 2 ? std::vector<std::string>{"keyboard", "pad:0"} : std::vector<std::string>{"keyboard"};
    // Touch replaces the last device: one player has touch alone, two have the keyboard and touch.
    if (c.touch) devices.back() = Controls::TOUCH;
    return devices;
}

bool RaceStarter::choose(const RaceChoices& c) {
    Game& game = Game::instance();
    // A running grand prix keeps its track and field in Game, so only the devices are written.
    if (c.grand_prix_round && game.grand_prix) {
        Controls::instance().players = devices_of(c);
        return true;
    }
    const int index = track_index(c.track);
    if (index < 0) return false;
    game.mode = "race";
    game.track_index = index;
    game.reverse = c.reverse;
    game.opponents = c.opponents;
    game.difficulty = c.difficulty;
    game.surprises = game.weapons = c.items;
    // Player 2 gets a different car only for racecar; another id goes to both players.
    game.vehicles = {c.vehicle, c.vehicle == "racecar" ? "racecar_green" : c.vehicle};
    game.paints = {c.paint, c.paint};
    Controls::instance().players = devices_of(c);
    return true;
}

RaceStarter::RaceStarter(const RaceChoices& c) {
    // As the game does at start-up: the tracks build their worlds' scenery.
    WorldBuilders::install();
    choose(c);
    scene = std::make_unique<RaceController>();
    race = scene.get();
    race->seed = c.seed;
    race->laps_override = c.laps;
    // The tool's players show the paint asked for, unlocked or not.
    if (c.paint != "standard") race->player_paints = {c.paint, c.paint};
    // The race holds bare pointers to pilots that this object owns, so the starter has to outlive
    // the driving.
    if (!c.self_driving) return;
    for (int i = 0; i < c.players; ++i) {
        pilots.push_back(std::make_unique<LinePilot>());
        race->player_pilots.push_back(pilots.back().get());
    }
}

RaceStarter::~RaceStarter() = default;

void RaceStarter::bind_pilots() {
    RaceController* rc = race;
    for (size_t i = 0; i < pilots.size(); ++i) {
        const Racer* r = nullptr;
        for (const auto& x : rc->_racers)
            if (!x->is_ai && x->number == int(i) + 1) r = x.get();
        if (!r || !rc->track) continue;
        LinePilot* p = pilots[i].get();
        p->direction = rc->direction;
        // r is captured as a pointer, so each call reads the racer's current curve_offset.
        p->closest_offset = [rc, r](const Vec3& at) { return rc->course().follow(at, r->curve_offset); };
        p->transform_at = [rc](double o) { return rc->track->transform_at(o, rc->direction); };
    }
}
