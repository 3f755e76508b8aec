/*
 * Builds a race from a few choices and steps it by hand, one fixed physics step per frame, so a
 * test decides exactly how much race time passes between its checks.
 */
#pragma once
// One race scene in a tree of its own, set up from the given choices.
#include "core/input/controls.h"
#include "engine/scene/scene_tree.h"
#include "race/race_controller.h"
#include "tools/drive/race_starter.h"

#include <memory>
#include <string>

struct Race {
    SceneTree tree;
    RaceController* race = nullptr;
    std::unique_ptr<RaceStarter> starter;

    Race(const std::string& track_id, int opponents, int players, int laps = 0, bool scripted = false,
         bool reverse = false, bool items = true, uint64_t seed = 7) {
        RaceChoices c;
        c.reverse = reverse;
        c.track = track_id;
        c.opponents = opponents;
        c.players = players;
        c.laps = laps;
        c.self_driving = scripted;
        c.seed = seed;
        c.items = items;
        starter = std::make_unique<RaceStarter>(c);
        race = starter->race;
        // The tree owns the scene from here on.
        tree.get_root()->add_child(std::move(starter->scene));
        starter->bind_pilots();
    }
    // The player list belongs to a singleton and would otherwise carry over into the next test.
    ~Race() { Controls::instance().players.clear(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
    Racer& racer(int i) { return *race->_racers[size_t(i)]; }
    Racer& player(int n) {
        for (auto& r : race->_racers)
            if (!r->is_ai && r->number == n) return *r;
        // Without a human of number n the last racer is returned, so at least one racer must
        // exist.
        return *race->_racers.back();
    }
};
