// The crater's eruptions: seeded draws that server and client repeat, the timer and its hooks,
// the reach of an impact and whom it may hit.
#include "battle/arenas/crater_arena.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One arena in its own tree. The tree owns the arena and the cars, so the raw pointers handed out
// are good only as long as this object lives.
struct Crater {
    SceneTree tree;
    CraterArena* arena = nullptr;

    explicit Crater(bool passive = false) {
        auto a = std::make_unique<CraterArena>();
        // Set before add_child, so the arena already knows its role when it enters the tree.
        a->net_passive = passive;
        arena = tree.get_root()->add_child(std::move(a));
    }
    ArcadeCar* car(Node* parent = nullptr) {
        auto c = ArcadeCar::instantiate_scene();
        c->vehicle_id = "racecar";
        c->device = "";
        return (parent ? parent : tree.get_root())->add_child(std::move(c));
    }
    // One round is a whole frame: process pass, physics pass, end of frame. The tests count 60
    // rounds to a second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
};

// Compared exactly, without tolerance: server and client share only the seed, so the smallest
// drift in a draw would put their rocks in different places.
void expect_same(const CraterArena::Eruption& a, const CraterArena::Eruption& b) {
    EXPECT_EQ(a.stream, b.stream);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.spots, b.spots);
}

TEST(CraterEruption, TheSameSeedGivesTheSameEruptionInTwoBuilds) {
    Crater one, two;
    // The list includes both ends of the valid range, 0 and MAX_SEED.
    for (int64_t seed : {int64_t(0), int64_t(1), int64_t(77), int64_t(123456789), CraterArena::MAX_SEED}) {
        ASSERT_TRUE(one.arena->erupt_seeded(seed));
        ASSERT_TRUE(two.arena->erupt_seeded(seed));
        const auto& e = one.arena->last_eruption();
        expect_same(e, two.arena->last_eruption());
        ASSERT_EQ(e.spots.size(), 3u);
        // The source lies on its stream's axis 28 to 58 m out; the spots on dry ground.
        EXPECT_EQ(normalized(e.source), CraterArena::_stream(e.stream));
        EXPECT_GE(length(e.source), 28.0);
        EXPECT_LE(length(e.source), 58.0);
        for (const Vec3& s : e.spots) {
            EXPECT_FALSE(one.arena->_near_lava(s, 2.0)) << seed;
            EXPECT_GE(length(s), 18.0 - 1e-9);
            EXPECT_LE(length(s), 62.0 + 1e-9);
        }
        // 120 frames are 2 s, longer than the 1.5 s warning; with less, the next seed in the loop
        // would be turned away.
        one.frames(120);
        two.frames(120);
    }
    // A different seed picks differently.
    Rng a(5), b(6);
    // Drawn straight from the generators, so no frames have to pass between the two as they must
    // between two erupt_seeded calls.
    const auto e5 = one.arena->_draw_eruption(a), e6 = one.arena->_draw_eruption(b);
    EXPECT_NE(e5.spots, e6.spots);
}

TEST(CraterEruption, RocksLandWarningTimeAfterTheCallAndOnlyOneEruptionWarnsAtATime) {
    Crater c;
    int reported = 0;
    c.arena->erupted.connect([&](int64_t) { ++reported; });
    ASSERT_TRUE(c.arena->erupt_seeded(int64_t(42)));
    // The signal fires inside erupt_seeded, before any frame has run, so the listener has to be
    // connected beforehand.
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(c.arena->is_warning());
    // A second seed while the rocks fly is turned away and reports nothing.
    EXPECT_FALSE(c.arena->erupt_seeded(int64_t(43)));
    EXPECT_EQ(reported, 1);
    // The warning lasts 90 frames. It must still stand after 87 and be over after 92, which leaves
    // a few frames of play for rounding in the timer.
    c.frames(int(1.5 * 60) - 3);
    EXPECT_TRUE(c.arena->is_warning());
    c.frames(5);
    EXPECT_FALSE(c.arena->is_warning());
    EXPECT_EQ(c.arena->find_children("Lavabrocken", false).size(), 0u);
    EXPECT_EQ(c.arena->find_children("Einschlagwarnung", false).size(), 0u);
    EXPECT_TRUE(c.arena->erupt_seeded(int64_t(43)));
}

TEST(CraterEruption, SeedsFromAPeerMustBeWholeNumbersInRange) {
    struct Case {
        Variant seed;
        bool taken;
    };
    // Whole doubles count like integers, so 7.0 passes and 7.5 does not. The largest seed taken is
    // 4294967295, and one more is refused. NaN needs care, as every ordered comparison with it is
    // false and a plain "below 0 or above the maximum" test would let it through.
    for (const Case& k : {Case{Variant(int64_t(7)), true}, Case{Variant(7.0), true}, Case{Variant(0.0), true},
                          Case{Variant(4294967295.0), true}, Case{Variant(int64_t(-1)), false},
                          Case{Variant(4294967296.0), false}, Case{Variant(int64_t(1) << 40), false},
                          Case{Variant(7.5), false}, Case{Variant(std::numeric_limits<double>::quiet_NaN()), false},
                          Case{Variant(std::numeric_limits<double>::infinity()), false}, Case{Variant("7"), false},
                          Case{Variant(), false}}) {
        // A fresh arena for each case, because an accepted seed starts a warning that would turn
        // away the next one whatever its value.
        Crater c;
        int reported = 0;
        c.arena->erupted.connect([&](int64_t) { ++reported; });
        EXPECT_EQ(c.arena->erupt_seeded(k.seed), k.taken);
        EXPECT_EQ(reported, k.taken ? 1 : 0);
    }
}

TEST(CraterEruption, APassiveArenaWaitsForSeedsAndAListenerHearsEveryTimerEruption) {
    {
        Crater passive(true);
        int reported = 0;
        passive.arena->erupted.connect([&](int64_t) { ++reported; });
        // A minute of frames, three times the longest first wait of 20 s, so a running timer would
        // have shown itself.
        passive.frames(60 * 60);
        EXPECT_EQ(reported, 0);
        EXPECT_TRUE(passive.arena->last_eruption().spots.empty());
        EXPECT_TRUE(passive.arena->erupt_seeded(int64_t(9)));
        EXPECT_EQ(passive.arena->last_eruption().spots.size(), 3u);
    }
    Crater active;
    const double first = active.arena->next_eruption();
    EXPECT_GE(first, 15.0);
    EXPECT_LE(first, 20.0);
    std::vector<int64_t> seeds;
    active.arena->erupted.connect([&](int64_t seed) { seeds.push_back(seed); });
    // Stops just short of the due time, then steps over it. With a first wait of 17.51 s, due at
    // frame 1050.6, nothing may come in 1048 frames and exactly one eruption by 1052.
    active.frames(int(first * 60) - 2);
    EXPECT_TRUE(seeds.empty());
    active.frames(4);
    ASSERT_EQ(seeds.size(), 1u);
    // The new pause may already have run for up to four frames, about 0.07 s, hence the slack
    // below 12 s.
    EXPECT_GE(active.arena->next_eruption(), 12.0 - 0.1);
    EXPECT_LE(active.arena->next_eruption(), 20.0);
    // Two pauses of at most 20 s fit into 41 s, so at least two more eruptions join the first.
    active.frames(41 * 60);
    EXPECT_GE(seeds.size(), 3u);
    for (int64_t s : seeds) EXPECT_TRUE(s >= 0 && s <= CraterArena::MAX_SEED);
}

TEST(CraterEruption, NoRocksStillGivesAFountain) {
    Crater c;
    // The count is read when an eruption is drawn, so changing it after the arena has entered the
    // tree still takes effect.
    c.arena->eruption_rocks = 0;
    ASSERT_TRUE(c.arena->erupt_seeded(int64_t(3)));
    EXPECT_TRUE(c.arena->last_eruption().spots.empty());
    EXPECT_FALSE(c.arena->is_warning());
    EXPECT_EQ(c.arena->find_children("Lavafontäne", false).size(), 1u);
}

TEST(CraterEruption, AnImpactHitsCarsWithinReachOfItsOwnWorldOnly) {
    Crater c;
    // Distances are measured from a point 1 m above the spot on the ground.
    const Vec3 spot(30, 0, 30), centre = spot + Vec3(0, 1, 0);
    ArcadeCar* near = c.car();
    ArcadeCar* edge = c.car();
    ArcadeCar* hidden = c.car();
    // Another room's world at the very same coordinates.
    auto* room = c.tree.get_root()->create_child<SubViewport>("Nachbarraum");
    room->set_use_own_world_3d(true);
    ArcadeCar* elsewhere = c.car(room);
    // The frame runs before the cars are placed. From there on no physics step comes between the
    // placing and the impact, so the distances stay exact.
    c.frames(1);
    near->ball->set_global_position(centre + Vec3(4.9, 0, 0));
    // Exactly 5.0 m is already out of reach, while 4.9 m is hit.
    edge->ball->set_global_position(centre + Vec3(0, 0, 5.0));
    hidden->ball->set_global_position(centre);
    hidden->set_visible(false);
    elsewhere->ball->set_global_position(centre);
    // Guards the premise: in a shared world the car in the other room would prove nothing.
    ASSERT_NE(elsewhere->get_world_3d(), c.arena->get_world_3d());

    // The return value is the number of cars hit; the hidden car and the one in the other room
    // stand right at the centre, so distance alone does not spare them.
    EXPECT_EQ(c.arena->_impact(spot), 1);
    EXPECT_TRUE(near->is_spinning());
    EXPECT_FALSE(edge->is_spinning());
    EXPECT_FALSE(hidden->is_spinning());
    EXPECT_FALSE(elsewhere->is_spinning());
}

TEST(CraterEruption, TheHitFilterDecidesWhomAnImpactMayHit) {
    Crater c;
    const Vec3 spot(-30, 0, 30);
    ArcadeCar* mine = c.car();
    ArcadeCar* copy = c.car();
    c.frames(1);
    // Both cars are 1 m from the centre of the impact, well within reach, so only the filter can
    // tell them apart.
    mine->ball->set_global_position(spot + Vec3(1, 1, 0));
    copy->ball->set_global_position(spot + Vec3(-1, 1, 0));
    c.arena->hit_filter = [](ArcadeCar*) { return false; };
    // Counted before the impact, since the explosion is added as a child of the arena even when
    // the filter spares every car.
    const int effects = c.arena->get_child_count();
    EXPECT_EQ(c.arena->_impact(spot), 0);
    EXPECT_FALSE(mine->is_spinning());
    EXPECT_FALSE(copy->is_spinning());
    EXPECT_GT(c.arena->get_child_count(), effects) << "the explosion still shows";
    // The same spot again with neither car moved: only the filter has changed, and now one car is
    // hit.
    c.arena->hit_filter = [mine](ArcadeCar* car) { return car == mine; };
    EXPECT_EQ(c.arena->_impact(spot), 1);
    EXPECT_TRUE(mine->is_spinning());
    EXPECT_FALSE(copy->is_spinning());
}

}  // namespace
