/*
 * Gives each fighter not already run by the computer a pilot with the same view of the battle, and
 * hands the pilots to the caller, who must keep them while the cars drive.
 */
#include "tools/drive/battle_pilots.h"

#include "battle/arenas/battle_arena.h"
#include "battle/battle_controller.h"
#include "engine/scene/scene_tree.h"
#include "items/item_row.h"
#include "vehicle/arcade_car.h"

std::vector<std::unique_ptr<BattleAi>> battle_pilots(BattleController& battle, int difficulty) {
    std::vector<std::unique_ptr<BattleAi>> pilots;
    for (auto& f : battle._fighters) {
        if (f->is_ai) continue;
        auto pilot = std::make_unique<BattleAi>(SceneTree::rng_of(&battle));
        pilot->arena = battle.arena;
        pilot->difficulty = difficulty;
        pilot->base_max_speed = f->car->max_speed;
        pilot->others.assign(battle._all_cars.begin(), battle._all_cars.end());
        pilot->rows.assign(battle._rows.begin(), battle._rows.end());
        // Enemies are chosen by team number, which also leaves out the fighter itself.
        for (auto& o : battle._fighters)
            if (o->team != f->team) pilot->enemies.emplace_back(o->car);
        // The car gets a plain pointer; moving the unique_ptr afterwards does not move the pilot.
        f->car->autopilot = pilot.get();
        pilots.push_back(std::move(pilot));
    }
    return pilots;
}
