/*
 * Plays a grand prix by running the race scene round after round and emitting the press of gp_next
 * twice, once for the standings and once to move on. The scene_change hook keeps the requested
 * path in a local string, and the loop goes round again while that path is RaceController::SCENE.
 * A missing track, or results that fail to show within the frame limit, returns early with
 * complete still false.
 */
#include "tools/drive/grand_prix_run.h"

#include "core/game/game.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "race/race_controller.h"

#include <cmath>

GrandPrixOutcome GrandPrixRun::run(SceneTree& tree, const std::function<void()>& frame, const GrandPrixChoices& c,
                                   const Watch& standings, const Watch& results) {
    GrandPrixOutcome out;
    RaceChoices race = c.race;
    race.grand_prix_round = false;
    if (!RaceStarter::choose(race)) return out;
    Game& game = Game::instance();
    game.start_grand_prix(c.world, race.players);
    const int count = game.gp_track_count();
    if (c.rounds > 0 && c.rounds < count) {
        // With 4 tracks and 1 round wanted, gp_round becomes 2 before gp_next_round() is called.
        game.gp_round = count - c.rounds - 1;
        game.gp_next_round();
    }
    race.grand_prix_round = true;
    const int frame_limit = int(std::lround(c.round_limit * SceneTree::PHYSICS_TICKS_PER_SECOND));
    for (;;) {
        RaceStarter starter(race);
        RaceController* rc = starter.race;
        std::string next;
        rc->scene_change = [&next](const std::string& path) { next = path; };
        tree.change_scene_to_node(std::move(starter.scene));
        frame();
        if (!rc->track) return out;
        starter.bind_pilots();
        for (int f = 0; f < frame_limit && !rc->results_showing; ++f) frame();
        if (!rc->results_showing || !rc->gp_next) return out;
        if (results) results(*rc);
        rc->gp_next->pressed.emit();  // the standings
        ++out.rounds_run;
        out.standings = GrandPrix::standings(game);
        if (standings) standings(*rc);
        rc->gp_next->pressed.emit();  // on
        if (next != RaceController::SCENE) {
            out.complete = true;
            out.next_scene = next;
            return out;
        }
    }
}
