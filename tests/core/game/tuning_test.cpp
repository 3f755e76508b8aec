/*
 * Checks how tuning parts raise a vehicle's values, which parts the AI picks, and how many of a
 * player's parts count. The tests enter Grand Prix gold in the records first, then ask Tuning,
 * whose answers depend on what that gold has unlocked. Worlds and difficulties are counted from 0,
 * so gold(2, {1}) is world 3 at "Mittel". Vehicles supplies the base rows, which tuning copies and
 * leaves unchanged.
 */
#include "core/game/tuning.h"

#include "shell_fixture.h"

using Parts = std::vector<std::string>;

class TuningTest : public ShellTest {};

TEST_F(TuningTest, AiKartAtSchwerTakesThreeMotors) {
    const VehicleRow& kart = Vehicles::find("kart");
    Parts parts = Tuning::ai_parts("kart", 2);
    EXPECT_EQ(parts, (Parts{"motor", "motor", "motor"}));
    std::vector<int> speeds;
    // Tunes with the first 0, 1, 2 and 3 parts in turn, so the list shows what each further motor
    // adds: 2, then 1, then 1.
    for (size_t n = 0; n <= 3; ++n) speeds.push_back(Tuning::tuned(kart, Parts(parts.begin(), parts.begin() + long(n))).speed);
    EXPECT_EQ(speeds, (std::vector<int>{4, 6, 7, 8}));

    gold(2, {1});  // pro parts: gold at Mittel in world 3
    ASSERT_TRUE(Unlocks::profi_parts());
    EXPECT_EQ(Tuning::ai_parts("kart", 2), (Parts{"motor", "motor", "motor"}));
    speeds.clear();
    for (size_t n = 0; n <= 3; ++n) speeds.push_back(Tuning::tuned(kart, Parts(parts.begin(), parts.begin() + long(n))).speed);
    // With pro parts the same three motors add 3, 2 and 1.
    EXPECT_EQ(speeds, (std::vector<int>{4, 7, 9, 10}));
}

TEST_F(TuningTest, TunedRowRaisesAndCaps) {
    const VehicleRow& bike = Vehicles::find("motorrad");
    EXPECT_EQ(Tuning::tuned(bike, {"motor"}).speed, 10);
    EXPECT_EQ(bike.speed, 9);  // the catalogue row stays as it is

    // pull and launch are dereferenced because a row may lack them. Speed starts at 10 and stays
    // there, the top of the scale.
    VehicleRow t = Tuning::tuned(Vehicles::find("racecar"), {"getriebe", "getriebe", "turbolader"});
    EXPECT_EQ(t.accel, 5 + 2 + 1);
    EXPECT_NEAR(*t.pull, 1.15 + 0.24, 1e-12);
    EXPECT_NEAR(*t.launch, 0.8 + 0.2, 1e-12);
    EXPECT_EQ(t.speed, 10);

    VehicleRow f = Tuning::tuned(Vehicles::find("future"), {"getriebe"});  // no launch column: from 1.0
    EXPECT_NEAR(*f.launch, 1.1, 1e-12);
    VehicleRow g = Tuning::tuned(Vehicles::find("suv"), {"fahrwerk", "fahrwerk"});
    EXPECT_EQ(g.grip, 8);
    EXPECT_EQ(g.offroad, 10);  // 10 + 2 + 2 capped
}

TEST_F(TuningTest, NextPart) {
    // A copy, so that accel and grip can be set freely without touching the catalogue.
    VehicleRow r = Vehicles::find("racecar");  // speed 10
    r.accel = 5; r.grip = 6;
    // With speed already at 10, the lower of accel and grip decides; at a tie, 6 against 6, accel
    // goes first.
    EXPECT_EQ(Tuning::next_part(r, {}), "getriebe");
    r.accel = 6; r.grip = 5;
    EXPECT_EQ(Tuning::next_part(r, {}), "fahrwerk");
    r.accel = 6; r.grip = 6;
    EXPECT_EQ(Tuning::next_part(r, {}), "getriebe");
    EXPECT_EQ(Tuning::next_part(Vehicles::find("taxi"), {}), "motor");
}

TEST_F(TuningTest, UsablePlaces) {
    for (const VehicleRow& r : Vehicles::LIST) EXPECT_EQ(Tuning::usable(r.id, 0), 0) << r.id;
    // These three golds open the three places. World index 2 is left out because its gold gives
    // pro parts instead.
    gold(0, {1}); gold(1, {1}); gold(3, {1});
    ASSERT_EQ(Tuning::unlocked(), 3);
    for (const char* id : {"racecar", "racecar_green", "future"})
        for (int d = 0; d < 3; ++d) EXPECT_EQ(Tuning::usable(id, d), 0) << id;
    EXPECT_EQ(Tuning::usable("kart", 1), 1);
    EXPECT_EQ(Tuning::usable("kart", 2), 3);
    // The smallest limit wins: three places are unlocked and "Schwer" allows them, but the taxi
    // has two of its own.
    EXPECT_EQ(Tuning::usable("taxi", 2), 2);
    EXPECT_EQ(Tuning::usable("kart", 9), 3);  // clamped to Schwer
    EXPECT_EQ(Tuning::slots_of("unknown"), 0);
}

TEST_F(TuningTest, PlaceHints) {
    struct Case { int golds; const char* vehicle; int place; int difficulty; std::string hint; };
    const std::vector<Case> cases = {
        {3, "kart", 1, 1, "Platz 2 ab Stärke „Schwer“"},
        {3, "kart", 0, 1, ""},
        {0, "delivery", 0, 2, "Platz 1: Grand-Prix-Gold auf „Mittel“ in Welt 1"},
        {1, "delivery", 1, 2, "Platz 2: Grand-Prix-Gold auf „Mittel“ in Welt 2"},
        {2, "delivery", 2, 2, "Platz 3: Grand-Prix-Gold auf „Mittel“ in Welt 4"},
        {0, "delivery", 0, 0, "Platz 1 ab Stärke „Mittel“"},
        {0, "sports", 1, 2, ""},  // the vehicle has no second place
        {0, "racecar", 0, 2, ""},
    };
    for (const Case& c : cases) {
        // Runs the set-up again for each case, since gold from the case before would otherwise
        // still count: the first case wins three, the third needs none.
        SetUp();
        static const int WORLDS[3] = {0, 1, 3};
        for (int i = 0; i < c.golds; ++i) gold(WORLDS[i], {1});
        EXPECT_EQ(Tuning::place_hint(c.vehicle, c.place, c.difficulty), c.hint)
            << c.vehicle << " place " << c.place << " difficulty " << c.difficulty;
    }
}

TEST_F(TuningTest, OfPlayer) {
    EXPECT_TRUE(Tuning::of_player(0, "kart").empty());
    gold(0, {1}); gold(1, {1}); gold(3, {1});
    // One list, for player 0. It is cut from the front to the usable places: one part for the kart
    // at difficulty 1, two for the taxi at 2.
    game().tunings = {{"motor", "fahrwerk", "getriebe"}};
    game().difficulty = 1;
    EXPECT_EQ(Tuning::of_player(0, "kart"), (Parts{"motor"}));
    game().difficulty = 2;
    EXPECT_EQ(Tuning::of_player(0, "kart"), (Parts{"motor", "fahrwerk", "getriebe"}));
    EXPECT_EQ(Tuning::of_player(0, "taxi"), (Parts{"motor", "fahrwerk"}));
    // An index past the list or below 0 yields no parts rather than reading outside it.
    EXPECT_TRUE(Tuning::of_player(1, "kart").empty());
    EXPECT_TRUE(Tuning::of_player(-1, "kart").empty());
}
