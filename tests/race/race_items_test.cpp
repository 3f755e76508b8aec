// Items in the race: rows along the lap and bars on the players' displays (or neither with items
// off), what a box gives, and a whole headless race in which the autopilots take and use items
// and that leaves nothing behind.
#include "core/game/game.h"
#include "engine/ui/label.h"
#include "engine/render/sub_viewport.h"
#include "items/item_bar.h"
#include "items/item_row.h"
#include "items/item_row_spots.h"
#include "tests/race/race_fixture.h"
#include "track/race_track.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

TEST(RaceItems, RowsAlongTheLapAndBarsOnTheDisplays) {
    Race r("level1", 3, 2);
    RaceController& rc = *r.race;
    ASSERT_TRUE(rc.track);
    const std::vector<double> spots = ItemRowSpots::spots(*rc.track);
    ASSERT_EQ(rc.item_rows.size(), spots.size());
    ASSERT_EQ(int(spots.size()), ItemRowSpots::count(rc.length));
    for (size_t i = 0; i < spots.size(); ++i) {
        const Vec3 want = rc.track->transform_at(rc.finish + spots[i]).origin;
        EXPECT_LT(glm::length(rc.item_rows[i]->get_global_position() - want), 1e-6);
    }
    for (int i = 0; i < rc.total(); ++i)
        if (r.racer(i).is_ai) {
            EXPECT_EQ(r.racer(i).driver->rows.size(), spots.size());
        }
    ASSERT_EQ(rc.item_bars.size(), 2u);
    for (int n = 1; n <= 2; ++n) {
        Racer& p = r.player(n);
        EXPECT_FALSE(p.hud->get_node_as<Label>("Rockets")->is_visible());
        ItemBar* bar = rc.item_bars[size_t(n - 1)];
        EXPECT_EQ(bar->car.get(), p.car);
        EXPECT_DOUBLE_EQ(bar->box, ItemBar::SMALL_BOX) << "split screen";
    }

    Race off("level1", 3, 1, 0, false, false, false);
    EXPECT_TRUE(off.race->item_rows.empty());
    EXPECT_TRUE(off.race->item_bars.empty());
    EXPECT_FALSE(off.player(1).hud->get_node_as<Label>("Rockets")->is_visible());
}

TEST(RaceItems, WhatABoxGives) {
    Race r("level1", 3, 1);
    RaceController& rc = *r.race;
    r.frames(5 * 60);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    Racer& p = r.player(1);
    const Vec3 at = p.car->ball->get_global_position();
    rc._on_item_picked(p.car, false, at);
    EXPECT_EQ(p.car->inventory().items.size(), 1u);
    // A trap spins the car and gives nothing.
    rc._on_item_picked(p.car, true, at);
    EXPECT_TRUE(p.car->is_spinning());
    EXPECT_EQ(p.car->inventory().items.size(), 1u);
    // A full car gets nothing more.
    rc._on_item_picked(p.car, false, at);
    rc._on_item_picked(p.car, false, at);
    rc._on_item_picked(p.car, false, at);
    EXPECT_EQ(p.car->inventory().items.size(), 3u);
    // Nothing for a racer that has finished, or a car outside the race.
    p.car->set_net_inventory({Variant(VariantArray{}), Variant(VariantArray{}), Variant(0)});
    p.finished = true;
    rc._on_item_picked(p.car, false, at);
    EXPECT_TRUE(p.car->inventory().items.empty());
    p.finished = false;
    rc._on_item_picked(nullptr, false, at);
    // A drone launch holds the next one back for the pause.
    rc._launch_drone(p);
    EXPECT_DOUBLE_EQ(rc.last_drone, rc.race_clock);
}

TEST(RaceItems, AutopilotsTakeAndUseItemsAndNothingIsLeftBehind) {
    int picks = 0, traps = 0, uses = 0;
    {
        Race r("level1", 7, 1, 2, true);
        RaceController& rc = *r.race;
        ASSERT_FALSE(rc.item_rows.empty());
        for (ItemRow* row : rc.item_rows)
            row->picked.connect([&](ArcadeCar*, bool bomb, Vec3) { ++(bomb ? traps : picks); });
        std::vector<bool> shield(size_t(rc.total()), false), flames(size_t(rc.total()), false);
        for (int i = 0; i < rc.total(); ++i) {
            ArcadeCar* car = r.racer(i).car;
            car->fired.connect([&] { ++uses; });
            car->bomb_thrown.connect([&](bool) { ++uses; });
            car->drone_launched.connect([&] { ++uses; });
            car->special_used.connect([&](std::string) { ++uses; });
        }
        for (int f = 0; f < 600 * 60 && !rc.all_finished(); ++f) {
            r.frames(1);
            for (int i = 0; i < rc.total(); ++i) {
                const ArcadeCar* car = r.racer(i).car;
                if (car->has_shield() && !shield[size_t(i)]) ++uses;
                if (car->has_flames() && !flames[size_t(i)]) ++uses;
                shield[size_t(i)] = car->has_shield();
                flames[size_t(i)] = car->has_flames();
            }
        }
        ASSERT_TRUE(rc.all_finished()) << "after " << rc.race_clock << " s";
        EXPECT_GT(picks, 8);
        EXPECT_GT(uses, 4);
        // The race goes with its scene: rows, bars, effects and all.
        r.tree.get_root()->remove_child(r.tree.get_root()->get_child(0));
        EXPECT_EQ(r.tree.get_root()->get_child_count(), 0);
        r.frames(2);
    }
    RecordProperty("picks", picks);
    RecordProperty("traps", traps);
    RecordProperty("uses", uses);
}
