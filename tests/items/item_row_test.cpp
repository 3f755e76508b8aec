// A row of item boxes: one trap at most, boxes coming back, the online server's and client's
// box operations with their index checks, the passive mode, the weighted draw, and cars taking
// boxes by driving through them.
#include "behaviour_world.h"
#include "tests/support/alloc_counter.h"
#include "engine/physics/area_3d.h"
#include "items/item_capsule.h"
#include "items/item_row.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Counts the flags of hidden boxes too, since a hidden box keeps its flag.
int traps(const ItemRow& row) {
    int n = 0;
    for (int i = 0; i < ItemRow::BOXES; ++i) n += row.is_trap(i) ? 1 : 0;
    return n;
}

// Gives -1 when no box is a trap, so the result may serve as an index only on a row that surely
// has one, such as a fresh row.
int trap_lane(const ItemRow& row) {
    for (int i = 0; i < ItemRow::BOXES; ++i)
        if (row.is_trap(i)) return i;
    return -1;
}

struct RowWorld {
    SceneTree tree;
    Node3D* world = nullptr;
    RowWorld() {
        world = tree.get_root()->create_child<Node3D>("World");
    }
    ItemRow* row(uint64_t seed, bool passive = false, const Vec3& at = Vec3(0.0)) {
        auto* r = world->create_child<ItemRow>();
        r->passive = passive;
        r->setup(Transform3D(Basis(1.0), at), seed);
        return r;
    }
    void frames(double seconds) {
        // Adding 0.5 rounds to whole steps instead of cutting off: 0.9 s is 54 steps and 0.2 s is
        // 12.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            tree.process_pass(SceneTree::PHYSICS_STEP);
            tree.physics_pass();
            tree.end_of_frame();
        }
    }
};

}  // namespace

TEST(ItemRow, FreshRowHasExactlyOneTrapAndAllShown) {
    RowWorld w;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        ItemRow* row = w.row(seed);
        auto s = row->states();
        ASSERT_EQ(s.size(), 5u);
        int t = 0;
        for (auto [shown, bomb] : s) {
            EXPECT_TRUE(shown);
            t += bomb ? 1 : 0;
        }
        EXPECT_EQ(t, 1) << seed;
        EXPECT_EQ(row->bomb_positions().size(), 1u);
        EXPECT_EQ(row->green_positions().size(), 4u);
    }
}

TEST(ItemRow, TakenBoxesReturnAndNeverMakeASecondTrap) {
    RowWorld w;
    ItemRow* row = w.row(7);
    std::vector<std::tuple<int, bool, bool>> changes;
    row->box_changed.connect([&](int i, bool shown, bool bomb) { changes.emplace_back(i, shown, bomb); });
    int trap_again = 0, trap_taken = 0;
    for (int round = 0; round < 200; ++round) {
        const int i = round % ItemRow::BOXES;
        const bool was_trap = row->is_trap(i);
        // The box's own flag is taken out of the count, so this asks about the other four. It is
        // read before the take, because the box may come back as the other kind.
        const bool other_trap = traps(*row) - (was_trap ? 1 : 0) > 0;
        ASSERT_TRUE(row->take_box(i, nullptr));
        EXPECT_FALSE(row->is_shown(i));
        EXPECT_FALSE(row->take_box(i, nullptr)) << "a hidden box cannot be taken";
        EXPECT_DOUBLE_EQ(row->wait_of(i), ItemRow::RESPAWN_TIME);
        // Waiting 0.9 s and then 0.2 s brackets the respawn time: still hidden after 54 steps,
        // back after 66.
        w.frames(0.9);
        EXPECT_FALSE(row->is_shown(i));
        w.frames(0.2);
        EXPECT_TRUE(row->is_shown(i));
        EXPECT_LE(traps(*row), 1);
        if (other_trap) {
            EXPECT_FALSE(row->is_trap(i));
        }
        // Only a lone trap may return as either kind. With another trap in the row the box has to
        // come back as an item box, and such rounds would skew the share.
        if (was_trap && !other_trap) {
            ++trap_taken;
            trap_again += row->is_trap(i) ? 1 : 0;
        }
    }
    // The lone trap comes back as a trap about half the time.
    ASSERT_GT(trap_taken, 20);
    // Wide bounds in whole numbers: with 21 lone traps taken, 5 to 15 of them returning as traps
    // would pass.
    EXPECT_GT(trap_again, trap_taken / 5);
    EXPECT_LT(trap_again, trap_taken * 4 / 5);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(std::get<1>(changes[0]), false);
    EXPECT_EQ(std::get<1>(changes[1]), true);
}

TEST(ItemRow, ServerAndClientOperationsCheckTheirIndex) {
    RowWorld w;
    ItemRow* row = w.row(3);
    const auto before = row->states();
    int signals = 0;
    row->box_changed.connect([&](int, bool, bool) { ++signals; });
    for (int bad : {-1, 5, 1000}) {
        EXPECT_FALSE(row->take_box(bad, nullptr));
        row->set_box(bad, false, true);
    }
    EXPECT_EQ(row->states(), before);
    EXPECT_EQ(signals, 0);

    const int trap = trap_lane(*row);
    // A fresh row has a single trap, so its neighbour is an item box; the modulo wraps a trap in
    // lane 4 round to lane 0.
    const int green = (trap + 1) % ItemRow::BOXES;
    // Same kind, shown: nothing changes, not even the bubble.
    Node* bubble = row->holder_of(green)->get_child(0);
    row->set_box(green, true, false);
    EXPECT_EQ(row->holder_of(green)->get_child(0), bubble);
    // Hiding keeps the trap flag; hiding again does nothing; no signal and no respawn timer.
    row->set_box(trap, false, false);
    EXPECT_EQ(row->states()[size_t(trap)], std::make_pair(false, true));
    row->set_box(trap, false, false);
    // Unlike take_box(), which sets the wait to RESPAWN_TIME, set_box() starts no countdown, so
    // the box stays hidden until another call shows it.
    EXPECT_EQ(row->wait_of(trap), 0.0);
    EXPECT_TRUE(row->trigger_of(trap)->is_monitoring());
    EXPECT_TRUE(row->bomb_positions().empty());
    // Shown again as an item box: a new bubble of the other kind.
    row->set_box(trap, true, false);
    EXPECT_EQ(row->states()[size_t(trap)], std::make_pair(true, false));
    EXPECT_EQ(signals, 0);
    // Two seconds outlast the respawn time, so a timer left running would show up here as a
    // signal.
    w.frames(2.0);
    EXPECT_EQ(signals, 0);
}

TEST(ItemRow, AutopilotsReadTheBoxListsWithoutAllocating) {
    RowWorld w;
    ItemRow* row = w.row(4);
    const ItemBoxQueries& boxes = *row;
    // Hides box 0 and keeps its kind. As set_box() starts no respawn timer, the two lists hold
    // four boxes between them for the whole count.
    row->set_box(0, false, row->is_trap(0));
    w.frames(1.0);  // the burst has gone
    AllocScope scope;
    size_t seen = 0;
    for (int f = 0; f < 60; ++f) {
        w.tree.process_pass(SceneTree::PHYSICS_STEP);
        seen += boxes.bomb_positions().size() + boxes.green_positions().size();
    }
    EXPECT_EQ(scope.stop(), 0);
    EXPECT_EQ(seen, 60u * 4u);
}

TEST(ItemRow, GroundRingPulsesAlongAndAcrossTheRoad) {
    RowWorld w;
    ItemRow* row = w.row(3);
    auto* ring = row->find_child_as<MeshInstance3D>("Bodenring");
    ASSERT_TRUE(ring);
    std::set<long> sizes;
    for (int step = 0; step < 12; ++step) {
        w.frames(0.1);
        // The ring's corners on the road: as long as it is wide, and flat.
        const Transform3D t = ring->get_global_transform();
        Vec3 lo(1e9), hi(-1e9);
        for (double u : {-1.075, 1.075})
            for (double v : {-1.075, 1.075}) {
                // The ring lies in its local XY plane, 1.075 from the centre to each side. Taking
                // the corners to world space shows which axes the scale really reaches: a pulse on
                // the wrong one would make length and width differ.
                const Vec3 p = t.xform(Vec3(u, v, 0.0));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        const Vec3 size = hi - lo;
        EXPECT_NEAR(size.x, size.z, 1e-6) << step;
        EXPECT_NEAR(size.y, 0.0, 1e-6) << step;
        EXPECT_GE(size.x, 2.15 - 1e-6);
        EXPECT_LE(size.x, 2.15 * 1.12 + 1e-6);
        // Rounded to thousandths, so that tiny float noise does not count as a new size.
        sizes.insert(std::lround(size.x * 1000.0));
    }
    EXPECT_GT(sizes.size(), 3u) << "it pulses";
}

TEST(ItemRow, PickWeighted) {
    Rng rng(11);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ItemRow::pick_weighted({{"a", 2.0}, {"b", -1.0}}, rng), "a");
    EXPECT_EQ(ItemRow::pick_weighted({{"a", 0.0}, {"b", 0.0}}, rng), "a");
    EXPECT_EQ(ItemRow::pick_weighted({}, rng), "") << "no entries: nothing, not a crash";
    // The order decides where a roll lands; a negative weight takes no share.
    const ItemWeights w = {{"a", 1.0}, {"neg", -5.0}, {"b", 3.0}};
    // The positive weights add up to 4, so a roll of 0.24 lands at 0.96, inside the first entry's
    // 0 to 1, and 0.26 lands at 1.04, past it. Counting the -5 would make the total negative.
    EXPECT_EQ(ItemRow::pick_at(w, 0.0), "a");
    EXPECT_EQ(ItemRow::pick_at(w, 0.24), "a");
    EXPECT_EQ(ItemRow::pick_at(w, 0.26), "b");
    EXPECT_EQ(ItemRow::pick_at(w, 0.999), "b");
    int a = 0;
    for (int i = 0; i < 4000; ++i) a += ItemRow::pick_weighted(w, rng) == "a" ? 1 : 0;
    // The first entry holds 1 part of 4. Over 4000 draws the standard deviation is about 0.007, so
    // 0.03 leaves more than four times that.
    EXPECT_NEAR(a / 4000.0, 0.25, 0.03);
}

TEST(ItemRow, BubblesAreCopiesOfOneTemplatePerVariant) {
    auto a = ItemCapsule::create(false), b = ItemCapsule::create(false), t = ItemCapsule::create(true);
    auto mesh_of = [](Node* n, const char* name) { return dynamic_cast<MeshInstance3D*>(n->find_child(name)); };
    ASSERT_TRUE(mesh_of(a.get(), "SoapFilm") && mesh_of(a.get(), "InnerGlow") && a->find_child("LightSign"));
    // These compare pointers: bubbles of one kind share mesh and material, so a change to either
    // shows in all of them. The film of a trap bubble has a material of its own.
    EXPECT_EQ(mesh_of(a.get(), "SoapFilm")->get_mesh(), mesh_of(b.get(), "SoapFilm")->get_mesh());
    EXPECT_EQ(mesh_of(a.get(), "SoapFilm")->get_material_override(), mesh_of(b.get(), "SoapFilm")->get_material_override());
    EXPECT_NE(mesh_of(a.get(), "SoapFilm")->get_material_override(), mesh_of(t.get(), "SoapFilm")->get_material_override());
    EXPECT_EQ(dynamic_cast<Label3D*>(a->find_child("LightSign"))->get_text(), "?");
    EXPECT_EQ(dynamic_cast<Label3D*>(t->find_child("LightSign"))->get_text(), "!");
}

TEST(ItemRow, CarsTakeBoxesByDrivingThrough) {
    BehaviourWorld world;
    auto* w = world.tree.get_root()->create_child<Node3D>("World");
    // Starts 12 in front of the row on its centre line, so it meets box 2, the middle one of 0 to
    // 4.
    ArcadeCar* car = world.add_car("racecar", Vec3(0, 0, 12));
    world.pilot.throttle = 1.0;
    auto* row = w->create_child<ItemRow>();
    row->setup(Transform3D(Basis(1.0), Vec3(0.0)), 5);
    std::vector<std::pair<ArcadeCar*, bool>> picks;
    row->picked.connect([&](ArcadeCar* c, bool bomb, Vec3 where) {
        picks.emplace_back(c, bomb);
        EXPECT_NEAR(where.x, 0.0, 1e-9);
        EXPECT_NEAR(where.y, ItemRow::HEIGHT, 1e-9);
    });
    world.until([&] { return !picks.empty(); }, 4.0);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].first, car);
    // Compared while the box is still hidden, before its return can change its kind.
    EXPECT_EQ(picks[0].second, row->is_trap(2));
    EXPECT_FALSE(row->is_shown(2));
    world.seconds(1.5);
    EXPECT_EQ(picks.size(), 1u) << "one box, one take";
    EXPECT_TRUE(row->is_shown(2));
}

TEST(ItemRow, PassiveRowOnlyHearsItsOwnCar) {
    BehaviourWorld world;
    auto* w = world.tree.get_root()->create_child<Node3D>("World");
    ArcadeCar* mine = world.add_car("racecar", Vec3(0, 0, 12));
    // An offset of 2.4 puts this car in the lane of box 3.
    ArcadeCar* other = world.add_car("racecar", Vec3(2.4, 0, 12));
    world.pilot.throttle = 1.0;
    auto* row = w->create_child<ItemRow>();
    row->passive = true;
    row->setup(Transform3D(Basis(1.0), Vec3(0.0)), 9);
    row->own_car = mine;
    int touches = 0, picks = 0;
    // A passive row reports its own car's touch through touched and hides the box itself, but
    // sends no picked.
    row->touched.connect([&](int i, bool) {
        ++touches;
        EXPECT_EQ(i, 2);
    });
    row->picked.connect([&](ArcadeCar*, bool, Vec3) { ++picks; });
    world.seconds(3.0);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(picks, 0);
    EXPECT_FALSE(row->is_shown(2));
    EXPECT_TRUE(row->is_shown(3)) << "the other car's box stays";
    (void)other;
    // An active row has its box back within 1.1 s; here two more seconds must change nothing.
    world.seconds(2.0);
    EXPECT_FALSE(row->is_shown(2)) << "a passive row never brings a box back by itself";
}
