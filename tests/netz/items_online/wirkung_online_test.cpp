// The bridge between cars' effect calls and the wire: car references both ways, relayed effects
// never reported again, and the server's flame-coat contacts.
#include "netz/wirkung_online.h"

#include "behaviour_world.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Two free cars in one simulated world, known to the bridge as ids 1 and -1. Both lookups below
// capture this, so an instance must stay where it was built: a copy would still search the maps of
// the first.
struct Zwei {
    BehaviourWorld world;
    ArcadeCar* a = nullptr;
    ArcadeCar* b = nullptr;
    std::map<int, ArcadeCar*> autos;
    Zwei(double abstand = 10.0) {
        a = world.add_free_car();
        b = world.add_free_car("racecar", Vec3(abstand, 0, 0));
        // The world runs for 0.2 seconds before a test touches the cars, and the id map is filled
        // after both pointers are set.
        world.seconds(0.2);
        autos = {{1, a}, {-1, b}};
    }
    // Searches by pointer and gives 0 for a car the map lacks, null included. 0 is thus the wire's
    // "no car" and must not become a key in autos.
    WirkungOnline::IdVon id_von = [this](ArcadeCar* c) {
        for (auto& [id, car] : autos)
            if (car == c) return id;
        return 0;
    };
    // An unknown id gives null. Using find keeps a lookup from inserting an empty entry, which
    // operator[] would do.
    WirkungOnline::AutoVon auto_von = [this](int id) -> ArcadeCar* {
        auto it = autos.find(id);
        return it == autos.end() ? nullptr : it->second;
    };
};

}  // namespace

TEST(WirkungOnline, ServerCarAnnouncesARequestWithCarReferences) {
    Zwei z;
    z.b->net_server = true;
    std::vector<std::vector<Nachrichten::Argument>> gemeldet;
    // The filter on take_hit keeps other effects set off by the same hit out of the counts below.
    z.b->net_effect.connect([&](const std::string& m, const VariantArray& args) {
        if (m == "take_hit") gemeldet.push_back(WirkungOnline::melden(m, args, z.id_von));
    });
    // Player 1 reports its rocket hitting the bot.
    ASSERT_TRUE(WirkungOnline::anwenden(*z.b, "take_hit", {{true, 1, {}}, {false, 0, Variant(true)}}, z.auto_von));
    EXPECT_TRUE(z.b->is_exploding() || z.b->is_spinning());
    ASSERT_EQ(gemeldet.size(), 1u);
    EXPECT_TRUE(gemeldet[0][0].ist_auto);
    EXPECT_EQ(gemeldet[0][0].auto_id, 1);
    EXPECT_TRUE(gemeldet[0][1].wert.as_bool());
    // An attacker nobody holds travels as no car.
    z.world.seconds(4.0);
    // Id 5 is not in the map, so auto_von gives null, and id_von turns that null into 0 on the way
    // back out.
    ASSERT_TRUE(WirkungOnline::anwenden(*z.b, "take_hit", {{true, 5, {}}, {false, 0, Variant(false)}}, z.auto_von));
    ASSERT_EQ(gemeldet.size(), 2u);
    EXPECT_EQ(gemeldet[1][0].auto_id, 0);
}

TEST(WirkungOnline, RelayedEffectsAreNotReportedAgain) {
    Zwei z;
    z.a->net_forward = true;
    int gemeldet = 0;
    // Counts what car a would send off itself. The count must stay 0 while effects come in through
    // anwenden.
    z.a->net_request.connect([&](const std::string&, const VariantArray&) { ++gemeldet; });
    ASSERT_TRUE(WirkungOnline::anwenden(*z.a, "give_shield", {}, z.auto_von));
    EXPECT_TRUE(z.a->has_shield());
    EXPECT_EQ(gemeldet, 0);
    EXPECT_FALSE(WirkungOnline::anwenden(*z.a, "teleport", {}, z.auto_von));
    EXPECT_FALSE(WirkungOnline::anwenden(*z.a, "slow_down", {{false, 0, Variant(1e9)}}, z.auto_von));
    // The total of 1 also shows that the two refused calls above reported nothing.
    z.a->slip(0.5);  // an effect of its own is reported
    EXPECT_EQ(gemeldet, 1);
}

TEST(WirkungOnline, FlameCoatsHitCarsWithinReachButNotFriends) {
    Zwei z(3.0);
    z.a->give_flames();
    std::vector<std::pair<ArcadeCar*, ArcadeCar*>> treffer;
    auto merken = [&](ArcadeCar* x, ArcadeCar* y) { treffer.push_back({x, y}); };
    // The callback answers whether two cars are friends. True for each pair suppresses the
    // contact, while a null callback below means nobody is a friend.
    WirkungOnline::flammen_pruefen({z.a, z.b}, [](ArcadeCar*, ArcadeCar*) { return true; }, merken);
    EXPECT_TRUE(treffer.empty()) << "teammates";
    WirkungOnline::flammen_pruefen({z.a, z.b}, nullptr, merken);
    // One contact, not two: only a wears flames, and the wearer comes first in the pair.
    ASSERT_EQ(treffer.size(), 1u);
    EXPECT_EQ(treffer[0].first, z.a);
    EXPECT_EQ(treffer[0].second, z.b);
    treffer.clear();
    z.b->give_shield();
    WirkungOnline::flammen_pruefen({z.a, z.b}, nullptr, merken);
    EXPECT_TRUE(treffer.empty()) << "a shield keeps the flames off";
}
