// The online battle on the client: balloons following the standings, the short messages, the
// fighter that is out, and the battle line.
#include "netz/battle_klient.h"

#include "battle/balloons.h"
#include "behaviour_world.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace {

// Two cars in a small world and a battle client wired to them through its fields. The callbacks
// capture this, so a Kampf must not be copied or moved.
struct Kampf {
    BehaviourWorld world;
    Node3D* welt = nullptr;
    ArcadeCar* mein = nullptr;
    ArcadeCar* bot = nullptr;
    BattleKlient b;
    // The clock the client reads; tests move it by hand, so message times don't depend on real
    // time.
    double zeit = 10.0;
    Kampf() {
        welt = world.tree.get_root()->create_child<Node3D>("Welt");
        mein = world.add_free_car();
        bot = world.add_free_car("racecar", Vec3(10, 0, 0));
        world.seconds(0.2);
        b.eigene_id = 3;
        b.welt = welt;
        b.uhr = [this] { return zeit; };
        // Only ids 3 and -1 have a car; any other id yields null.
        b.auto_von = [this](int64_t id) -> ArcadeCar* { return id == 3 ? mein : id == -1 ? bot : nullptr; };
    }
};

}  // namespace

TEST(BattleKlient, BalloonsFollowTheStandingAndTheOutFighterVanishes) {
    Kampf k;
    k.b.anwenden(3, {3, 0, 0, false, 3});
    ASSERT_TRUE(k.b.ballons_von(3));
    EXPECT_EQ(k.b.ballons_von(3)->count(), 3);
    // Messages come from the change between two standings: one balloon fewer than before means the
    // own car was hit.
    k.b.anwenden(3, {2, 0, 0, false, 3});
    EXPECT_EQ(k.b.ballons_von(3)->count(), 2);
    EXPECT_EQ(k.b.meldung(), "GETROFFEN!");
    k.zeit += 2.0;
    EXPECT_EQ(k.b.meldung(), "");
    // Balloons stay at 2 while the hits rise from 0 to 1, so this is a hit landed.
    k.b.anwenden(3, {2, 0, 1, false, 3});
    EXPECT_EQ(k.b.meldung(), "TREFFER!");
    k.b.anwenden(3, {0, 0, 1, true, 3});
    EXPECT_FALSE(k.mein->is_visible());
    EXPECT_TRUE(k.b.bin_raus());
    EXPECT_EQ(k.b.meldung(), BattleKlient::AUSGESCHIEDEN);
    k.zeit += 2.5;
    EXPECT_EQ(k.b.meldung(), BattleKlient::AUSGESCHIEDEN) << "shown for three seconds";
    // A standing for an id without a car is kept and shows nothing.
    k.b.anwenden(9, {3, 0, 0, false, 9});
    // Ids 3 and 9; the bot never got a standing here.
    EXPECT_EQ(k.b.kampf().size(), 2u);
    EXPECT_FALSE(k.b.ballons_von(9));
    k.b.leeren();
    EXPECT_TRUE(k.b.kampf().empty());
}

TEST(BattleKlient, TheBattleLine) {
    Kampf k;
    k.b.ende_tick = 60 * 200;
    k.b.anwenden(3, {2, 0, 0, false, 3});
    // The end is at tick 12000 and now is 1260, which leaves 10740 ticks or 179 s.
    EXPECT_EQ(k.b.kampf_zeile(2, 60.0 * 21), "Ballons: ● ● ○     Platz 2    2:59");
    // 200 s would be left, but the display stops at 180.
    EXPECT_EQ(k.b.kampf_zeile(2, 0.0), "Ballons: ● ● ○     Platz 2    3:00") << "never more than the battle time";
    k.b.art = "points";
    k.b.teams = true;
    k.b.anwenden(3, {0, 4, 4, false, 0});
    k.b.anwenden(-1, {0, 2, 2, false, 1});
    // Tick 18000 lies past the end, and the time stays at zero instead of going negative. The team
    // totals come from the two standings above.
    EXPECT_EQ(k.b.kampf_zeile(1, 60.0 * 300), "Punkte: 4 / 10    Platz 1    0:00    Team Blau 4 : 2 Team Rot");
    EXPECT_EQ(k.b.farbe_von(-1, true), BattleKlient::TEAM_FARBEN[1]);
    Nachrichten::BattleInfo info{"points", true, "TEAM BLAU GEWINNT!", {{3, "Anna", 1, 4, 4, 0, false, "racecar"}}, 0};
    // The winning team 0 is the own team by the standing applied above.
    EXPECT_TRUE(k.b.gewonnen(info));
    EXPECT_EQ(k.b.ende_zeilen(info).back(), "BATTLE 1. Anna wert=4 treffer=4 team=0");
}
