/*
 * Loads the three arena scenes through the track scene loader and reads settings off the typed
 * root, then feeds the parser one-node scenes whose settings must be refused. Both tests need the
 * arena types installed first, which the fixture does once for the whole suite. A good load is
 * judged by its concrete class and fields, a refused one by a null root and an error text that
 * contains the key.
 */
#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "battle/arenas/crater_arena.h"
#include "battle/arenas/harbor_arena.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ArenaScenes : ::testing::Test {
    static void SetUpTestSuite() { ArenaTypes::install(); }
};

TEST_F(ArenaScenes, TheThreeArenaFilesLoadWithTheirSettings) {
    auto kolosseum = TrackSceneLoader::load("scenes/arenas/kolosseum");
    auto* k = dynamic_cast<BattleArena*>(kolosseum.get());
    // dynamic_cast turns a null root into null, so a failed load and a root of another class both
    // stop here, before k is dereferenced.
    ASSERT_NE(k, nullptr);
    EXPECT_DOUBLE_EQ(k->radius, 75.0);
    EXPECT_DOUBLE_EQ(k->platform_radius, 14.0);

    auto krater = TrackSceneLoader::load("scenes/arenas/vulkankrater");
    auto* c = dynamic_cast<CraterArena*>(krater.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->eruption_rocks, 3);
    EXPECT_EQ(c->eruption_pause, Vec2(12.0, 20.0));
    EXPECT_DOUBLE_EQ(c->island_height, 4.5);

    auto hafen = TrackSceneLoader::load("scenes/arenas/hafenbecken");
    auto* h = dynamic_cast<HarborArena*>(hafen.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->basin_half, Vec2(18.0, 11.0));
    EXPECT_DOUBLE_EQ(h->basin_depth, 3.5);
}

TEST_F(ArenaScenes, BadSettingsStopTheLoadNamingTheKey) {
    struct Case {
        const char* settings;
        const char* expect;
    };
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so the range has to be checked
    // before narrowing.
    for (const Case& c : {Case{R"({"radius": "weit"})", "radius"}, Case{R"({"tiefe": 3})", "tiefe"},
                          Case{R"({"eruption_pause": [1]})", "eruption_pause"},
                          Case{R"({"eruption_rocks": 2.5})", "eruption_rocks"},
                          // Values of the right kind but out of range are refused too.
                          Case{R"({"radius": -50})", "radius"}, Case{R"({"radius": 0})", "radius"},
                          Case{R"({"eruption_pause": [20, 1]})", "eruption_pause"},
                          Case{R"({"eruption_rocks": 4294967297})", "eruption_rocks"},
                          Case{R"({"impact_radius": 1e6})", "impact_radius"}}) {
        // The case's text brings its own braces; the two added behind it close the root and the
        // document.
        std::string text = std::string(R"({"version": 1, "root": {"type": "CraterArena", "name": "K", "settings": )") +
                           c.settings + "}}";
        std::string error;
        auto root = TrackSceneLoader::parse(text, "probe.json", &error);
        EXPECT_EQ(root, nullptr) << c.settings;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

}  // namespace
