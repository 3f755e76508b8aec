// The race's answer to a used special and to a car's screen tint: an action or hazard in the
// world, the tint on the player's own view only, and nothing for an unknown key.
#include "engine/render/sub_viewport.h"
#include "items/screen_tint.h"
#include "items/special_action.h"
#include "items/special_hazard.h"
#include "tests/race/race_fixture.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace {

template <class T>
int live(const Node* n) {
    int total = dynamic_cast<const T*>(n) && !n->is_queued_for_deletion() ? 1 : 0;
    for (int i = 0; i < n->get_child_count(); ++i) total += live<T>(n->get_child(i));
    return total;
}

}  // namespace

TEST(RaceSpecials, UsedSpecialsActAndTintsReachThePlayersView) {
    Race r("level1", 3, 2);
    RaceController& rc = *r.race;
    r.frames(6 * 60);
    ASSERT_EQ(rc.state, RaceController::State::RACING);
    Racer& player = r.player(1);
    ASSERT_TRUE(player.hud);

    player.car->special_used.emit("oelspur");
    EXPECT_EQ(live<SpecialAction>(rc.world), 1);
    r.frames(30);
    EXPECT_GT(live<SpecialHazard>(rc.world), 0);

    const int before = live<Node>(rc.world);
    player.car->special_used.emit("gibtsnicht");
    EXPECT_EQ(live<Node>(rc.world), before);

    player.car->screen_tint.emit(Color(0.72f, 0.72f, 0.72f, 0.96f), 1.4);
    EXPECT_EQ(live<ScreenTint>(player.hud), 1);
    for (int i = 0; i < rc.total(); ++i)
        if (&r.racer(i) != &player && r.racer(i).hud) {
            EXPECT_EQ(live<ScreenTint>(r.racer(i).hud), 0);
        }
    r.frames(2 * 60);
    EXPECT_EQ(live<ScreenTint>(player.hud), 0);
}
