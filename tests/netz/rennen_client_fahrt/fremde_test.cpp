/*
 * Checks how recorded car snapshots become the poses, targets and corrections a client shows,
 * using hand-made records instead of a network. SnapPuffer takes records through aufnehmen,
 * weiterstellen moves render_tick, and paar picks the two records around it for pose_von and
 * ziel_von. That order matters, because a Paar points into the buffer and is only meaningful for
 * the render tick it was made with. Several tests write render_tick directly to reach a position
 * the clock would not give. The remaining tests call the free functions for pulling a copy, map
 * colours and jerk counting with plain values.
 */
#include "netz/rennen_client_fremde.h"

#include <gtest/gtest.h>

using namespace Fremde;

namespace {

Nachrichten::AutoEintrag auto_bei(int id, Vec3 ort, Vec3 tempo, Quat drehung = Quat(1, 0, 0, 0)) {
    Nachrichten::AutoEintrag e;
    e.id = id;
    e.position = ort;
    e.geschwindigkeit = tempo;
    e.drehung = drehung;
    return e;
}

// The records are keyed by car id, so if an id were listed twice the later entry would replace the
// earlier one.
Aufnahme aufnahme(int64_t tick, std::vector<Nachrichten::AutoEintrag> autos) {
    Aufnahme a;
    a.tick = tick;
    for (auto& e : autos) a.autos[e.id] = e;
    return a;
}

// A car driving along +X at 20 m/s, one snapshot every second tick.
SnapPuffer geradeaus(int64_t von, int64_t bis) {
    SnapPuffer p;
    // 20 m/s at 60 ticks per second is 1/3 m per tick, so position and velocity agree and
    // interpolation and extrapolation land on the same line.
    for (int64_t t = von; t <= bis; t += 2)
        p.aufnehmen(aufnahme(t, {auto_bei(-1, Vec3(double(t) / 3.0, 0, 0), Vec3(20, 0, 0))}));
    return p;
}

}  // namespace

TEST(SnapPuffer, RenderTickStaysSixTicksBehindAndJumpsOnAStall) {
    SnapPuffer p = geradeaus(100, 120);
    // The target is the given tick plus the elapsed seconds times 60, minus the delay of 6: 120 +
    // 0 - 6 = 114.
    ASSERT_TRUE(p.weiterstellen(120, 0.0, 1.0 / 60.0));
    EXPECT_DOUBLE_EQ(p.render_tick, 114.0);  // first frame: set to the target
    // Steady stream: one frame later the target moved one tick, so does the render tick.
    ASSERT_TRUE(p.weiterstellen(120, 1.0 / 60.0, 1.0 / 60.0));
    EXPECT_NEAR(p.render_tick, 115.0, 1e-9);
    // Small drift is caught up gradually, not jumped.
    p.render_tick = 110.0;
    // The target is now 120 + 2 - 6 = 116. From 110 the normal advance alone gives 111, so a
    // result between 111 and 116 shows that part of the gap was closed without a jump.
    p.weiterstellen(120, 2.0 / 60.0, 1.0 / 60.0);
    EXPECT_GT(p.render_tick, 111.0);
    EXPECT_LT(p.render_tick, 116.0);
    // More than 30 ticks behind: jump.
    p.weiterstellen(120, 1.0, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(p.render_tick, 174.0);
}

TEST(SnapPuffer, BufferIsCappedAndPassedRecordsAreDropped) {
    SnapPuffer p = geradeaus(0, 200);  // 101 records
    EXPECT_EQ(p.snaps.size(), PUFFER_MAX);
    p.weiterstellen(200, 0.0, 1.0 / 60.0);  // render tick 194
    ASSERT_GE(p.snaps.size(), 2u);
    // The record at the render tick itself has to survive the clean-up, since it is the left
    // neighbour for interpolation; only those before it go.
    EXPECT_EQ(p.snaps[0].tick, 194);
    EXPECT_EQ(p.snaps[1].tick, 196);
}

TEST(SnapPuffer, InterpolatesBetweenTheNeighboursOfTheRenderTick) {
    SnapPuffer p = geradeaus(100, 120);
    p.weiterstellen(120, 1.0 / 60.0, 0.0);  // 115
    Paar paar = p.paar();
    ASSERT_TRUE(paar.a && paar.b);
    EXPECT_EQ(paar.a->tick, 114);
    EXPECT_EQ(paar.b->tick, 116);
    EXPECT_NEAR(paar.t, 0.5, 1e-9);
    std::optional<Pose> pose = p.pose_von(-1, paar, 0.0);
    ASSERT_TRUE(pose);
    // Halfway between 114/3 and 116/3 m.
    EXPECT_NEAR(pose->ort.x, 115.0 / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(pose->drehrate, 0.0);  // straight on
    EXPECT_FALSE(p.pose_von(-2, paar, 0.0));  // not in record a
}

TEST(SnapPuffer, LostSnapshotsAreBridgedByInterpolation) {
    SnapPuffer p;
    p.aufnehmen(aufnahme(100, {auto_bei(-1, Vec3(0, 0, 0), Vec3(30, 0, 0))}));
    p.aufnehmen(aufnahme(106, {auto_bei(-1, Vec3(3, 0, 0), Vec3(30, 0, 0))}));  // 102 and 104 lost
    p.weiterstellen(106, 0.0, 0.0);
    // Set by hand, as weiterstellen left it at 106 - 6 = 100. Two of the six ticks have passed, so
    // the car has covered a third of the 3 m.
    p.render_tick = 102.0;
    std::optional<Pose> pose = p.pose_von(-1, p.paar(), 0.0);
    ASSERT_TRUE(pose);
    EXPECT_NEAR(pose->ort.x, 1.0, 1e-9);
}

TEST(SnapPuffer, ExtrapolationStopsAfterFifteenTicks) {
    SnapPuffer p;
    p.aufnehmen(aufnahme(100, {auto_bei(-1, Vec3(0, 0, 0), Vec3(60, 0, 0))}));
    p.weiterstellen(100, 0.0, 0.0);
    // At 60 m/s the car moves 1 m per tick, so metres read as ticks: 5 m at 105, 15 m at 115, and
    // still 15 m at 140.
    for (double r : {105.0, 115.0, 140.0}) {
        p.render_tick = r;
        Paar paar = p.paar();
        // Past the newest record there is no right neighbour, and this null is what makes pose_von
        // extrapolate.
        ASSERT_EQ(paar.b, nullptr);
        std::optional<Pose> pose = p.pose_von(-1, paar, 0.0);
        ASSERT_TRUE(pose);
        EXPECT_NEAR(pose->ort.x, std::min(r - 100.0, EXTRAPOLATION_MAX), 1e-9) << r;
    }
}

TEST(SnapPuffer, CarOnlyInTheOlderRecordIsExtrapolatedNotDropped) {
    SnapPuffer p;
    p.aufnehmen(aufnahme(100, {auto_bei(-1, Vec3(0, 0, 0), Vec3(60, 0, 0)), auto_bei(-2, Vec3(0), Vec3(6, 0, 0))}));
    p.aufnehmen(aufnahme(102, {auto_bei(-2, Vec3(0.2, 0, 0), Vec3(6, 0, 0))}));
    p.weiterstellen(102, 0.0, 0.0);
    p.render_tick = 101.0;
    // Both records exist here, so paar.b is set but lacks car -1. Its pose comes from record 100
    // alone: one tick at 60 m/s is 1 m.
    std::optional<Pose> pose = p.pose_von(-1, p.paar(), 0.0);
    ASSERT_TRUE(pose);
    EXPECT_NEAR(pose->ort.x, 1.0, 1e-9);
}

TEST(SnapPuffer, RenderTickBeforeTheOldestRecordShowsItUnchanged) {
    SnapPuffer p;
    p.aufnehmen(aufnahme(100, {auto_bei(-1, Vec3(5, 0, 0), Vec3(60, 0, 0))}));
    p.aufnehmen(aufnahme(102, {auto_bei(-1, Vec3(7, 0, 0), Vec3(60, 0, 0))}));
    p.render_tick = 90.0;
    Paar paar = p.paar();
    // Both ends are the oldest record and t is 0, so nothing is extrapolated backwards: the car
    // stays at 5 m although it moves at 60 m/s.
    EXPECT_EQ(paar.a, paar.b);
    EXPECT_DOUBLE_EQ(paar.t, 0.0);
    EXPECT_NEAR(p.pose_von(-1, paar, 0.0)->ort.x, 5.0, 1e-9);
}

TEST(SnapPuffer, TurningCarCurvesWithTheTurnRateAndSlowCarsGoStraight) {
    // From heading +X to a velocity turned by 0.02 rad over 2 ticks: 0.6 rad/s.
    Vec3 v0(20, 0, 0);
    Vec3 v1 = rotated(v0, Vec3(0, 1, 0), 0.02);
    // zwischenpose takes the second entry by pointer, so it needs a named variable that outlives
    // the call.
    Nachrichten::AutoEintrag e1 = auto_bei(-1, Vec3(0), v1);
    Pose kurve = zwischenpose(auto_bei(-1, Vec3(0), v0), 100, &e1, 102, 102);
    EXPECT_NEAR(kurve.drehrate, 0.6, 1e-9);
    Pose gerade = kurve;
    gerade.drehrate = 0.0;
    // 0.2 s at 0.6 rad/s turns the car by 0.12 rad over about 4 m, which puts it roughly 0.24 m to
    // the side of the straight path. The lead turns the velocity but keeps its length.
    vorlauf_anwenden(kurve, 0.2);
    vorlauf_anwenden(gerade, 0.2);
    EXPECT_LT(kurve.ort.z, gerade.ort.z - 0.05);  // turned left (towards -Z for +Y up)
    EXPECT_NEAR(glm::length(flat(kurve.tempo)), glm::length(flat(v1)), 1e-9);
    // The turn rate is capped at 3 rad/s.
    Vec3 scharf = rotated(v0, Vec3(0, 1, 0), 1.0);
    Nachrichten::AutoEintrag b = auto_bei(-1, Vec3(0), scharf);
    // 1 rad in 2 ticks would be 30 rad/s without the cap.
    EXPECT_DOUBLE_EQ(zwischenpose(auto_bei(-1, Vec3(0), v0), 100, &b, 102, 101).drehrate, 3.0);
    // Below 3 m/s: straight.
    Nachrichten::AutoEintrag langsam = auto_bei(-1, Vec3(0), rotated(Vec3(2, 0, 0), Vec3(0, 1, 0), 0.5));
    // The direction changes by 0.5 rad in 2 ticks, which would reach the cap, but at 2 m/s the
    // turn is ignored.
    EXPECT_DOUBLE_EQ(zwischenpose(auto_bei(-1, Vec3(0), Vec3(2, 0, 0)), 100, &langsam, 102, 101).drehrate, 0.0);
}

TEST(SnapPuffer, LeadIsDelayPlusHalfTheSmoothedPingCapped) {
    SnapPuffer p;
    // Half of 100 ms is 50 ms, or 3 ticks, on top of the 6 ticks of delay.
    EXPECT_NEAR(p.vorlauf(100.0, 1.0 / 60.0, false, 0.0), (6.0 + 3.0) / 60.0, 1e-12);  // first frame takes the ping
    // A spike moves the smoothed ping only slowly (time constant 2 s).
    double vorlauf = p.vorlauf(1000.0, 1.0 / 60.0, false, 0.0);
    EXPECT_LT(vorlauf, 9.5 / 60.0);
    // 30 s are 15 time constants, so the smoothed ping is practically 1000 ms. Its half alone is
    // 30 ticks, and only the cap limits the lead.
    for (int i = 0; i < 60 * 30; ++i) vorlauf = p.vorlauf(1000.0, 1.0 / 60.0, false, 0.0);
    EXPECT_NEAR(vorlauf, VORLAUF_MAX / 60.0, 1e-12);
    p.render_tick = 100.0;
    // With the flag set the ping plays no part: the lead runs from render_tick to the given tick,
    // 110 - 100 = 10 ticks. A tick already passed gives 0, never a negative lead.
    EXPECT_NEAR(p.vorlauf(50.0, 1.0 / 60.0, true, 110.0), 10.0 / 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.vorlauf(50.0, 1.0 / 60.0, true, 90.0), 0.0);
}

TEST(SnapPuffer, TargetTakesFlagsFromRecordAAndSteeringFromTheNewest) {
    SnapPuffer p;
    Nachrichten::AutoEintrag alt = auto_bei(3, Vec3(0), Vec3(0));
    alt.beiseite = true;
    alt.zielzeit = 61.5;
    alt.steuerung = {0.1, 0, 0, 0, 0, 0, 0};
    Nachrichten::AutoEintrag neu = alt;
    neu.beiseite = false;
    neu.zielzeit = -1;
    neu.steuerung = {0.9, -0.5, 1, 0, 0, 0, 0};
    p.aufnehmen(aufnahme(100, {alt}));
    p.aufnehmen(aufnahme(102, {neu}));
    p.aufnehmen(aufnahme(104, {neu}));
    // Between 100 and 102, so record a is the one at 100, with beiseite set and a finish time. The
    // later records contradict both, which shows where each value is taken from.
    p.render_tick = 100.5;
    std::optional<Ziel> z = p.ziel_von(3, p.paar(), 0.0);
    ASSERT_TRUE(z);
    EXPECT_TRUE(z->beiseite);
    EXPECT_TRUE(z->fertig);
    ASSERT_EQ(z->steuerung.size(), 7u);
    EXPECT_DOUBLE_EQ(z->steuerung[0], 0.9);
}

TEST(KopieZug, TrustFadesBetweenTenAndTwentyTicksOfSilence) {
    EXPECT_DOUBLE_EQ(vertrauen(0.0), 1.0);
    EXPECT_DOUBLE_EQ(vertrauen(10.0), 1.0);
    // Linear between the two limits: (20 - 15) / 10 = 0.5.
    EXPECT_DOUBLE_EQ(vertrauen(15.0), 0.5);
    EXPECT_DOUBLE_EQ(vertrauen(20.0), 0.0);
    EXPECT_DOUBLE_EQ(vertrauen(200.0), 0.0);
}

TEST(KopieZug, PullsPositionVelocityAndHeadingButNeverHeight) {
    Ziel z;
    z.ort = Vec3(2, 5, 0);
    z.tempo = Vec3(10, 3, 0);
    z.drehung = glm::angleAxis(0.5, Vec3(0, 1, 0));
    const double dt = 1.0 / 60.0;
    Zug zug = kopie_zug(Vec3(0), Vec3(0, -1, 0), Vec3(0, 0, -1), z, 1.0, dt, std::nullopt);
    EXPECT_FALSE(zug.sprung);
    // The share fits 1 - exp(-3 dt), about 0.0488 at 60 ticks per second. A plain 3 dt would give
    // 0.1 m instead of 0.0976 m and miss the tolerance.
    EXPECT_NEAR(zug.schritt.x, 2.0 * 0.0488, 0.0005);  // 4.9 % per tick
    EXPECT_DOUBLE_EQ(zug.schritt.y, 0.0);
    EXPECT_NEAR(zug.tempo.x, 10.0 * 0.0247, 0.0005);    // 2.5 % per tick
    EXPECT_DOUBLE_EQ(zug.tempo.y, -1.0);                // vertical untouched
    EXPECT_NEAR(zug.drehung, 0.5 * 4.0 * dt, 1e-9);     // 6.7 % per tick
    // On a slope the step along the ground normal is removed.
    Vec3 n = normalized(Vec3(-1, 1, 0));
    // The flat step of about (0.098, 0, 0) points into this slope. Without its normal part about
    // (0.049, 0.049, 0) remains, so here the step may well climb.
    Zug hang = kopie_zug(Vec3(0), Vec3(0), Vec3(0, 0, -1), z, 1.0, dt, n);
    EXPECT_NEAR(glm::dot(hang.schritt, n), 0.0, 1e-12);
    // No trust: no pull at all.
    Zug frei = kopie_zug(Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, -1), z, 0.0, dt, std::nullopt);
    EXPECT_DOUBLE_EQ(glm::length(frei.schritt), 0.0);
    EXPECT_EQ(frei.tempo, Vec3(1, 0, 0));
    EXPECT_DOUBLE_EQ(frei.drehung, 0.0);
    // A tiny heading error is left alone.
    z.drehung = glm::angleAxis(0.005, Vec3(0, 1, 0));
    EXPECT_DOUBLE_EQ(kopie_zug(Vec3(0), Vec3(0), Vec3(0, 0, -1), z, 1.0, dt, std::nullopt).drehung, 0.0);
}

TEST(KopieZug, FarFromTheTargetItSnapsEvenWithoutTrust) {
    Ziel z;
    z.ort = Vec3(12.5, 0, 0);
    // Trust 0 switches off the gradual pull but not the snap, so a copy that is far away is still
    // brought back. The limit lies between the 11.9 m and 12.5 m tried here.
    EXPECT_TRUE(kopie_zug(Vec3(0), Vec3(0), Vec3(0, 0, -1), z, 0.0, 1.0 / 60.0, std::nullopt).sprung);
    z.ort = Vec3(11.9, 0, 0);
    EXPECT_FALSE(kopie_zug(Vec3(0), Vec3(0), Vec3(0, 0, -1), z, 1.0, 1.0 / 60.0, std::nullopt).sprung);
}

TEST(Karte, Colours) {
    EXPECT_EQ(farbe_von(4, 4, std::nullopt), Color(1.0f, 0.35f, 0.3f));
    EXPECT_EQ(farbe_von(5, 4, std::nullopt), Color(0.4f, 0.9f, 0.4f));
    EXPECT_EQ(farbe_von(-1, 4, std::nullopt), Color(0.35f, 0.6f, 1.0f));
    EXPECT_EQ(farbe_von(-7, 4, std::nullopt), Color(0.85f, 0.85f, 0.85f));
    // Once a team is given it decides the colour alone: ids 4 and -3 get the same red.
    EXPECT_EQ(farbe_von(4, 4, 1), Color(1.0f, 0.3f, 0.25f));
    EXPECT_EQ(farbe_von(-3, 4, 5), Color(1.0f, 0.3f, 0.25f));  // clamped to team 1
}

TEST(Statistik, JerkCounterSkipsTheFirstMeasuredSpeed) {
    Verlauf v;
    double zittern = 0;
    int bilder = 0, rucke = 0;
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 10; ++i) verlauf_zaehlen(v, Vec3(i * 20.0 * dt, 0, 0), dt, zittern, bilder, rucke);
    EXPECT_EQ(rucke, 0);  // a steady 20 m/s from the first frame on
    // Ten calls give eight counted frames: the first only stores a position, and the second yields
    // the first speed, with nothing to compare it to.
    EXPECT_EQ(bilder, 8);
    EXPECT_NEAR(zittern, 0.0, 1e-9);
    // The hop makes this frame's step 1/3 + 0.5 m, a speed of 50 m/s after a steady 20.
    verlauf_zaehlen(v, Vec3(10 * 20.0 * dt + 0.5, 0, 0), dt, zittern, bilder, rucke);  // a 0.5 m hop
    EXPECT_EQ(rucke, 1);
}
