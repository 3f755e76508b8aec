// The vehicle specials in play: each of the sixteen on a test car against one opponent (its
// effect, that the user and a teammate are spared, and that it runs out), the drop schedules,
// the cork's hit and time-out, the hazards' pose on a slope and their timings, and unknown keys.
#include "engine/physics/static_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/curve.h"
#include "engine/render/mesh_instance_3d.h"
#include "items/special_action.h"
#include "items/special_cork.h"
#include "items/screen_tint.h"
#include "items/special_hazard.h"
#include "items/special_use.h"
#include "projectile_world.h"
#include "track/race_track.h"
#include "vehicle/specials.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The stage for these tests: the user stands at the origin, opponents are added through foe_at,
// and use() sets a special off. The tint listeners capture this, so a SpecialWorld must stay where
// it was built.
struct SpecialWorld : ProjectileWorld {
    ArcadeCar* user = nullptr;
    // One entry per signal, in order and with repeats kept, so a test can count how often a car
    // was tinted.
    std::vector<std::pair<ArcadeCar*, Color>> tints;
    SpecialWorld() {
        user = car_at(Vec3(0.0));
    }
    ArcadeCar* foe_at(const Vec3& at) {
        ArcadeCar* c = car_at(at);
        c->screen_tint.connect([this, c](Color color, double) { tints.push_back({c, color}); });
        return c;
    }
    // With race false the special gets a null track, which is how a test plays it as in a battle.
    void use(const std::string& kind, const std::vector<ArcadeCar*>& friends = {}, bool race = true) {
        // Only whether there is a track counts (races search ahead only); an empty one will do.
        static const RaceTrack track;
        SpecialUse::use(kind, user, cars, friends, world(), race ? &track : nullptr);
    }
    bool tinted(const ArcadeCar* c) const {
        for (const auto& t : tints)
            if (t.first == c) return true;
        return false;
    }
};

// What an opponent shows when a special reached it.
bool slowed(const ArcadeCar* c) { return c->status().slow > 0.0; }
bool shoved(const ArcadeCar* c) { return c->status().shove > 0.0; }
bool spun(SpecialWorld& w, const ArcadeCar* c) { return w.was_hit(c); }

// One row per special. The test about running out and the one about sparing cars both read this
// table with the same predicate, one expecting true and the other false.
struct Case {
    const char* kind;
    Vec3 foe;            // where the opponent stands; the user is at the origin facing -Z
    double run;          // seconds to let it act
    // Counted from the end of run, not from the use: the boxes have 0.3 + 30.5 = 30.8 s in all.
    double over;         // seconds after which nothing of it is left in the world
    // Whether the opponent was affected (for the self specials: whether the user got its power).
    std::function<bool(SpecialWorld&, ArcadeCar* user, ArcadeCar* foe)> affected;
    // Last and defaulted, so only the rows whose power goes to the user need to name it.
    bool on_self = false;
};

// Built once and shared, so the predicates capture nothing and get the world and both cars as
// arguments. The user faces -Z, so what it drops has its opponent at positive z, and what it fires
// ahead at negative z. The haken row reads the user's own speed because the pull shows there, yet
// it isn't marked on_self, since it needs an opponent to pull towards.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"blitzer", Vec3(0, 0, -20), 0.05, 0.5, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return slowed(f) && w.tinted(f); }},
        {"hupkonzert", Vec3(4, 0, 0), 0.05, 0.8, [](SpecialWorld&, ArcadeCar*, ArcadeCar* f) { return shoved(f); }},
        {"emp", Vec3(10, 0, 0), 0.05, 2.5, [](SpecialWorld&, ArcadeCar*, ArcadeCar* f) { return slowed(f) && !f->has_shield(); }},
        {"turbo", Vec3(30, 0, 0), 0.05, 0.1, [](SpecialWorld&, ArcadeCar* u, ArcadeCar*) { return u->drift().boost > 3.0; }, true},
        {"wheelie", Vec3(30, 0, 0), 0.05, 0.1, [](SpecialWorld&, ArcadeCar* u, ArcadeCar*) { return u->status().wheelie > 0.0; }, true},
        {"sprungfeder", Vec3(3, 0, -16), 1.85, 1.0, [](SpecialWorld&, ArcadeCar*, ArcadeCar* f) { return shoved(f); }},
        {"plattmacher", Vec3(3, 0, 0), 0.2, SpecialAction::CRUSH_TIME, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return spun(w, f); }},
        {"kuhfaenger", Vec3(0, 0, -4), 0.2, SpecialAction::RAM_TIME, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return spun(w, f); }},
        {"wasserwerfer", Vec3(0, 0, -10), 0.3, SpecialAction::WATER_TIME, [](SpecialWorld&, ArcadeCar*, ArcadeCar* f) { return slowed(f) && shoved(f); }},
        {"haken", Vec3(0, 0, -25), 0.4, SpecialAction::TOW_TIME, [](SpecialWorld&, ArcadeCar* u, ArcadeCar*) { return u->ball->get_linear_velocity().z < -10.0; }},
        {"korken", Vec3(0, 0, -25), 0.6, SpecialCork::LIFETIME, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return spun(w, f); }},
        {"probierboxen", Vec3(0, 0, 4.5), 0.3, 30.5, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return spun(w, f); }},
        {"heuballen", Vec3(0, 0, 4.5), 0.3, 30.5, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return spun(w, f); }},
        {"oelspur", Vec3(0, 0, 3.5), 0.3, 15.0, [](SpecialWorld&, ArcadeCar*, ArcadeCar* f) { return f->status().slip > 0.0; }},
        {"qualm", Vec3(0, 0, 6.0), 0.3, 7.5, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return w.tinted(f); }},
        {"sandfontaene", Vec3(0, 0, 5.0), 0.3, 6.5, [](SpecialWorld& w, ArcadeCar*, ArcadeCar* f) { return w.tinted(f) && f->status().slip > 0.0; }},
    };
    return table;
}

}  // namespace

// Equal counts, with each row a known key, give full coverage as long as no row repeats a kind. A
// new special therefore needs a row of its own here.
TEST(Specials, TableCoversEverySpecial) {
    ASSERT_EQ(cases().size(), Specials::KEYS.size());
    for (const Case& c : cases()) EXPECT_TRUE(Specials::INFO.contains(c.kind)) << c.kind;
}

TEST(Specials, EachActsOnItsOpponentOnlyAndRunsOut) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.kind);
        SpecialWorld w;
        ArcadeCar* foe = w.foe_at(c.foe);
        // The emp row asks that the shield be gone, which would prove nothing if the opponent had
        // never had one.
        if (std::string(c.kind) == "emp") foe->give_shield();
        w.settle();
        w.use(c.kind);
        w.seconds(c.run);
        EXPECT_TRUE(c.affected(w, w.user, foe));
        EXPECT_FALSE(w.was_hit(w.user)) << "the user is immune to its own special";
        EXPECT_FALSE(w.tinted(w.user));
        if (!c.on_self) {
            EXPECT_LE(w.user->status().slow, 0.0);
        }
        // This time comes on top of run. Afterwards none of the three node types a special can
        // leave in the world may remain.
        w.seconds(c.over);
        EXPECT_EQ(w.count<SpecialAction>(), 0);
        EXPECT_EQ(w.count<SpecialHazard>(), 0);
        EXPECT_EQ(w.count<SpecialCork>(), 0);
    }
}

// Self specials are skipped because their predicates look at the user, who gets the power whether
// or not the other car is spared.
TEST(Specials, SpareTeammatesAndHiddenCars) {
    for (const Case& c : cases()) {
        if (c.on_self) continue;
        SCOPED_TRACE(c.kind);
        // Each reason for sparing gets a fresh world and is tried alone: the hidden car is on no
        // friends list, and the friend stays visible.
        for (bool hidden : {false, true}) {
            SpecialWorld w;
            ArcadeCar* mate = w.foe_at(c.foe);
            w.settle();
            if (hidden) mate->set_visible(false);
            w.use(c.kind, hidden ? std::vector<ArcadeCar*>{} : std::vector<ArcadeCar*>{mate});
            w.seconds(c.run);
            // For haken the predicate reads the user, so false here means that after 0.4 s it
            // isn't moving faster than 10 along -Z.
            EXPECT_FALSE(c.affected(w, w.user, mate)) << (hidden ? "hidden" : "friend");
        }
    }
}

// Tries the unknown key at all three entry points: the general use, an action started by hand and
// a hazard placed by hand.
TEST(Specials, UnknownKeysLeaveNothingBehind) {
    SpecialWorld w;
    w.settle();
    // Taken before the action and the hazard are added, so both must be gone again after the
    // single step below for the counts to match.
    const int before = ProjectileWorld::nodes(w.world());
    w.use("gibtsnicht");
    auto* action = w.world()->add_child(std::make_unique<SpecialAction>());
    action->start("gibtsnicht", w.user, w.cars, {}, true);
    auto* hazard = w.world()->add_child(std::make_unique<SpecialHazard>());
    hazard->place("gibtsnicht", w.user, w.cars, {});
    w.step();
    EXPECT_EQ(ProjectileWorld::nodes(w.world()), before);
}

TEST(Specials, DropSchedules) {
    struct Row {
        const char* kind;
        int drops;
        // Seconds from the first drop to the last, not the length of the action: ten oil drops
        // over 2.7 s are nine gaps averaging 0.3 s, and three corks over 0.36 s are two gaps
        // averaging 0.18 s.
        double span;
    };
    for (const Row& r : {Row{"oelspur", 10, 2.7}, Row{"korken", 3, 0.36}, Row{"qualm", 1, 0.0}}) {
        SCOPED_TRACE(r.kind);
        SpecialWorld w;
        w.settle();
        // Started directly instead of through use(), because the test needs the pointer to read
        // drops_left() around each step.
        auto* action = w.world()->add_child(std::make_unique<SpecialAction>());
        action->start(r.kind, w.user, w.cars, {}, true);
        int dropped = 0;
        double first = -1.0, last = -1.0, t = 0.0;
        // Runs half a second past the expected last drop, so that surplus or late drops are
        // noticed too.
        while (t < r.span + 0.5) {
            // Drops are found by comparing the count before and after a step. A finished action
            // counts as 0 left, so a last drop that also ends the action is still seen.
            const int left = action && !action->is_done() ? action->drops_left() : 0;
            w.step();
            t += 1.0 / 60.0;
            const int now = action && !action->is_done() ? action->drops_left() : 0;
            if (now < left) {
                // Adds the difference rather than one, so several drops within one tick are all
                // counted.
                dropped += left - now;
                if (first < 0) first = t;
                last = t;
            }
            // Once forgotten, the action reads as 0 in the remaining rounds and its pointer isn't
            // used again.
            if (action && action->is_done()) action = nullptr;
        }
        EXPECT_EQ(dropped, r.drops);
        EXPECT_NEAR(first, 1.0 / 60.0, 1e-6) << "the first drop comes on the first tick";
        // Drops can only be seen on whole ticks, so the tolerance is a little over two of them
        // (2/60 = 0.033). A span of 0.36 s is 21.6 ticks and may show as 22, which is 0.367 s.
        EXPECT_NEAR(last - first, r.span, 0.04);
    }
}

// About 2.52 s pass in all, less than the 2.7 s the oil needs for its ten drops, so an action that
// is gone by then was stopped and did not simply finish.
TEST(Specials, BenchedCarStopsItsAction) {
    SpecialWorld w;
    w.settle();
    w.use("oelspur");
    w.seconds(0.5);
    w.user->set_visible(false);
    w.step();
    // Counted one step after hiding the car. The patches act for 10 s, so none fades during the
    // next 2 s and an equal count means that no new one was laid.
    const int patches = w.count<SpecialHazard>();
    w.seconds(2.0);
    EXPECT_EQ(w.count<SpecialAction>(), 0);
    EXPECT_EQ(w.count<SpecialHazard>(), patches);
    EXPECT_LT(patches, 10);
}

// The only opponent is behind. A race search looks ahead, finds nobody and gives the boost with
// the ram; a battle search can take the car behind, so no boost may appear.
TEST(Specials, TowHookFallsBackToABoost) {
    for (bool race : {true, false}) {
        SpecialWorld w;
        w.foe_at(Vec3(0, 0, 12));  // behind
        w.settle();
        w.use("haken", {}, race);
        w.step();
        if (race) {
            EXPECT_GT(w.user->drift().boost, 0.0);
            EXPECT_TRUE(w.user->drift().ram_active);
        } else {
            EXPECT_LE(w.user->drift().boost, 0.0) << "in battles the hook searches all round";
        }
    }
}

TEST(SpecialCork, FliesFlatAndFastThenVanishes) {
    SpecialWorld w;
    w.settle();
    w.user->ball->set_linear_velocity(Vec3(0, 0, -30));
    auto* cork = w.world()->add_child(std::make_unique<SpecialCork>());
    cork->launch(w.user, w.cars, {}, 0.0);
    // Read straight after the launch, before any step, so this is the launch velocity itself with
    // the car already doing 30 along -Z.
    EXPECT_NEAR(glm::length(cork->velocity), 85.0, 0.5);
    EXPECT_NEAR(cork->velocity.y, 0.0, 1e-9);
    // The extra 0.1 s is six ticks of slack for the cork to leave the world.
    w.seconds(SpecialCork::LIFETIME + 0.1);
    EXPECT_EQ(w.count<SpecialCork>(), 0);
    EXPECT_FALSE(cork->popped()) << "it vanishes without a pop";
}

// The friend stands at z = -15, on the way to the wall centred at z = -40, so a single flight
// shows both the passing and the stop.
TEST(SpecialCork, PopsBeforeAWallAndPassesFriends) {
    SpecialWorld w;
    StaticBody3D* wall = w.add_patch("", Vec3(0, 1, -40), Vec3(10, 4, 1), 3.0);
    ASSERT_TRUE(wall);
    ArcadeCar* mate = w.foe_at(Vec3(0, 0, -15));
    w.settle();
    auto* cork = w.world()->add_child(std::make_unique<SpecialCork>());
    cork->launch(w.user, w.cars, {mate}, 0.0);
    while (!cork->is_done()) w.step();
    // Tells a stop at the wall from a cork that ran out of time, which also ends but without a
    // pop.
    EXPECT_TRUE(cork->popped());
    EXPECT_FALSE(w.was_hit(mate));
    EXPECT_GT(cork->get_global_position().z, -39.6) << "short of the wall";
}

TEST(SpecialHazard, LiesOnASlope) {
    SpecialWorld w;
    StaticBody3D* ramp = w.add_patch("", Vec3(0, 0, 8), Vec3(20, 1, 20), 0.0);
    ramp->rotate_x(0.3);
    // The ramp lies behind the car, where the box is dropped, so the box has to take its pose from
    // tilted ground.
    ramp->set_position(Vec3(0, 0.5, 8));
    w.settle();
    auto* box = w.world()->add_child(std::make_unique<SpecialHazard>());
    box->place("probierboxen", w.user, w.cars, {});
    // No step has run since place(), so the pose must already be right when place() returns.
    const Transform3D t = box->get_global_transform();
    const Vec3 up = normalized(t.basis[1]);
    // The expected normal is Y turned by 0.3 rad about X, about (0, 0.955, 0.296). A dot product
    // within 0.001 of 1 allows roughly 2.6 degrees of error. The axes are normalized first so that
    // scale can't disturb the comparison.
    EXPECT_NEAR(glm::dot(up, rotated(Vec3(0, 1, 0), Vec3(1, 0, 0), 0.3)), 1.0, 1e-3);
    // A direction lying along this slope has a z of about -cos(0.3) = -0.955, so the bound is -0.9
    // and not close to -1.
    EXPECT_LT(-normalized(t.basis[2]).z, -0.9) << "its -Z along the way the car drove";
    EXPECT_NEAR(glm::dot(normalized(t.basis[2]), up), 0.0, 1e-6);
}

TEST(SpecialHazard, TimingsOfTheKinds) {
    // The owner is spared for 1.5 s, then spins on its own box with no attacker.
    {
        SpecialWorld w;
        w.settle();
        auto* box = w.world()->add_child(std::make_unique<SpecialHazard>());
        box->place("probierboxen", w.user, w.cars, {});
        // Puts the box right under its owner, so the two touch from the start and only the sparing
        // time holds the hit back. The checks at 1.4 s and 1.6 s lie on either side of its end.
        box->set_global_position(w.user->ball->get_global_position() - Vec3(0, 1, 0));
        w.seconds(1.4);
        EXPECT_FALSE(w.was_hit(w.user));
        w.seconds(0.2);
        EXPECT_TRUE(w.was_hit(w.user));
        EXPECT_EQ(w.attacker_of(w.user), nullptr);
        w.step();
        EXPECT_EQ(w.count<SpecialHazard>(), 0) << "it burst";
    }
    // Smoke greys a player's view again every 1.4 s; a shield keeps it off.
    {
        SpecialWorld w;
        ArcadeCar* foe = w.foe_at(Vec3(30, 0, 0));
        ArcadeCar* shielded = w.foe_at(Vec3(32, 0, 0));
        w.settle();
        shielded->give_shield();
        auto* smoke = w.world()->add_child(std::make_unique<SpecialHazard>());
        smoke->place("qualm", w.user, w.cars, {});
        smoke->set_global_position(foe->ball->get_global_position() - Vec3(0, 1, 0));
        w.seconds(3.0);
        int greys = 0;
        for (const auto& t : w.tints) greys += t.first == foe;
        // Greyed on entry and then at about 1.4 s and 2.8 s; the next would come at 4.2 s, after
        // the 3 s run.
        EXPECT_EQ(greys, 3);
        EXPECT_FALSE(w.tinted(shielded));
    }
    // Oil acts for 10 s and shrinks away; lives and radii from outside are clamped.
    {
        SpecialWorld w;
        w.settle();
        auto* oil = w.world()->add_child(std::make_unique<SpecialHazard>());
        oil->place("oelspur", w.user, w.cars, {});
        // Sets the age by hand instead of simulating ten seconds.
        oil->_age = 10.1;
        EXPECT_TRUE(oil->fading());
        oil->set_life(1e9);
        EXPECT_LE(oil->_life, SpecialHazard::MAX_LIFE);
        oil->set_radius(-3.0);
        EXPECT_GE(oil->_radius, SpecialHazard::MIN_RADIUS);
        // NaN compares false with every bound, so a plain clamp could let it through; the stored
        // radius must still end up finite.
        oil->set_radius(std::nan(""));
        EXPECT_TRUE(std::isfinite(oil->_radius));
    }
}

static void frame(SceneTree& tree, double delta) {
    tree.process_pass(delta);
    tree.end_of_frame();
}

TEST(Specials, ScreenTints) {
    SceneTree tree;
    Node* hud = tree.get_root()->create_child<Control>("Anzeige");
    SpecialUse::tint(hud, Color(1, 1, 1, 1), 1.2);
    // Lets part of the first blinding pass, so that a restart can be told from one that simply
    // runs on.
    frame(tree, 0.5);
    SpecialUse::tint(hud, Color(1, 1, 1, 1), 1.2);  // restarts the one blinding
    auto* blind = dynamic_cast<FlashBlind*>(hud->get_node_or_null(FlashBlind::NAME));
    ASSERT_TRUE(blind);
    SpecialUse::tint(hud, Color(0.72f, 0.72f, 0.72f, 0.96f), 1.4);
    SpecialUse::tint(hud, Color(0.86f, 0.68f, 0.38f, 0.7f), 0.8);
    SpecialUse::tint(hud, Color(0.5f, 0.5f, 0.5f, 0.5f), std::nan(""));  // dropped
    frame(tree, 0.01);
    int blinds = 0, veils = 0;
    for (int i = 0; i < hud->get_child_count(); ++i) {
        Node* c = hud->get_child(i);
        // A node queued for deletion can still be in the child list, and must not count as a live
        // tint.
        if (c->is_queued_for_deletion()) continue;
        blinds += dynamic_cast<FlashBlind*>(c) != nullptr;
        veils += dynamic_cast<ScreenTint*>(c) != nullptr;
    }
    EXPECT_EQ(blinds, 1);
    // The two coloured tints each have a veil of their own. The call with a NaN duration must add
    // none, or this would be 3.
    EXPECT_EQ(veils, 2);
    // Without the restart 0.51 s of 1.2 s would be over, a good 0.4 of it; after the restart only
    // the one frame of 0.01 s is.
    EXPECT_LT(blind->progress(), 0.1);
    // 100 frames of 0.02 s make 2 s, longer than the longest tint of 1.4 s.
    for (int i = 0; i < 100; ++i) frame(tree, 0.02);
    EXPECT_EQ(hud->get_child_count(), 0) << "every tint removes itself";
}

TEST(Specials, BattleWeightsAndCatchUp) {
    ItemWeights w;
    Specials::add_to_weights(w, "hupkonzert", "ortskenntnis", 0.5, -1.0);
    // Worked out, this is (0.9 + 0.1) * 1.7 = 1.7.
    EXPECT_NEAR(w.get("hupkonzert"), (0.9 + 0.2 * 0.5) * 1.7, 1e-9);
    ItemWeights lead;
    Specials::add_to_weights(lead, "turbo", "", 1.0, 0.0);
    EXPECT_NEAR(lead.get("turbo"), 0.5, 1e-9) << "the leader gets the base weight only";
    EXPECT_EQ(Specials::uses_of("probierboxen"), 3);
    EXPECT_EQ(Specials::uses_of("heuballen"), 2);
    // A key that is not among the specials still answers with one use.
    EXPECT_EQ(Specials::uses_of("rocket"), 1);
}

TEST(SpecialAction, CrusherHitsAllRoundTheRamBarOnlyAhead) {
    for (const char* kind : {"plattmacher", "kuhfaenger"}) {
        SCOPED_TRACE(kind);
        SpecialWorld w;
        ArcadeCar* behind = w.foe_at(Vec3(0, 0, 3.5));
        w.settle();
        w.use(kind);
        w.seconds(0.2);
        // One check for both kinds: the car 3.5 behind must be hit by plattmacher and must not be
        // hit by kuhfaenger.
        EXPECT_EQ(w.was_hit(behind), std::string(kind) == "plattmacher");
    }
}

TEST(SpecialAction, WaterPutsOutFlamesEvenOnAProtectedCar) {
    SpecialWorld w;
    ArcadeCar* foe = w.foe_at(Vec3(0, 0, -10));
    w.settle();
    foe->give_flames();
    foe->staged_status().wheelie = 3.0;  // on a wheelie nothing slows it
    // Without this the later check that the flames are out could pass on a car that never had any.
    ASSERT_TRUE(foe->has_flames());
    w.use("wasserwerfer");
    w.seconds(0.2);
    EXPECT_FALSE(foe->has_flames());
    EXPECT_LE(foe->status().slow, 0.0) << "the wheelie keeps the jet from slowing";
}

TEST(SpecialAction, TowEndsNearItsTargetWithinTwoSeconds) {
    SpecialWorld w;
    w.foe_at(Vec3(0, 0, -25));
    w.settle();
    w.use("haken");
    // One step, so that the action has its hook built before the search below.
    w.step();
    // The hook's eleven tubes are one mesh of one steel surface.
    Node* hook = nullptr;
    for (Node* n : w.world()->get_children())
        if (auto* a = dynamic_cast<SpecialAction*>(n)) hook = a->find_child("TowHook", true);
    ASSERT_TRUE(hook);
    ASSERT_EQ(hook->get_child_count(), 1);
    auto* tubes = dynamic_cast<MeshInstance3D*>(hook->get_child(0));
    ASSERT_TRUE(tubes && tubes->get_mesh());
    EXPECT_EQ(tubes->get_mesh()->get_surface_count(), 1);
    // The limit of 3 s lies above the allowed time, so a tow that never ends fails the check below
    // instead of looping forever.
    const double took = w.until([&] { return w.count<SpecialAction>() == 0; }, 3.0);
    EXPECT_LE(took, SpecialAction::TOW_TIME + 0.05);
}

TEST(SpecialAction, WaterJetLeavesTheFireEnginesNozzle) {
    SpecialWorld w;
    ArcadeCar* engine = w.add_free_car("firetruck", Vec3(20, 0, 0));
    w.settle();
    Node* nozzle = nullptr;
    // A std::function, because the lambda has to call itself. The loop condition ends the search
    // at the first match, so later nodes can't replace it.
    std::function<void(Node*)> find = [&](Node* n) {
        if (n->get_name() == "water_nozzle") nozzle = n;
        for (int i = 0; i < n->get_child_count() && !nozzle; ++i) find(n->get_child(i));
    };
    find(engine->body);
    ASSERT_TRUE(nozzle) << "the fire engine's model marks its nozzle";
    auto* action = w.world()->add_child(std::make_unique<SpecialAction>());
    // The fire engine is the user here, not w.user, since the jet has to start at its nozzle.
    action->start("wasserwerfer", engine, w.cars, {}, true);
    w.step();
    auto* jet = dynamic_cast<Node3D*>(action->get_node_or_null("WaterJet"));
    ASSERT_TRUE(jet);
    EXPECT_LT(glm::length(jet->get_global_position() - dynamic_cast<Node3D*>(nozzle)->get_global_position()), 0.05);
    // The core is opaque up to t = 0.45 and clear at its end; the stream grows as it flies.
    auto* core = jet->find_child_as<MeshInstance3D>("Coachwork", false);
    ASSERT_TRUE(core && core->get_mesh());
    const SurfaceArrays& a = core->get_mesh()->surface_get_arrays(0);
    ASSERT_EQ(a.colors.size(), a.positions.size());
    for (size_t v = 0; v < a.positions.size(); ++v) {
        // Recovers the flight time from the vertex, with z falling by 30 per unit of t: z = -13.5
        // is t = 0.45 and z = -18 is t = 0.6. The bounds 0.44 and 0.599 keep rounding out of the
        // checks, and vertices in between are fading and left unchecked.
        const double t = -a.positions[v].z / 30.0;
        if (t < 0.44) EXPECT_FLOAT_EQ(a.colors[v].a, 1.0f) << t;
        if (t > 0.599) EXPECT_NEAR(a.colors[v].a, 0.0f, 1e-4) << t;
    }
    auto* stream = action->find_child_as<CpuParticles3D>("Strahl", false);
    ASSERT_TRUE(stream && stream->get_scale_amount_curve());
    EXPECT_NEAR(stream->get_scale_amount_curve()->sample(0.0), 0.35, 1e-6);
    EXPECT_NEAR(stream->get_scale_amount_curve()->sample(1.0), 1.0, 1e-6);
}

TEST(SpecialHazard, SandSkidsOncePerEntryAndSpinningCarsPassBoxes) {
    SpecialWorld w;
    ArcadeCar* foe = w.foe_at(Vec3(30, 0, 0));
    ArcadeCar* spinner = w.foe_at(Vec3(-30, 0, 0));
    w.settle();
    auto* sand = w.world()->add_child(std::make_unique<SpecialHazard>());
    sand->place("sandfontaene", w.user, w.cars, {});
    sand->set_global_position(foe->ball->get_global_position() - Vec3(0, 0.6, 0));
    w.seconds(1.0);
    // The sand tints a car when it makes it skid, so the foe's tints stand for its skids.
    auto skids = [&] {
        int n = 0;
        for (const auto& t : w.tints) n += t.first == foe;
        return n;
    };
    EXPECT_EQ(skids(), 1) << "staying inside skids once";
    sand->set_global_position(foe->ball->get_global_position() + Vec3(0, 0, 20));
    // The sand needs this step away from the car to notice that it has left; moved back at once,
    // it would still count as the same stay.
    w.step();
    sand->set_global_position(foe->ball->get_global_position() - Vec3(0, 0.6, 0));
    w.step();
    EXPECT_EQ(skids(), 2) << "leaving and entering again skids again";

    spinner->take_hit();
    ASSERT_TRUE(spinner->is_spinning());
    auto* box = w.world()->add_child(std::make_unique<SpecialHazard>());
    box->place("heuballen", w.user, w.cars, {});
    box->set_global_position(spinner->ball->get_global_position() - Vec3(0, 1, 0));
    w.step();
    // The two hazards are the sand, still lying by the other car, and the unburst bale.
    EXPECT_EQ(w.count<SpecialHazard>(), 2) << "a spinning car does not burst the bale";
}
