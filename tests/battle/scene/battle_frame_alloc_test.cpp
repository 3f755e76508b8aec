// Whole frames of a battle as the game runs them: the frame's callbacks with every player's HUD
// (scores, ranks, team line, clock), the fixed step, the pictures of every view and the HUD drawn
// over them. After the warm-up none of them allocates, in either mode. Picking up an item is an event of its own (the
// box bursts and comes back): the item rows leave the arena first.
#include "tests/support/whole_frame.h"
#include "battle/arenas/arena_types.h"
#include "battle/battle_controller.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "engine/core/features.h"
#include "engine/ui/gui.h"
#include "items/item_row.h"
#include "vehicle/battle_ai.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* mode;
    std::vector<std::string> players;
    bool teams;
};

}  // namespace

class BattleWholeFrame : public ::testing::TestWithParam<Case> {};

TEST_P(BattleWholeFrame, AllocatesNothingAfterTheWarmUp) {
    const Case& c = GetParam();
    Features::set_headless(true);
    ArenaTypes::install();
    Game& game = Game::instance();
    game.arena_index = 0;
    game.battle_mode = c.mode;
    game.battle_teams = c.teams;
    game.opponents = 3;
    Controls::instance().players = c.players;
    SceneTree tree;
    auto scene = std::make_unique<BattleController>();
    BattleController* bc = scene.get();
    bc->seed = 11;
    tree.get_root()->add_child(std::move(scene));
    for (ItemRow* row : bc->_rows) row->queue_free();
    bc->_rows.clear();
    for (auto& f : bc->_fighters)
        if (f->driver) f->driver->rows.clear();
    NullRenderer renderer;
    Gui::attach_overlay(renderer, tree);
    WholeFrame warm;
    for (int f = 0; f < 6 * 60; ++f) warm.run(tree, renderer);
    ASSERT_EQ(bc->_state, BattleController::State::FIGHTING);
    read_every_program();
    prepare_hud_glyphs(tree.get_root());
    for (int f = 0; f < 10; ++f) warm.run(tree, renderer);  // texts laid out again over the grown pages
    WholeFrame n;
    AllocCounter::start();
    for (int f = 0; f < 3 * 60; ++f) n.run(tree, renderer);
    AllocCounter::stop();
    EXPECT_EQ(bc->_state, BattleController::State::FIGHTING);
    EXPECT_EQ(n.frames, 0) << "in 180 frames (callbacks and HUDs)";
    EXPECT_EQ(n.steps, 0) << "in 180 physics steps";
    EXPECT_EQ(n.pictures, 0) << "in 180 pictures";
    EXPECT_EQ(n.ui, 0) << "in 180 frames of the HUD (scores, ranks, minimap, item bar, speedometer)";
    Controls::instance().players.clear();
    game.opponents = 0;
    game.battle_teams = false;
    game.battle_mode = "balloons";
}

INSTANTIATE_TEST_SUITE_P(Modes, BattleWholeFrame,
                         ::testing::Values(Case{"balloons", {}, false}, Case{"points", {"keyboard", "pad:0"}, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.mode) + (info.param.teams ? "_teams" : "");
                         });
