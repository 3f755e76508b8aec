/*
 * Drives the engine and hover sounds with made-up speed, throttle and ground contact, and checks
 * the state they report rather than mixed audio. The gearbox and clip tests call static functions
 * and need no scene. The others build a node through make(), which puts it into the fixture's
 * scene tree, and then call update() by hand, so sound time moves only by the step passed in. Rpm,
 * gear, load and timers carry over from one update to the next, so the order of the update loops
 * inside a test matters.
 */
#include "audio_scene_fixture.h"

#include "core/audio/engine_sound.h"
#include "core/audio/hover_sound.h"

#include <cmath>

namespace {

// Without a recording name the engine uses the generic six-layer set. The engine value scales the
// played tone, and five gears split the speed range 0 to 1 into bands 0.2 wide.
VehicleRow row(std::optional<std::string> recording = std::nullopt, double engine = 1.0, int gears = 5) {
    VehicleRow r;
    r.id = "probe";
    r.engine = engine;
    r.gears = gears;
    r.engine_recording = recording;
    return r;
}

constexpr double STEP = 1.0 / 60.0;

}  // namespace

// In the cases x is speed times gears. A shift up needs x to reach the next whole number, while a
// shift down needs x to fall 0.12 below the current gear's start, so a speed hovering around a
// band edge does not make the gear flip back and forth.
TEST(EngineSoundGearbox, ShiftsWithHysteresis) {
    struct Case {
        int gear;
        double speed;
        int expected;
    } cases[] = {
        {1, 0.45, 2},  // x = 2.25: up
        {2, 0.38, 2},  // x = 1.9: within the hysteresis, stays
        {2, 0.37, 1},  // x = 1.85, below 1.88: down
        {0, 0.95, 4},  // several gears at once, not past the top
        {4, 1.0, 4},
        {3, 0.05, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EngineSound::next_gear(c.gear, 5, c.speed), c.expected) << c.gear << " " << c.speed;
}

TEST(EngineSoundGearbox, FloorsPerGearCount) {
    // The target just above a band's start is its floor.
    const std::vector<std::vector<double>> floors = {
        {0.38, 0.62}, {0.38, 0.50, 0.62}, {0.38, 0.46, 0.54, 0.62}, {0.38, 0.44, 0.50, 0.56, 0.62}};
    // Gear 0 is left out because it has no floor in the table. The floors run evenly from 0.38 to
    // 0.62 over the remaining gears: with 5 gears the spacing is 0.24 / 3 = 0.08.
    for (int gears = 3; gears <= 6; ++gears) {
        for (int g = 1; g < gears; ++g) {
            double speed = double(g) / gears;
            EXPECT_NEAR(EngineSound::gearbox_target(g, gears, speed, false), floors[size_t(gears - 3)][size_t(g - 1)], 1e-9);
            // The end of a band is the start of the next one, but the gear is passed in, so the
            // same speed gives 1.0 in the old gear and the floor in the new one. That gap is the
            // rpm drop of an upshift.
            EXPECT_NEAR(EngineSound::gearbox_target(g, gears, double(g + 1) / gears, false), 1.0, 1e-9);
        }
    }
    // Gear 0 climbs from nothing: 0.1 * 5 gears is half its band, hence 0.5. In reverse the target
    // levels off, as four times the speed (0.6 against 0.15) only doubles it to 0.7.
    EXPECT_NEAR(EngineSound::gearbox_target(0, 5, 0.1, false), 0.5, 1e-9);
    EXPECT_NEAR(EngineSound::gearbox_target(0, 5, 0.15, true), 0.35, 1e-9);
    EXPECT_NEAR(EngineSound::gearbox_target(0, 5, 0.6, true), 0.7, 1e-9);
}

TEST(EngineSoundClips, SeamlessLoopFadesAQuarterAtMost) {
    std::vector<int16_t> s(2000);
    // Each sample holds its own index, so an expected value tells exactly which source frame and
    // channel it came from: frame f is 2f on the left and 2f + 1 on the right.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i);
    auto stereo = AudioClip::from_samples(s, 44100, 2);  // 1000 frames
    auto loop = EngineSound::_seamless_loop(*stereo);
    EXPECT_EQ(loop->get_loop_mode(), AudioClip::LoopMode::FORWARD);
    EXPECT_EQ(loop->get_loop_end(), 750);  // 250 frames of fade, not 1764
    EXPECT_EQ(loop->get_frame_count(), 750);
    // The loop opens with the source frame that follows its last one, 749, so the jump back from
    // end to start continues the wave without a click.
    EXPECT_EQ(loop->get_sample(0, 0), 1500);        // frame 750, left
    EXPECT_EQ(loop->get_sample(0, 1), 1501);
    // Frame 100 is 100 / 250 = 0.4 of the way through the fade: 0.4 of head frame 100 (200) plus
    // 0.6 of tail frame 850 (1700) gives 1100.
    EXPECT_EQ(loop->get_sample(100, 0), int(200 * 0.4 + 1700 * 0.6));
    EXPECT_EQ(loop->get_sample(300, 0), 600);       // past the fade: unchanged
    // A long mono clip fades over 40 ms.
    auto mono = AudioClip::from_samples(std::vector<int16_t>(44100, 5), 44100, 1);
    // 40 ms at 44100 Hz is 1764 frames, well under a quarter of the clip (11025), so here the time
    // limit decides and not the quarter.
    EXPECT_EQ(EngineSound::_seamless_loop(*mono)->get_loop_end(), 44100 - 1764);
    // Not 16-bit: loops over everything, untouched.
    auto eight = mono->duplicate();
    eight->set_format(AudioClip::Format::BITS_8);
    auto l8 = EngineSound::_seamless_loop(*eight);
    EXPECT_EQ(l8->get_loop_end(), l8->get_frame_count());
    EXPECT_EQ(l8->get_data(), eight->get_data());
}

TEST(EngineSoundClips, SynthesisedLayersAreLoopsAndRepeat) {
    for (const char* set : {"", "boxer", "honda", "motorcycle", "diesel"}) {
        auto a = EngineSound::_synth_layer(set, 60.0, 1, false);
        // The same arguments must give identical bytes, so any noise in a layer has to come from a
        // repeatable source.
        auto b = EngineSound::_synth_layer(set, 60.0, 1, false);
        EXPECT_EQ(a->get_data(), b->get_data()) << set;
        EXPECT_EQ(a->get_loop_mode(), AudioClip::LoopMode::FORWARD);
        EXPECT_EQ(a->get_loop_end(), a->get_frame_count());
        EXPECT_NE(EngineSound::_synth_layer(set, 60.0, 0, true)->get_data(), a->get_data()) << set;
    }
}

class EngineSoundTest : public AudioSceneTest {
protected:
    template <class T = EngineSound>
    T* make(const VehicleRow& r, bool positional = false, double volume = -10.5) {
        // The scene owns the node, so the returned pointer is valid only until the scene is
        // changed or torn down. Volume is set and the node is in the tree before setup() runs.
        auto e = std::make_unique<T>();
        e->volume_db = volume;
        T* raw = tree->get_current_scene()->add_child(std::move(e));
        raw->setup(positional, r);
        return raw;
    }
    static int playing_layers(const EngineSound* e) {
        int n = 0;
        for (int i = 0; i < e->get_layer_count(); ++i) n += e->get_layer_state(i).playing;
        return n;
    }
};

TEST_F(EngineSoundTest, AtRestOnlyTheFirstLayerIdlesAtTheLowTone) {
    EngineSound* e = make(row());
    EXPECT_EQ(e->get_layer_count(), 6);
    EXPECT_FALSE(e->has_coast());
    e->rpm = 0.5;
    // Two seconds of idling are enough for rpm to fall from 0.5 to exactly 0, not just close to
    // it.
    for (int i = 0; i < 120; ++i) e->update(0.0, 0.0, true, STEP);
    EXPECT_EQ(e->get_gear(), 0);
    EXPECT_DOUBLE_EQ(e->rpm, 0.0);
    EXPECT_EQ(playing_layers(e), 1);
    ASSERT_TRUE(e->get_layer_state(0).playing);
    // 42 Hz played from the 43.6 Hz file, within the idle wobble.
    EXPECT_NEAR(e->get_layer_state(0).pitch, 42.0 / 43.6, 42.0 / 43.6 * 0.012 * 1.5 + 1e-9);
    // Level: base -10.5, no load -5, rpm 0 -5.
    EXPECT_NEAR(e->get_layer_state(0).level_db, -20.5, 1e-9);
}

TEST_F(EngineSoundTest, ThrottleOnTheGridRevsWithoutAShiftDip) {
    EngineSound* e = make(row("honda"));
    for (int i = 0; i < 120; ++i) {
        e->update(0.0, 1.0, true, STEP);
        // Checked on every step, since a dip is short and would be over by the end of the loop.
        EXPECT_DOUBLE_EQ(e->get_shift_timer(), 0.0);
    }
    EXPECT_NEAR(e->get_load(), 1.0, 1e-9);
    EXPECT_GE(e->rpm, 0.4 - 1e-9);
}

TEST_F(EngineSoundTest, UpshiftDipsAndAJumpRevsFreely) {
    EngineSound* e = make(row());
    double speed = 0.0;
    bool dipped = false;
    // Speed reaches 1.0 after 200 steps, passing all five bands on the way; the last 40 steps hold
    // it there, which leaves the top gear, 4.
    for (int i = 0; i < 240; ++i) {  // accelerating hard on the ground
        speed = std::min(1.0, speed + 0.005);
        e->update(speed, 1.0, true, STEP);
        dipped = dipped || e->get_shift_timer() > 0.0;
    }
    EXPECT_TRUE(dipped);
    EXPECT_EQ(e->get_gear(), 4);
    // In the air at a steady speed with full gas: after 0.3 s the engine revs toward 1.
    for (int i = 0; i < 120; ++i) e->update(0.5, 1.0, false, STEP);
    EXPECT_NEAR(e->rpm, 1.0, 1e-6);
    EXPECT_NEAR(e->get_load(), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(e->get_shift_timer(), 0.0);
    // Landed: the free rev ends at once, rpm falls back toward the gearbox.
    for (int i = 0; i < 60; ++i) e->update(0.5, 1.0, true, STEP);
    // At speed 0.5 the gearbox has x = 2.5, in the band that starts at 0.46 and ends at 1.0, so
    // rpm has to leave the free-rev value of 1.
    EXPECT_LT(e->rpm, 0.9);
}

TEST_F(EngineSoundTest, ReversingAimsAtHalfTheReverseRpm) {
    EngineSound* e = make(row());
    for (int i = 0; i < 300; ++i) e->update(-0.15, -1.0, true, STEP);
    EXPECT_EQ(e->get_gear(), 0);
    // 0.35 is the reverse gearbox target for speed 0.15. With the 0.85 factor it would settle at
    // 0.2975, far outside the tolerance.
    EXPECT_NEAR(e->rpm, 0.35, 1e-6);  // gas is the negated throttle: full, so no 0.85 factor
}

TEST_F(EngineSoundTest, FadeStopsOrLowersEveryPlayer) {
    EngineSound* a = make(row("boxer"));
    EngineSound* b = make(row("boxer"));
    // Pitch and running time are made equal so that the two engines differ in nothing but fade,
    // and their levels can be compared layer by layer.
    a->pitch = b->pitch = 1.0;
    a->set_running_time(1.0);
    b->set_running_time(1.0);
    b->fade = 0.5;
    for (int i = 0; i < 30; ++i) {
        a->update(0.3, 0.5, true, STEP);
        b->update(0.3, 0.5, true, STEP);
    }
    for (int i = 0; i < a->get_layer_count(); ++i) {
        ASSERT_EQ(a->get_layer_state(i).playing, b->get_layer_state(i).playing);
        if (a->get_layer_state(i).playing) {
            // Halving the amplitude is 20 * log10(2) = 6.0206 dB.
            EXPECT_NEAR(a->get_layer_state(i).level_db - b->get_layer_state(i).level_db, 6.0206, 1e-3);
        }
    }
    ASSERT_TRUE(a->get_coast_state().playing);
    EXPECT_NEAR(a->get_coast_state().level_db - b->get_coast_state().level_db, 6.0206, 1e-3);
    b->fade = 0.01;
    // At a fade this low the players are stopped outright instead of playing on at a very low
    // level.
    b->update(0.3, 0.5, true, STEP);
    EXPECT_EQ(playing_layers(b), 0);
    EXPECT_FALSE(b->get_coast_state().playing);
}

TEST_F(EngineSoundTest, LayerPairsFollowTheTone) {
    // Generic set at a standstill: playback tone = base tone = lerp(42, 92, rpm).
    EngineSound* e = make(row());
    const double hz[] = {43.6, 61.5, 65.7, 68.8, 72.7, 76.4};
    auto pair_for = [&](double r) {
        e->rpm = r;
        e->update(0.0, 0.0, true, 0.0);  // a zero step changes nothing but applies
        std::vector<int> on;
        for (int i = 0; i < 6; ++i)
            if (e->get_layer_state(i).playing) on.push_back(i);
        return on;
    };
    struct Case {
        double tone;
        std::vector<int> layers;
    } cases[] = {{50.0, {0, 1}}, {63.0, {1, 2}}, {67.0, {2, 3}}, {70.0, {3, 4}}, {80.0, {5}}};
    for (const Case& c : cases) {
        // Turns the wanted tone back into rpm: 63 Hz is (63 - 42) / 50 = 0.42, which lies between
        // the files at 61.5 and 65.7 Hz, so layers 1 and 2 play.
        auto on = pair_for((c.tone - 42.0) / 50.0);
        EXPECT_EQ(on, c.layers) << c.tone;
        for (int i : on) {
            // The 2 % leaves room for the idle wobble, which moves the pitch slightly even when
            // rpm is fixed.
            EXPECT_NEAR(e->get_layer_state(i).pitch, c.tone / hz[i], 0.02 * c.tone / hz[i]);
        }
    }
    // Above the top file the last pair stays, fully on the last file.
    EXPECT_EQ(pair_for(1.0), std::vector<int>({5}));

    // "diesel" has two layers: always that pair.
    EngineSound* d = make(row("diesel"));
    EXPECT_EQ(d->get_layer_count(), 2);
    d->rpm = 1.0;
    d->update(0.0, 0.0, true, 0.0);
    EXPECT_TRUE(d->get_layer_state(1).playing);
}

TEST_F(EngineSoundTest, PitchRatiosAreClamped) {
    EngineSound* e = make(row(std::nullopt, 5.0));
    e->rpm = 1.0;
    e->update(0.0, 0.0, true, 0.0);
    // Unclamped this would be 92 * 5 / 76.4, about 6. The low engine below would get 4.2 / 43.6,
    // about 0.1, and is held at 0.3.
    EXPECT_DOUBLE_EQ(e->get_layer_state(5).pitch, 3.0);
    EngineSound* low = make(row(std::nullopt, 0.1));
    low->update(0.0, 0.0, true, STEP);
    EXPECT_DOUBLE_EQ(low->get_layer_state(0).pitch, 0.3);
}

TEST_F(EngineSoundTest, CoastLoopTakesOverWhenLiftingOffAtSpeed) {
    EngineSound* e = make(row("honda"));
    for (int i = 0; i < 200; ++i) e->update(0.2 + 0.004 * i, 1.0, true, STEP);  // pulling hard: full load
    EXPECT_GT(e->get_load(), 0.95);
    ASSERT_TRUE(e->get_coast_state().playing);
    double full_coast = e->get_coast_state().level_db;
    EXPECT_GT(e->get_driving_mix(), 0.99);
    for (int i = 0; i < 200; ++i) e->update(1.0, 0.0, true, STEP);
    ASSERT_TRUE(e->get_coast_state().playing);
    // From 8 % to 100 % is about 22 dB; asking for 15 leaves room for the other level terms, such
    // as the drop without load.
    EXPECT_GT(e->get_coast_state().level_db, full_coast + 15.0);  // 8 % → 100 % of the blend
    EXPECT_EQ(playing_layers(e), 0);  // powered weight 0
}

TEST_F(EngineSoundTest, PositionalEnginesUseTheirOwnPlayers) {
    EngineSound* e = make(row("boxer"), true, -20.0);
    auto players = e->get_children_as<AudioStreamPlayer3D>();
    ASSERT_EQ(players.size(), 4u);  // coast + three layers
    for (auto* p : players) {
        EXPECT_EQ(p->get_bus(), "Motoren");
        EXPECT_DOUBLE_EQ(p->get_unit_size(), 4.0);
        EXPECT_DOUBLE_EQ(p->get_max_db(), -12.0);
        EXPECT_DOUBLE_EQ(p->get_max_distance(), 68.0);
    }
    EXPECT_GE(e->pitch, 0.975);
    EXPECT_LE(e->pitch, 1.025);
    EXPECT_TRUE(e->get_children_as<AudioStreamPlayer>().empty());
}

TEST_F(EngineSoundTest, HoverSoundHumsAndJets) {
    start_sfx();
    HoverSound* h = make<HoverSound>(row(), true, -20.0);
    EXPECT_GE(h->get_detune(), 0.95);
    EXPECT_LE(h->get_detune(), 1.05);
    auto players = h->get_children_as<AudioStreamPlayer3D>();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_DOUBLE_EQ(players[0]->get_unit_size(), 5.0);
    EXPECT_DOUBLE_EQ(players[0]->get_max_db(), -4.0);
    EXPECT_DOUBLE_EQ(players[0]->get_max_distance(), 120.0);
    EXPECT_TRUE(players[0]->get_stream()->is_looping());

    h->update(0.0, 0.0, true, STEP);
    EXPECT_TRUE(h->get_hum_state().playing);
    EXPECT_NEAR(h->get_hum_state().level_db, -20.0 - 8.0 - 2.0, 1e-9);
    EXPECT_NEAR(h->get_jet_state().level_db, -20.0 - 10.0 - 14.0 - 5.0, 1e-9);
    EXPECT_NEAR(h->get_jet_state().pitch, 0.62 * h->get_detune(), 1e-9);
    for (int i = 0; i < 240; ++i) h->update(1.0, 1.0, true, STEP);
    EXPECT_NEAR(h->rpm, 1.0, 1e-9);
    // At full speed and throttle the 14 and 5 dB taken off at rest are gone, leaving -20 - 10.
    EXPECT_NEAR(h->get_jet_state().level_db, -30.0, 1e-9);
    EXPECT_NEAR(h->get_jet_state().pitch, 1.45 * h->get_detune(), 1e-9);
    h->fade = 0.01;
    h->update(1.0, 1.0, true, STEP);
    EXPECT_FALSE(h->get_hum_state().playing);
    EXPECT_FALSE(players[0]->is_playing());
}

TEST(EngineSoundClips, SynthesisedLayerSoundsAtItsBaseTone) {
    // Energy at the firing tone and its harmonics, little between them: the pitch ratios of the
    // engine model assume the loop's tone is its base frequency.
    auto energy = [](const AudioClip& c, double f) {
        // Correlating with both cosine and sine makes the result independent of the tone's phase.
        // It is not scaled by length, so only values from the same clip can be compared.
        double re = 0.0, im = 0.0;
        for (int64_t i = 0; i < c.get_frame_count(); ++i) {
            double a = 2.0 * 3.141592653589793 * f * double(i) / c.get_mix_rate();
            re += c.get_sample(i) * std::cos(a);
            im += c.get_sample(i) * std::sin(a);
        }
        return re * re + im * im;
    };
    for (const char* set : {"", "honda", "diesel"}) {
        auto clip = EngineSound::_synth_layer(set, 66.0, 1, false);
        double on = energy(*clip, 66.0) + energy(*clip, 132.0);
        // 1.37 and 2.41 times the base fall between harmonics (about 90 and 159 Hz), where a clean
        // tone of 66 Hz has little energy.
        double off = energy(*clip, 66.0 * 1.37) + energy(*clip, 66.0 * 2.41);
        EXPECT_GT(on, 20.0 * off) << set;
    }
}
