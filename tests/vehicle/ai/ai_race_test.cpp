// Seven autopilot cars per difficulty on the test track, three laps, with trap boxes on the road
// and a lava pit set on the track. One race per difficulty is driven once and shared by the checks.
#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/scene/scene_tree.h"
#include "race/cow_crossing.h"
#include "tools/drive/fixed_boxes.h"
#include "tools/drive/watch_scene.h"
#include "track/race_track.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <algorithm>

namespace {

// A lava pit 13 m past the test track's jump ramp (at 645 m), as the lava tracks lay them out.
constexpr double LAVA_AT = 658.0;
constexpr int LAPS = 3;

// Fake trap boxes: trigger areas on the road in the shape an item row reports them.
class TrapRow : public FixedBoxes {
public:
    std::vector<Area3D*> areas;
};

struct Race {
    bool loaded = false;
    double seconds = 0.0;
    std::vector<WatchScene::Entry> entries;
    std::vector<Vec3> boxes;
    // Per car: which boxes it dodges.
    std::vector<std::vector<bool>> dodges;
    // Per car, box and lap: -1 the box never came into the driver's dodge window, 0 it came and the
    // driver kept its line, 1 the driver steered round it.
    std::vector<std::vector<std::array<int, LAPS>>> steered;
    // Per car, box and lap: the closest the car's centre came to the box.
    std::vector<std::vector<std::array<double, LAPS>>> pass;
    std::vector<int> lava_steps, lava_faults;
    int drift_frames = 0;
    std::vector<double> lava_exit_speed;
};

Race run_race(int difficulty) {
    Race race;
    SceneTree tree;
    auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", difficulty, 7, 1.0, 11);
    WatchScene* watch = scene.get();
    if (!watch->track) return race;
    RaceTrack* track = watch->track;
    track->lava = {LAVA_AT};
    TrapRow row;
    watch->rows = {&row};
    watch->laps = LAPS;
    tree.get_root()->add_child(std::move(scene));
    watch->freeze_figures();
    if (watch->entries.size() != 7) return race;
    race.loaded = true;

    // Trap boxes in the lanes the drivers use, well apart and away from the lava window.
    const double finish = track->finish_offset();
    const double spots[][2] = {{90, 0.0}, {160, -2.5}, {230, 2.5}, {330, 0.0}, {420, -2.5}, {500, 2.5}};
    for (auto& s : spots) {
        if (s[0] > track->length() - 40.0) continue;
        const Vec3 p = track->transform_at(finish + s[0], 1.0, s[1]).origin + Vec3(0, 0.6, 0);
        auto* area = tree.get_root()->create_child<Area3D>("Falle");
        area->set_position(p);
        area->create_child<CollisionShape3D>()->set_shape(Shape3D::box(Vec3(1.2, 1.2, 1.2)));
        row.red.push_back(p);
        row.areas.push_back(area);
    }
    race.boxes = row.red;
    const size_t n = watch->entries.size();
    race.dodges.resize(n);
    race.steered.assign(n, std::vector<std::array<int, LAPS>>(row.red.size(), {-1, -1, -1}));
    race.pass.assign(n, std::vector<std::array<double, LAPS>>(row.red.size(), {1e9, 1e9, 1e9}));
    race.lava_steps.assign(n, 0);
    race.lava_faults.assign(n, 0);
    race.lava_exit_speed.assign(n, 1e9);
    for (size_t i = 0; i < n; ++i) {
        for (const Vec3& b : row.red) race.dodges[i].push_back(watch->entries[i].driver->dodges_box(b));
    }
    const int limit = 400 * SceneTree::PHYSICS_TICKS_PER_SECOND;
    for (int i = 0; i < limit && !watch->all_finished(); ++i) {
        tree.process_pass(SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        tree.end_of_frame();
        for (size_t c = 0; c < n; ++c) {
            const WatchScene::Entry& e = watch->entries[c];
            const size_t lap_no = e.lap_times.size();
            if (lap_no < LAPS) {
                // The boxes lie far apart, so at most one is in the window (0-35 m ahead, 2.2 m aside).
                const Vec3 here = e.car->ball->get_global_position();
                const Vec3 ahead_axis = normalized(flat(-e.car->car_mesh->get_global_basis()[2]));
                const Vec3 right_axis = normalized(flat(e.car->car_mesh->get_global_basis()[0]));
                for (size_t b = 0; b < row.red.size(); ++b) {
                    const Vec3 rel = row.red[b] - here;
                    race.pass[c][b][lap_no] = std::min(race.pass[c][b][lap_no], length(flat(rel)));
                    const double ahead = glm::dot(rel, ahead_axis), lateral = glm::dot(rel, right_axis);
                    if (ahead < 0.0 || ahead > 35.0 || std::abs(lateral) > 2.2) continue;
                    int& s = race.steered[c][b][lap_no];
                    s = std::max(s, e.driver->_box_dodge(*e.car) != 0.0 ? 1 : 0);
                }
            }
            race.drift_frames += e.car->drive().drift_held;
            if (!e.driver->jumping_lava || e.finish_time >= 0.0) continue;
            ++race.lava_steps[c];
            if (e.car->drive().throttle != 1.0 || e.car->drive().drift_held) ++race.lava_faults[c];
            // Speed just past the pit's centre.
            const double lap = track->length();
            const double past =
                fposmod(watch->offset_of(e.car->ball->get_global_position()) - finish - LAVA_AT + lap / 2, lap) - lap / 2;
            if (past > 0.0 && past < 15.0) race.lava_exit_speed[c] = std::min(race.lava_exit_speed[c], e.car->forward_speed);
        }
    }
    race.seconds = watch->time();
    race.entries = watch->entries;
    return race;
}

const Race& race(int difficulty) {
    static std::array<std::unique_ptr<Race>, 3> races;
    if (!races[difficulty]) races[difficulty] = std::make_unique<Race>(run_race(difficulty));
    return *races[difficulty];
}

double mean_lap(const Race& r) {
    double sum = 0.0;
    int count = 0;
    for (const auto& e : r.entries)
        for (double t : e.lap_times) sum += t, ++count;
    return count ? sum / count : 0.0;
}

bool track_exists() {
    return std::filesystem::exists(std::string(QUIMO_SOURCE_DIR) + "/scenes/tracks/teststrecke.json");
}

// One autopilot car standing on the test track (figures frozen) and the course's frame where it
// stands; the tests drive their own drivers on it frame by frame.
struct StandingCar {
    SceneTree tree;
    WatchScene* watch = nullptr;
    ArcadeCar* car = nullptr;
    Transform3D here;

    explicit StandingCar(uint64_t seed) {
        auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 2, 1, 1.0, seed);
        watch = scene.get();
        tree.get_root()->add_child(std::move(scene));
        watch->freeze_figures();
        if (watch->entries.size() != 1) return;
        car = watch->entries[0].car;
        here = watch->track->transform_at(watch->offset_of(car->ball->get_global_position()), 1.0);
    }
    // A point `ahead` metres in front of the car and `right` metres to the right of its line.
    Vec3 ahead_of_car(double ahead, double right) const {
        return car->ball->get_global_position() - here.basis[2] * ahead + here.basis[0] * right;
    }
    // Drivers at the hardest level, in the lane left of the line.
    void set_up(std::initializer_list<AiDriver*> drivers) const {
        for (AiDriver* d : drivers) {
            d->track = watch->track;
            d->difficulty = 2;
            d->lane = -2.5;
        }
    }
};

}  // namespace

class AiRace : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(track_exists()) << "scenes/tracks/teststrecke.json fehlt";
    }
};

// One race per difficulty (each test binary run drives it once) with all its checks.
TEST_P(AiRace, SevenCarsDriveThreeLapsDodgeTrapBoxesAndJumpTheLava) {
    const Race& r = race(GetParam());
    ASSERT_TRUE(r.loaded);
    {
        SCOPED_TRACE("drei Runden");
        std::printf("%s: %.1f s Rennzeit\n", AiDriver::DIFFICULTY_NAMES[GetParam()].c_str(), r.seconds);
        for (size_t c = 0; c < r.entries.size(); ++c) {
            const auto& e = r.entries[c];
            SCOPED_TRACE(c);
            ASSERT_EQ(int(e.lap_times.size()), LAPS);
            EXPECT_EQ(e.stuck, 0);
            EXPECT_EQ(e.respawns, 0);
            EXPECT_EQ(e.off_track, 0);
            std::printf("  Wagen %zu: Runden %.2f %.2f %.2f s\n", c, e.lap_times[0], e.lap_times[1], e.lap_times[2]);
        }
    }
    {
        SCOPED_TRACE("Fallen");
        ASSERT_GE(r.boxes.size(), 4u);
        int dodged = 0, decisions = 0, encounters = 0;
        double dodged_pass = 0.0, kept_pass = 0.0;
        int dodged_passes = 0, kept_passes = 0;
        for (size_t c = 0; c < r.entries.size(); ++c) {
            for (size_t b = 0; b < r.boxes.size(); ++b) {
                ++decisions;
                dodged += r.dodges[c][b];
                for (int lap = 0; lap < LAPS; ++lap) {
                    const int s = r.steered[c][b][lap];
                    if (s < 0) continue;  // not in this driver's way this lap
                    ++encounters;
                    EXPECT_EQ(s == 1, bool(r.dodges[c][b])) << "car " << c << " box " << b << " lap " << lap;
                    (s == 1 ? dodged_pass : kept_pass) += r.pass[c][b][lap];
                    ++(s == 1 ? dodged_passes : kept_passes);
                }
            }
        }
        // The boxes were in the way often enough to show it (7 drivers x 6 boxes x 3 laps in all).
        EXPECT_GT(encounters, 40);
        // The share of dodged boxes follows the difficulty, roughly.
        EXPECT_NEAR(double(dodged) / decisions, AiDriver::DODGE[GetParam()], 0.2);
        // How far the cars passed the boxes, for the record: the dodge moves the aim, not the car at
        // once, so at racing speed it widens the pass only a little.
        std::printf("%d Begegnungen; ausgewichen: %.2f m Abstand im Mittel, Linie gehalten: %.2f m\n", encounters,
                    dodged_passes ? dodged_pass / dodged_passes : 0.0, kept_passes ? kept_pass / kept_passes : 0.0);
    }
    {
        SCOPED_TRACE("Lava");
        for (size_t c = 0; c < r.entries.size(); ++c) {
            SCOPED_TRACE(c);
            // Three passes of the 102 m window at no more than 40 m/s: well over a second each.
            EXPECT_GT(r.lava_steps[c], 3 * 60);
            EXPECT_EQ(r.lava_faults[c], 0);
            EXPECT_GT(r.lava_exit_speed[c], 15.0);  // over the pit at speed
            EXPECT_EQ(r.entries[c].respawns, 0);     // never touched the lava
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stufen, AiRace, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return AiDriver::DIFFICULTY_NAMES[info.param]; });

TEST(AiRaceOrder, HigherDifficultyLapsFasterAndDriftsMore) {
    ASSERT_TRUE(track_exists()) << "scenes/tracks/teststrecke.json fehlt";
    const double leicht = mean_lap(race(0)), mittel = mean_lap(race(1)), schwer = mean_lap(race(2));
    std::printf("mittlere Rundenzeit: Leicht %.2f s, Mittel %.2f s, Schwer %.2f s\n", leicht, mittel, schwer);
    EXPECT_GT(leicht, mittel);
    EXPECT_GT(mittel, schwer);
    // Leicht never holds the drift button; Schwer drifts every bend that qualifies.
    std::printf("Driftbilder: Leicht %d, Mittel %d, Schwer %d\n", race(0).drift_frames, race(1).drift_frames,
                race(2).drift_frames);
    EXPECT_EQ(race(0).drift_frames, 0);
    EXPECT_GT(race(2).drift_frames, race(1).drift_frames);
}

TEST(AiDriverWatch, AStandingOrTurnedCarAsksForOneRespawn) {
    ASSERT_TRUE(track_exists()) << "scenes/tracks/teststrecke.json fehlt";
    // Both timers, with the car held still (no physics steps between the autopilot's frames).
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        SceneTree tree;
        auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 1, 1, 1.0, 4);
        WatchScene* watch = scene.get();
        tree.get_root()->add_child(std::move(scene));
        watch->freeze_figures();
        ASSERT_EQ(watch->entries.size(), 1u);
        ArcadeCar* car = watch->entries[0].car;
        AiDriver* driver = watch->entries[0].driver;
        if (turned) {
            car->teleport(watch->track->transform_at(watch->track->finish_offset() + 30.0, -1.0));
            // Rolling backwards along the course: not stuck, but pointing the wrong way.
            car->forward_speed = -5.0;
        }
        int asked = 0;
        car->respawn_requested.connect([&] { ++asked; });
        const double limit = turned ? 2.0 : 2.5;
        int frames = 0;
        while (driver->_stuck_time <= limit - 1e-9 && driver->_wrong_time <= limit - 1e-9 && frames < 400) {
            driver->drive(*car, SceneTree::PHYSICS_STEP);
            ++frames;
            if (turned) car->forward_speed = -5.0;
        }
        EXPECT_NEAR(frames * SceneTree::PHYSICS_STEP, limit, 2.0 * SceneTree::PHYSICS_STEP);
        driver->drive(*car, SceneTree::PHYSICS_STEP);  // the frame that asks
        EXPECT_EQ(driver->_stuck_time, 0.0);
        EXPECT_EQ(driver->_wrong_time, 0.0);
        tree.physics_pass();  // the car passes the request on at its next step
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(watch->entries[0].respawns, 1);
    }
}

TEST(AiDriverWatch, AWedgedCarShakingFasterThanTheStuckSpeedAsksForARespawn) {
    ASSERT_TRUE(track_exists()) << "scenes/tracks/teststrecke.json fehlt";
    SceneTree tree;
    auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 1, 1, 1.0, 4);
    WatchScene* watch = scene.get();
    tree.get_root()->add_child(std::move(scene));
    watch->freeze_figures();
    ArcadeCar* car = watch->entries[0].car;
    AiDriver* driver = watch->entries[0].driver;
    int asked = 0;
    car->respawn_requested.connect([&] { ++asked; });
    // Held in one spot with its speed shaking between forwards and backwards above the stuck speed.
    const int frames = int(std::lround((AiDriver::WEDGED_TIME + 0.5) * SceneTree::PHYSICS_TICKS_PER_SECOND));
    for (int f = 0; f < frames && asked == 0; ++f) {
        car->forward_speed = f % 2 ? 3.0 : -3.0;
        driver->drive(*car, SceneTree::PHYSICS_STEP);
        tree.physics_pass();
        car->teleport(watch->track->transform_at(watch->track->finish_offset() + 20.0));
    }
    EXPECT_EQ(asked, 1);
}

TEST(AiDriverDodge, SteersRoundACrossingFigureAhead) {
    ASSERT_TRUE(track_exists()) << "scenes/tracks/teststrecke.json fehlt";
    StandingCar s(6);
    ASSERT_NE(s.car, nullptr);
    ArcadeCar* car = s.car;
    // The figure 20 m ahead of the standing car, a little right of its line.
    auto* cow = s.tree.get_root()->create_child<CowCrossing>();
    cow->set_position(s.ahead_of_car(20.0, 0.3));
    int dodgers = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Rng a(seed), b(seed);
        AiDriver plain(a), wary(b);
        s.set_up({&plain, &wary});
        wary.cows = {cow};
        plain.drive(*car, SceneTree::PHYSICS_STEP);
        const double straight = car->drive().steer;
        wary.drive(*car, SceneTree::PHYSICS_STEP);
        if (car->drive().steer != straight) {
            ++dodgers;
            EXPECT_GT(car->drive().steer, straight);  // the figure is on the right: round it on the left
        }
    }
    EXPECT_GE(dodgers, 15);  // 95 % at Schwer
}

// A lane far out on a narrow road is pulled in to keep the car on the paving: a raised road has
// no verge to come back from.
TEST(AiDriverLine, KeepsInsideThePavedRoadWidth) {
    if (!track_exists()) GTEST_SKIP();
    SceneTree tree;
    auto scene = std::make_unique<WatchScene>("scenes/tracks/teststrecke", "racecar", 2, 1, 1.0, 6);
    WatchScene* watch = scene.get();
    tree.get_root()->add_child(std::move(scene));
    watch->freeze_figures();
    ASSERT_EQ(watch->entries.size(), 1u);
    ArcadeCar* car = watch->entries[0].car;
    RaceTrack* track = watch->track;
    track->road_width_profile.clear();
    auto steer_on = [&](double width) {
        track->road_width = width;
        Rng rng(3);
        AiDriver d(rng);
        d.track = track;
        d.difficulty = 2;
        d.lane = -4.5;  // the car stands 3 m left of the centre line
        d.drive(*car, SceneTree::PHYSICS_STEP);
        return car->drive().steer;
    };
    const double wide = steer_on(21.0), normal = steer_on(12.0), narrow = steer_on(7.0);
    EXPECT_NEAR(track->road_half_width(0.0), 3.5, 1e-9);
    // Positive steers left: the narrower the road, the less the car heads out to its left lane.
    EXPECT_GT(wide, normal);
    EXPECT_GT(normal, narrow);
}

// Online a car that leaves is freed while the others still race: the autopilot then drives as if
// it had never been there, and its handle reads as gone.
TEST(AiDriverDodge, ACarThatLeavesIsNoLongerSteeredRound) {
    ASSERT_TRUE(track_exists()) << "scenes/tracks/teststrecke.json fehlt";
    StandingCar s(6);
    ASSERT_NE(s.car, nullptr);
    ArcadeCar* car = s.car;
    ASSERT_TRUE(car->give_item("rocket"));  // so the item use looks at the other cars too
    // A car 8 m ahead of the standing car, a little right of its line.
    ArcadeCar* blocker = s.tree.get_root()->add_child(ArcadeCar::instantiate_scene());
    blocker->device = "";
    blocker->teleport(Transform3D(s.here.basis, s.ahead_of_car(8.0, 0.5)));
    Rng a(3), b(3);
    AiDriver plain(a), wary(b);
    s.set_up({&plain, &wary});
    wary.others = {car, blocker};
    plain.drive(*car, SceneTree::PHYSICS_STEP);
    const double straight = car->drive().steer;
    wary.drive(*car, SceneTree::PHYSICS_STEP);
    EXPECT_NE(car->drive().steer, straight) << "the car ahead is not steered round";

    blocker->queue_free();
    s.tree.end_of_frame();
    EXPECT_EQ(wary.others[1].get(), nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        plain.drive(*car, SceneTree::PHYSICS_STEP);
        const double alone = car->drive().steer;
        wary.drive(*car, SceneTree::PHYSICS_STEP);
        EXPECT_EQ(car->drive().steer, alone) << "frame " << frame;
    }
}

TEST(AiDriverDodge, DecisionsRepeatPerDriverAndDifferBetweenDrivers) {
    Rng rng(5);
    AiDriver a(rng), b(rng);
    a.difficulty = b.difficulty = 1;
    int same = 0, a_dodges = 0;
    for (int i = 0; i < 200; ++i) {
        const Vec3 box(i * 7.0, 1.0, -i * 3.0);
        EXPECT_EQ(a.dodges_box(box), a.dodges_box(box + Vec3(0.2, 0.1, -0.2)));  // same whole metres
        same += a.dodges_box(box) == b.dodges_box(box);
        a_dodges += a.dodges_box(box);
    }
    EXPECT_LT(same, 190);
    EXPECT_NEAR(a_dodges / 200.0, AiDriver::DODGE[1], 0.1);
}
