/*
 * Tests the track tables, lap counts, vehicle specials, the developer switch, world progress and
 * the grand prix, plus the picking of AI names. The fixture resets the shared Game and Highscores
 * objects before each GameTest, so tests set state through game() and records() and read the
 * outcome there or through static Game functions. The grand prix tests follow one path: the start
 * builds the driver list and sets track and opponents, results book points, the next round moves
 * the track, and the end restores the opponent count.
 */
#include "core/game/game.h"

#include "core/game/ai_names.h"
#include "engine/core/rng.h"
#include "shell_fixture.h"

#include <set>

// Adds nothing to the fixture, but its name goes into the folder path that ShellTest builds, which
// keeps these tests apart from other suites in the same process.
class GameTest : public ShellTest {};

TEST_F(GameTest, Tables) {
    ASSERT_EQ(Game::TRACKS.size(), 16u);
    // World w owns the track indexes 4w to 4w + 3, so world 2 holds 8 to 11. The grand prix tests
    // rely on the same layout.
    for (int w = 0; w < 4; ++w) EXPECT_EQ(Game::tracks_of_world(w), (std::vector<int>{4 * w, 4 * w + 1, 4 * w + 2, 4 * w + 3}));
    EXPECT_TRUE(Game::tracks_of_world(4).empty());
    EXPECT_TRUE(Game::tracks_of_world(-1).empty());
    EXPECT_EQ(Game::TRACKS[2].scene, "scenes/tracks/herbstwald");
    EXPECT_EQ(Game::ARENAS[2].id, "vulkankrater");
    std::set<std::string> ids;
    for (const TrackRow& t : Game::TRACKS) ids.insert(t.id);
    // The set drops duplicates, so 16 entries prove that the ids differ. Board ids are built from
    // them, and two equal ids would share one board.
    EXPECT_EQ(ids.size(), 16u);
}

TEST_F(GameTest, BoardsAndLaps) {
    EXPECT_EQ(Game::board_id(4, true), "wueste_rev");
    EXPECT_EQ(Game::board_id(4, false), "wueste");
    EXPECT_EQ(Game::board_name(4, true), "Wüstenschlucht (rückwärts)");
    // The lookup gives a reversed board the laps of its track, and an unknown id falls back to 3.
    EXPECT_EQ(Game::laps_of_board("level1_rev"), 7);
    EXPECT_EQ(Game::laps_of_board("schnee"), 5);
    EXPECT_EQ(Game::laps_of_board("mond_rev"), 3);
    EXPECT_EQ(Game::laps_of_board("nirgendwo"), 3);
    EXPECT_EQ(game().laps(), 7);
    game().track_index = 1;
    EXPECT_EQ(game().laps(), 3);
    EXPECT_EQ(game().track().id, "bauernhof");
}

TEST_F(GameTest, SpecialOf) {
    game().specials = {"", "emp"};
    EXPECT_EQ(game().special_of(0, "taxi"), "hupkonzert");
    EXPECT_EQ(game().special_of(1, "taxi"), "emp");
    // Index 5 lies beyond the two chosen specials, so the vehicle's own one is used. A vehicle
    // that is not known gets turbo.
    EXPECT_EQ(game().special_of(5, "kart"), "sprungfeder");
    EXPECT_EQ(game().special_of(0, "unbekannt"), "turbo");
}

TEST_F(GameTest, DeveloperFileHoldsOnlyTheSwitch) {
    game().set_dev_unlock_all(true);
    ConfigFile f;
    ASSERT_EQ(f.load(Game::dev_file_path()), ConfigFile::LoadResult::OK);
    EXPECT_TRUE(f.get_value("entwickler", "alles_offen").as_bool());
    EXPECT_EQ(f.get_sections().size(), 1u);
    game().set_dev_unlock_all(false);
    f.load(Game::dev_file_path());
    // The default is true here, so a missing key fails the check instead of passing for a stored
    // false.
    EXPECT_FALSE(f.get_value("entwickler", "alles_offen", true).as_bool());
}

TEST_F(GameTest, WorldProgressCounts) {
    records().mark_done("bauernhof");
    records().mark_done("berg_rev");
    records().record_medal("herbst", 1);
    records().record_medal("level1", 2);
    // A run in reverse counts for its track. A medal alone does not: herbst and level1 have one
    // but are not marked done. For the gold count below, medal 1 counts and medal 2 does not.
    EXPECT_EQ(Game::world_done_count(0), 2);
    EXPECT_EQ(Game::world_gold_count(0), 1);
    EXPECT_EQ(Game::world_done_count(1), 0);
    EXPECT_FALSE(Game::is_world_open(1));
}

TEST_F(GameTest, GrandPrixStartWithNoPlayerCountsAsOne) {
    game().opponents = 3;
    game().reverse = true;
    game().vehicles.clear();
    records().remember_name(1, "Ada");
    // The arguments are the world and the number of human players. The field has eight drivers, so
    // zero players, taken as one, leave 7 opponents.
    game().start_grand_prix(2, 0);
    EXPECT_TRUE(game().grand_prix);
    EXPECT_FALSE(game().reverse);
    EXPECT_EQ(game().opponents, 7);
    EXPECT_EQ(game().track_index, 8);
    ASSERT_EQ(game().gp_drivers.size(), 8u);
    std::set<std::string> names;
    for (int i = 0; i < 7; ++i) {
        // AI drivers come first in the list and humans last. Each group is numbered from 1, so a
        // number alone does not identify a driver.
        const GpDriver& d = game().gp_drivers[size_t(i)];
        EXPECT_TRUE(d.ai);
        EXPECT_EQ(d.number, i + 1);
        EXPECT_EQ(d.points, 0);
        EXPECT_EQ(d.last, 0);
        EXPECT_TRUE(d.paint.empty());
        names.insert(d.name);
        int speed = Vehicles::find(d.vehicle).speed;  // Mittel band
        EXPECT_GE(speed, 4);
        EXPECT_LE(speed, 10);
    }
    EXPECT_EQ(names.size(), 7u);
    const GpDriver& human = game().gp_drivers[7];
    EXPECT_FALSE(human.ai);
    EXPECT_EQ(human.number, 1);
    EXPECT_EQ(human.name, "Ada");
    EXPECT_EQ(human.vehicle, "racecar");
    game().end_grand_prix();
    EXPECT_EQ(game().opponents, 3);
}

TEST_F(GameTest, GrandPrixTwoPlayersAndRestartKeepTheFirstCount) {
    game().opponents = 2;
    game().vehicles = {"taxi", "suv"};
    game().start_grand_prix(0, 2);
    EXPECT_EQ(game().opponents, 6);
    ASSERT_EQ(game().gp_drivers.size(), 8u);
    EXPECT_EQ(game().gp_drivers[6].number, 1);
    EXPECT_EQ(game().gp_drivers[6].name, "Spieler 1");
    EXPECT_EQ(game().gp_drivers[7].number, 2);
    EXPECT_EQ(game().gp_drivers[7].vehicle, "suv");
    // The opponent count to restore stays the 2 saved by the first start. Saving again here would
    // make the end bring back 6.
    game().start_grand_prix(1, 1);  // a second start while one runs
    EXPECT_EQ(game().opponents, 7);
    game().end_grand_prix();
    EXPECT_EQ(game().opponents, 2);
    game().opponents = 5;
    game().end_grand_prix();  // nothing runs: nothing changes
    EXPECT_EQ(game().opponents, 5);
}

TEST_F(GameTest, PointsStandingsAndRounds) {
    EXPECT_EQ(Game::gp_points_for(1), 15);
    EXPECT_EQ(Game::gp_points_for(8), 1);
    EXPECT_EQ(Game::gp_points_for(0), 0);
    EXPECT_EQ(Game::gp_points_for(9), 0);

    game().start_grand_prix(3, 1);
    // With all drivers level, the list order decides.
    EXPECT_EQ(game().gp_standings(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    game().gp_drivers[2].points = 27;
    game().gp_drivers[2].last = 5;
    game().gp_drivers[6].points = 27;
    game().gp_drivers[6].last = 3;
    // Each pair is a driver index and a finishing place. Driver 0 gets 15 points for first; driver
    // 7 has place 9 noted but earns nothing.
    game().gp_add_result({{0, 1}, {7, 9}, {42, 1}});  // a stray index books nothing
    EXPECT_EQ(game().gp_drivers[0].points, 15);
    EXPECT_EQ(game().gp_drivers[7].last, 9);
    EXPECT_EQ(game().gp_drivers[7].points, 0);
    // Drivers 6 and 2 tie at 27 points, and the better last place goes first: third beats fifth.
    // Driver 0 follows with 15.
    std::vector<int> order = game().gp_standings();
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{6, 2, 0}));

    EXPECT_EQ(game().gp_track_count(), 4);
    EXPECT_EQ(game().track_index, 12);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_FALSE(game().gp_is_last_round());
        game().gp_next_round();
        EXPECT_EQ(game().track_index, 12 + r);
    }
    EXPECT_TRUE(game().gp_is_last_round());
    // The track index stays at 15; one step more would leave the table of 16 tracks.
    game().gp_next_round();  // past the fourth race
    EXPECT_EQ(game().track_index, 15);
    EXPECT_TRUE(game().gp_is_last_round());
}

TEST(AiNames, Pick) {
    EXPECT_TRUE(AiNames::pick(0, Rng::chance()).empty());
    auto seven = AiNames::pick(7, Rng::chance());
    EXPECT_EQ(std::set<std::string>(seven.begin(), seven.end()).size(), 7u);
    auto all = AiNames::pick(31, Rng::chance());
    ASSERT_EQ(all.size(), 31u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.begin() + 30).size(), 30u);
    // The pool holds 30 names, so the 31st pick starts again with the first.
    EXPECT_EQ(all[30], all[0]);
    bool differs = false;
    // Two random picks can match by chance, so up to five tries are allowed.
    for (int i = 0; i < 5 && !differs; ++i) differs = AiNames::pick(7, Rng::chance()) != seven;
    EXPECT_TRUE(differs);
    for (const std::string& n : AiNames::NAMES) {  // first name and surname share their first letter
        size_t space = n.find(' ');
        ASSERT_NE(space, std::string::npos) << n;
        EXPECT_EQ(n[0], n[space + 1]) << n;
    }
}
