// A seeded race repeats exactly: the same seed gives every car the same lap times and the same
// final pose, items and all (AI picks, box layouts, item draws, the cars' own chances, the
// crowds' and animals' draws all come from the race's seed).
#include "engine/core/features.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "items/item_row.h"
#include "tests/race/race_fixture.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct CarOutcome {
    std::string vehicle;
    std::vector<double> laps_at;  // race clock at each completed lap
    double best_lap = 0.0;
    double finish_time = 0.0;
    int place = 0;
    Transform3D pose;
};

struct Outcome {
    std::vector<CarOutcome> cars;
    int picks = 0;
    int uses = 0;
    bool finished = false;
    size_t vertices_held = 0, triangles_shown = 0;  // by the scene's meshes once it stands
};

void count_meshes(const Node* n, std::set<const Mesh*>& seen, Outcome& out) {
    if (const auto* mi = dynamic_cast<const MeshInstance3D*>(n); mi && mi->get_mesh()) {
        out.triangles_shown += mi->get_mesh()->get_triangle_count();
        if (seen.insert(mi->get_mesh().get()).second)
            for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s)
                out.vertices_held += mi->get_mesh()->get_surface(s)->arrays.positions.size();
    }
    for (int i = 0; i < n->get_child_count(); ++i) count_meshes(n->get_child(i), seen, out);
}

Outcome seeded_race(uint64_t seed, bool never_draws = false) {
    Outcome out;
    Features::set_never_draws(never_draws);
    Race r("level1", 5, 1, 2, true, false, true, seed);
    Features::set_never_draws(false);
    RaceController& rc = *r.race;
    std::set<const Mesh*> seen;
    count_meshes(rc.world, seen, out);
    EXPECT_FALSE(rc.item_rows.empty());
    for (ItemRow* row : rc.item_rows) row->picked.connect([&](ArcadeCar*, bool, Vec3) { ++out.picks; });
    out.cars.resize(size_t(rc.total()));
    for (int i = 0; i < rc.total(); ++i) {
        ArcadeCar* car = r.racer(i).car;
        out.cars[size_t(i)].vehicle = car->vehicle_id;
        car->fired.connect([&] { ++out.uses; });
        car->bomb_thrown.connect([&](bool) { ++out.uses; });
        car->drone_launched.connect([&] { ++out.uses; });
        car->special_used.connect([&](std::string) { ++out.uses; });
    }
    for (int f = 0; f < 300 * 60 && !rc.all_finished(); ++f) {
        r.frames(1);
        for (int i = 0; i < rc.total(); ++i) {
            CarOutcome& c = out.cars[size_t(i)];
            if (int(c.laps_at.size()) < r.racer(i).laps_done) c.laps_at.push_back(rc.race_clock);
        }
    }
    out.finished = rc.all_finished();
    for (int i = 0; i < rc.total(); ++i) {
        const Racer& x = r.racer(i);
        CarOutcome& c = out.cars[size_t(i)];
        c.best_lap = x.best_lap;
        c.finish_time = x.finish_time;
        c.place = x.place;
        c.pose = x.car->ball->get_global_transform();
    }
    return out;
}

// The second race ran as the first: the same boxes taken, items used, and every car's vehicle,
// laps, times, place and final pose.
void expect_same_race(const Outcome& first, const Outcome& second) {
    EXPECT_EQ(second.picks, first.picks);
    EXPECT_EQ(second.uses, first.uses);
    ASSERT_EQ(second.cars.size(), first.cars.size());
    for (size_t i = 0; i < first.cars.size(); ++i) {
        const CarOutcome& a = first.cars[i];
        const CarOutcome& b = second.cars[i];
        EXPECT_EQ(b.vehicle, a.vehicle) << i;
        ASSERT_EQ(a.laps_at.size(), 2u) << i;
        EXPECT_EQ(b.laps_at, a.laps_at) << i;
        EXPECT_EQ(b.best_lap, a.best_lap) << i;
        EXPECT_EQ(b.finish_time, a.finish_time) << i;
        EXPECT_EQ(b.place, a.place) << i;
        EXPECT_EQ(b.pose.origin, a.pose.origin) << i;
        EXPECT_EQ(b.pose.basis, a.pose.basis) << i;
    }
}

}  // namespace

TEST(SeededRace, TheSameSeedRepeatsEveryCarsLapsAndPoseExactly) {
    const Outcome first = seeded_race(23);
    const Outcome second = seeded_race(23);
    ASSERT_TRUE(first.finished);
    // Items were in play: boxes taken and items used.
    EXPECT_GT(first.picks, 0);
    EXPECT_GT(first.uses, 0);
    expect_same_race(first, second);
}

// A race nobody will see lets its meshes' arrays go and builds no far lists; it runs exactly as
// the one built for drawing (which a headless test run is: it keeps its meshes).
TEST(SeededRace, ARaceThatNeverDrawsRunsAsTheDrawnOne) {
    const Outcome drawn = seeded_race(23);
    const Outcome unseen = seeded_race(23, true);
    ASSERT_TRUE(drawn.finished && unseen.finished);
    EXPECT_GT(drawn.vertices_held, 10000u);
    // The models the process-wide caches share with later races keep theirs.
    EXPECT_LT(unseen.vertices_held * 3, drawn.vertices_held * 2) << "the scene's own arrays go";
    EXPECT_EQ(unseen.triangles_shown, drawn.triangles_shown) << "the meshes still tell their size";
    expect_same_race(drawn, unseen);
}
