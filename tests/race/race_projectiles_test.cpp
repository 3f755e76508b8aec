// The race's handlers for rockets, bombs and the drone: what they launch and aim at, the drone's
// warning on the target's view, and a long race full of projectiles after which no projectile,
// blast or effect is left in the world.
#include "engine/render/sub_viewport.h"
#include "engine/ui/label.h"
#include "items/bomb.h"
#include "items/drone.h"
#include "items/rocket.h"
#include "items/special_hazard.h"
#include "tests/race/race_fixture.h"
#include "vehicle/arcade_car.h"
#include "vehicle/explosion.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Nodes of the world outside the cars (the cars build some of their looks on first use).
int loose_nodes(const Node* n) {
    if (dynamic_cast<const ArcadeCar*>(n)) return 0;
    int total = 1;
    for (int i = 0; i < n->get_child_count(); ++i) total += loose_nodes(n->get_child(i));
    return total;
}

template <class T>
int live(const Node* n) {
    int total = dynamic_cast<const T*>(n) && !n->is_queued_for_deletion() ? 1 : 0;
    for (int i = 0; i < n->get_child_count(); ++i) total += live<T>(n->get_child(i));
    return total;
}

// Node names (with their parent's) outside the cars, counted.
std::map<std::string, int> node_kinds(Node* root) {
    std::map<std::string, int> kinds;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (dynamic_cast<ArcadeCar*>(n)) return;
        ++kinds[n->get_name() + " in " + (n->get_parent() ? n->get_parent()->get_name() : std::string())];
        for (Node* c : n->get_children()) walk(c);
    };
    walk(root);
    return kinds;
}

Racer* by_place(Race& r, int place) {
    for (int i = 0; i < r.race->total(); ++i)
        if (r.racer(i).place == place) return &r.racer(i);
    return nullptr;
}

}  // namespace

TEST(RaceProjectiles, HandlersLaunchAimAndWarnTheTarget) {
    // No item boxes: every projectile in the world is one this test launched (an opponent that
    // drew a bomb from a box would throw it while the test counts).
    Race r("level1", 3, 2, 0, false, false, false);
    RaceController& rc = *r.race;
    r.frames(6 * 60);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    Racer* first = by_place(r, 1);
    Racer* last = by_place(r, rc.total());
    ASSERT_TRUE(first && last);

    rc._fire_rocket(*last);
    EXPECT_EQ(live<Rocket>(rc.world), 1);
    rc._throw_bomb(true, *last);
    EXPECT_EQ(live<Bomb>(rc.world), 1);

    rc._launch_drone(*last);
    ASSERT_TRUE(rc.live_drone);
    EXPECT_EQ(rc.live_drone->target.get(), first->car) << "the best-placed racer still racing";
    EXPECT_DOUBLE_EQ(rc.last_drone, rc.race_clock);
    EXPECT_FALSE(rc.drone_free(0.0));
    const double launched = rc.last_drone;
    rc.last_drone = -std::numeric_limits<double>::infinity();
    EXPECT_FALSE(rc.drone_free(0.0)) << "no second drone while one flies";
    rc.last_drone = launched;
    // Its warning shows on the targeted player's view only.
    auto* one = r.player(1).hud->get_node_as<Label>("Message");
    auto* two = r.player(2).hud->get_node_as<Label>("Message");
    ASSERT_TRUE(one && two);
    two->set_text("");
    rc.live_drone->warn.emit(r.player(1).car);
    EXPECT_EQ(one->get_text(), "ACHTUNG – DROHNE!");
    EXPECT_TRUE(one->is_visible());
    EXPECT_EQ(two->get_text(), "");
    // The leader firing it: it blows up at once, above the leader.
    Drone* flying = rc.live_drone.get();
    rc._launch_drone(*first);
    EXPECT_EQ(rc.live_drone.get(), flying) << "the drone in the air still holds the next one back";
    r.frames(2);
    EXPECT_EQ(live<Drone>(rc.world), 1);
    r.frames(6 * 60);
    EXPECT_EQ(live<Rocket>(rc.world) + live<Bomb>(rc.world), 0);
    EXPECT_FALSE(rc.live_drone) << "it has struck or given up by now";
    rc.last_drone = -std::numeric_limits<double>::infinity();
    EXPECT_TRUE(rc.drone_free(0.0));
}

TEST(RaceProjectiles, ALongRaceOfProjectilesLeavesNothingBehind) {
    Race r("level1", 5, 1, 7, true);  // about three and a half minutes
    RaceController& rc = *r.race;
    r.frames(5 * 60);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    const int before = loose_nodes(rc.world);
    const std::map<std::string, int> kinds_before = node_kinds(rc.world);
    int rockets = 0, bombs = 0, drones = 0;
    rc.world->child_entered_tree.connect([&](Node* n) {
        rockets += dynamic_cast<Rocket*>(n) != nullptr;
        bombs += dynamic_cast<Bomb*>(n) != nullptr;
        drones += dynamic_cast<Drone*>(n) != nullptr;
    });
    const char* kinds[] = {"rocket3", "bomb", "drohne"};
    int handed = 0;
    for (int f = 0; f < 8 * 60 * 60 && !rc.all_finished(); ++f) {
        // Every 3 s one more car gets a weapon; the autopilots use what they hold.
        if (f % 180 == 0) {
            Racer& x = r.racer(handed % rc.total());
            if (!x.finished) x.car->give_item(kinds[handed % 3]);
            ++handed;
        }
        r.frames(1);
    }
    ASSERT_TRUE(rc.all_finished()) << "after " << rc.race_clock << " s";
    r.frames(6 * 60);
    // Hazards the specials dropped late in the race live out their time (a minute at most).
    for (int f = 0; f < int(SpecialHazard::MAX_LIFE + 1.0) * 60 && live<SpecialHazard>(rc.world) > 0; ++f) r.frames(1);
    EXPECT_EQ(live<SpecialHazard>(rc.world), 0);
    EXPECT_GT(rockets, 3);
    EXPECT_GT(bombs, 1);
    EXPECT_GT(drones, 0);
    EXPECT_EQ(live<Rocket>(rc.world) + live<Bomb>(rc.world) + live<Drone>(rc.world), 0);
    EXPECT_EQ(live<Explosion>(rc.world), 0);
    EXPECT_EQ(loose_nodes(rc.world), before);
    // Which kinds of node were left when the count differs (boxes turning into traps and back
    // only change names).
    if (loose_nodes(rc.world) != before)
        for (const auto& [kind, count] : node_kinds(rc.world))
            if (auto it = kinds_before.find(kind); it == kinds_before.end() || it->second != count)
                ADD_FAILURE() << kind << ": " << (it == kinds_before.end() ? 0 : it->second) << " before, " << count
                              << " after";
    RecordProperty("race_seconds", int(rc.race_clock));
    RecordProperty("rockets", rockets);
    RecordProperty("bombs", bombs);
    RecordProperty("drones", drones);
}
