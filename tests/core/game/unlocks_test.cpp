/*
 * Checks what the records unlock: worlds, tuning places, pro parts, paint jobs and vehicles. The
 * tests write results through gold(), finish_world() or record_win() and then read them back
 * through Unlocks, which derives its answers from the records or, when Unlocks::online is filled,
 * from that state. snapshot() and new_since() tell which rewards a race has added, and
 * clean_state() turns foreign data into a complete, valid state. The last test covers the AI's
 * choice of vehicle, which respects the same locks.
 */
#include "core/game/unlocks.h"

#include "core/game/ai_driver_levels.h"
#include "engine/core/rng.h"
#include "shell_fixture.h"

#include <set>

using Texts = std::vector<std::string>;

class UnlocksTest : public ShellTest {
protected:
    static int open_vehicles() {
        int n = 0;
        // vehicle_open() yields a bool, which adds 0 or 1 to the count.
        for (const VehicleRow& r : Vehicles::LIST) n += Unlocks::vehicle_open(r);
        return n;
    }
    // Marks the tracks of a world as done without any gold, the plain way to open the next world.
    static void finish_world(int w) {
        for (int i : Game::tracks_of_world(w)) records().mark_done(Game::TRACKS[size_t(i)].id);
    }
};

// The count of 12 open vehicles is the base that later tests build on: one more unlocked vehicle
// makes 13.
TEST_F(UnlocksTest, FreshRecordsOpenOnlyTheBasics) {
    EXPECT_TRUE(Unlocks::world_open(0));
    for (int w = 1; w < 4; ++w) EXPECT_FALSE(Unlocks::world_open(w));
    EXPECT_EQ(Unlocks::tuning_places(), 0);
    EXPECT_FALSE(Unlocks::profi_parts());
    EXPECT_FALSE(Unlocks::special_livery() || Unlocks::second_livery() || Unlocks::gold_livery());
    EXPECT_EQ(open_vehicles(), 12);
    EXPECT_TRUE(Unlocks::snapshot().empty());
}

TEST_F(UnlocksTest, DoneWorldOpensTheNextAndRepeatIsNotNew) {
    finish_world(0);
    EXPECT_TRUE(Unlocks::world_open(1));
    EXPECT_EQ(Unlocks::snapshot(), (Texts{"Welt 2: Wilde Erde"}));
    Texts before = Unlocks::snapshot();
    gold(0, {0});
    // Finished tracks and gold each earn the same text, so it stands in the list twice.
    // new_since() must still not report it, as the text was in the earlier list already.
    EXPECT_EQ(Unlocks::snapshot(), (Texts{"Welt 2: Wilde Erde", "Welt 2: Wilde Erde"}));
    EXPECT_TRUE(Unlocks::new_since(before).empty());
    gold(0, {1});
    EXPECT_EQ(Unlocks::new_since(before), (Texts{"Tuning-Platz 1"}));
}

// A world needs the one before it to be open as well. Gold in world index 1 alone opens nothing;
// gold in index 0 then completes the chain and opens 1 and 2 at once.
TEST_F(UnlocksTest, WorldsOpenInOrderOnly) {
    gold(1, {0, 1, 2});
    EXPECT_FALSE(Unlocks::world_open(1));
    EXPECT_FALSE(Unlocks::world_open(2));
    gold(0, {0});
    EXPECT_TRUE(Unlocks::world_open(2));
    EXPECT_FALSE(Unlocks::world_open(3));
    // An index beyond the last world counts as closed.
    EXPECT_FALSE(Unlocks::world_open(7));
}

TEST_F(UnlocksTest, TuningPlacesNeedWorldTwoBeforeFour) {
    gold(0, {1});
    gold(3, {1});
    // The gold in world index 3 does not count yet, because the place from index 1 is missing.
    // Once that is won, the number jumps from 1 to 3.
    EXPECT_EQ(Unlocks::tuning_places(), 1);
    gold(1, {1});
    EXPECT_EQ(Unlocks::tuning_places(), 3);
}

TEST_F(UnlocksTest, LockedVehicles) {
    const VehicleRow& buggy = Vehicles::find("buggy");
    EXPECT_EQ(Unlocks::vehicle_hint(buggy), "Gewinne „Wüstenschlucht“ auf „Schwer“");
    EXPECT_EQ(Unlocks::vehicle_hint(Vehicles::find("monstertruck")),
              "Grand-Prix-Gold auf allen 3 Stärken in Welt 2: Wilde Erde");
    // Difficulty 1 is too low, as the hint asks for "Schwer", which is 2.
    records().record_win("wueste", 1);
    EXPECT_FALSE(Unlocks::vehicle_open(buggy));
    // A win on wueste_rev meets the same condition as one on wueste.
    records().record_win("wueste_rev", 2);
    EXPECT_TRUE(Unlocks::vehicle_open(buggy));
    EXPECT_EQ(Unlocks::snapshot(), (Texts{"Wüstenbuggy"}));

    // Two of the three difficulties are not enough; the tractor opens with the third.
    gold(0, {0, 1});
    EXPECT_FALSE(Unlocks::vehicle_open(Vehicles::find("tractor")));
    gold(0, {2});
    EXPECT_TRUE(Unlocks::vehicle_open(Vehicles::find("tractor")));
    EXPECT_FALSE(Unlocks::lockable(Vehicles::find("police")));
}

// Each difficulty won in world index 3 adds one more paint job, and the snapshot lists them in
// that order.
TEST_F(UnlocksTest, GoldInWorldFourOpensThePaintJobs) {
    gold(3, {0});
    EXPECT_TRUE(Unlocks::special_livery());
    EXPECT_FALSE(Unlocks::second_livery());
    gold(3, {1});
    EXPECT_TRUE(Unlocks::second_livery());
    EXPECT_FALSE(Unlocks::gold_livery());
    gold(3, {2});
    EXPECT_TRUE(Unlocks::gold_livery());
    EXPECT_EQ(Unlocks::snapshot(), (Texts{"Sonder-Design", "Tuning-Platz 3 + zweite Lackierung", "Gold-Lackierung"}));
}

TEST_F(UnlocksTest, DeveloperSwitchDoesNotOpenANormalRun) {
    game().dev_unlock_all = true;
    // The switch takes effect in a development run alone, so the expected value depends on how the
    // test itself is run, and both outcomes are covered below.
    EXPECT_EQ(game().locks_active(), !Features::development_run());
    // test_locks overrides the developer switch, so the locks hold in either kind of run.
    game().test_locks = true;
    EXPECT_TRUE(game().locks_active());
    game().test_locks = false;
    if (Features::development_run()) {
        EXPECT_TRUE(Unlocks::world_open(3));
        EXPECT_EQ(Unlocks::tuning_places(), 3);
        EXPECT_TRUE(Unlocks::snapshot().empty());  // still only what the records earned
        EXPECT_FALSE(game().test_locks);
    } else {
        EXPECT_FALSE(Unlocks::world_open(1));
    }
}

TEST_F(UnlocksTest, CleanState) {
    // Reads the list through the pointer that find() returns, so the key has to be present, which
    // a cleaned state guarantees.
    auto vehicles_of = [](const Dictionary& s) {
        Texts ids;
        for (const Variant& v : s.find("fahrzeuge")->as_array()) ids.push_back(v.as_string());
        return ids;
    };
    auto worlds_of = [](const Dictionary& s) {
        std::vector<bool> w;
        for (const Variant& v : s.find("welten")->as_array()) w.push_back(v.as_bool());
        return w;
    };
    // Input that is not even a dictionary gives the state of fresh records.
    Dictionary base = Unlocks::clean_state(Variant("kein Zustand"));
    EXPECT_EQ(worlds_of(base), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(base.get("tuning", -1).as_int(), 0);
    // The fallback given to get() is the opposite of the expected value here, so a missing key
    // fails the test instead of passing unnoticed.
    for (const char* f : {"profi", "sonder", "zweite", "gold"}) EXPECT_FALSE(base.get(f, true).as_bool()) << f;
    EXPECT_EQ(vehicles_of(base).size(), 12u);
    EXPECT_EQ(base.size(), 7u);

    Dictionary in;
    // The first world is open whatever the input says, and the fifth entry is dropped because
    // there are four worlds.
    in.set("welten", VariantArray{false, true, true, true, true});
    // Above the highest number of places, so it is cut to 3; the -4.5 further down is raised to 0.
    in.set("tuning", 7);
    // A number such as 1 counts as true, but the text in the next line does not.
    in.set("profi", 1);
    in.set("sonder", "ja");
    in.set("gold", true);
    // Of these four, buggy alone adds something: hovercraft is unknown, 17 is no text, and kart is
    // open anyway. That makes 12 + 1 = 13.
    in.set("fahrzeuge", VariantArray{"buggy", "hovercraft", 17, "kart"});
    Dictionary clean = Unlocks::clean_state(in);
    EXPECT_EQ(worlds_of(clean), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(clean.get("tuning", -1).as_int(), 3);
    EXPECT_TRUE(clean.get("profi", false).as_bool());
    EXPECT_FALSE(clean.get("sonder", true).as_bool());
    EXPECT_FALSE(clean.get("zweite", true).as_bool());
    EXPECT_TRUE(clean.get("gold", false).as_bool());
    Texts ids = vehicles_of(clean);
    EXPECT_EQ(ids.size(), 13u);
    EXPECT_EQ(ids.back(), "buggy");  // catalogue order, unknown ids dropped

    Dictionary neg;
    neg.set("tuning", -4.5);
    // A list that is too short is filled up with closed worlds.
    neg.set("welten", VariantArray{true});
    EXPECT_EQ(Unlocks::clean_state(neg).get("tuning", -1).as_int(), 0);
    EXPECT_EQ(worlds_of(Unlocks::clean_state(neg)), (std::vector<bool>{true, false, false, false}));
}

// While an online state is set, it alone decides what is open, yet the export must still describe
// the player's own records.
TEST_F(UnlocksTest, OnlineStateReplacesTheRecords) {
    gold(0, {0, 1, 2});
    finish_world(0);
    Dictionary local = Unlocks::export_state();
    // An empty value cleans to the basic state, so the tractor is closed again although its gold
    // is in the records.
    Unlocks::online = Unlocks::clean_state(Variant());
    EXPECT_FALSE(Unlocks::world_open(1));
    EXPECT_EQ(Unlocks::tuning_places(), 0);
    EXPECT_FALSE(Unlocks::vehicle_open(Vehicles::find("tractor")));
    EXPECT_TRUE(Unlocks::vehicle_open(Vehicles::find("kart")));
    EXPECT_EQ(Unlocks::export_state(), local);   // still the local records
    EXPECT_FALSE(Unlocks::online.empty());       // and the room's state is back
    Texts ids;
    for (const Variant& v : local.find("fahrzeuge")->as_array()) ids.push_back(v.as_string());
    // The 12 basic vehicles and the tractor, which gold on all three difficulties in world index 0
    // has opened.
    EXPECT_EQ(ids.size(), 13u);
    EXPECT_EQ(local.get("tuning", -1).as_int(), 1);
}

TEST_F(UnlocksTest, PickVehicleStaysInItsBand) {
    for (int i = 0; i < 300; ++i) {
        int l = i % 3;
        const VehicleRow& r = AiDriverLevels::pick_vehicle(l, Rng::chance());
        // The AI table counts on a scale half as large as the catalogue's, hence the factor 2 on
        // both bounds.
        EXPECT_GE(r.speed, 2 * AiDriverLevels::MIN_VEHICLE_SPEED[size_t(l)]);
        EXPECT_LE(r.speed, 2 * AiDriverLevels::MAX_VEHICLE_SPEED[size_t(l)]);
        EXPECT_FALSE(Unlocks::lockable(r)) << r.id;
    }
    std::set<std::string> hard;
    // 400 draws make it practically certain that each of the six vehicles turns up; at equal odds,
    // a given one would be missed with a chance of (5/6)^400.
    for (int i = 0; i < 400; ++i) hard.insert(AiDriverLevels::pick_vehicle(2, Rng::chance()).id);
    EXPECT_EQ(hard, (std::set<std::string>{"racecar", "racecar_green", "future", "sports", "sedan_sports", "police"}));
    gold(2, {0, 1, 2});
    // Keeps adding to the same set, so afterwards only the newly unlocked vehicle is looked for.
    for (int i = 0; i < 400; ++i) hard.insert(AiDriverLevels::pick_vehicle(2, Rng::chance()).id);
    EXPECT_TRUE(hard.count("motorrad"));
}
