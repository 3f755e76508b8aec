/*
 * Drives the audio server by hand: a test starts voices with play, pulls output frames with
 * mix_frames and compares samples, so sound advances by frames asked for. The expected levels are
 * products of clip level, voice volume, bus volume and distance gain, with 32768 as full scale for
 * the 16-bit samples. Output runs at 48000 frames a second, which turns start positions and clip
 * rates into frame counts. In several tests a setting changes during playback, and some hundred
 * frames are mixed and dropped before the level is measured.
 */
#include "audio_fixture.h"

#include "engine/audio/audio_effect_amplify.h"
#include "engine/audio/audio_effect_compressor.h"
#include "engine/audio/audio_effect_hard_limiter.h"
#include "engine/audio/audio_effect_reverb.h"
#include "engine/audio/audio_listener.h"


TEST_F(AudioTest, ClipPlaysAtItsLevelOnBothSidesAndEnds) {
    auto clip = dc_clip(1000, 16384);  // 0.5 of full scale
    VoiceParams p;
    p.volume_db = -6.0206;  // half
    auto id = server().play(clip, p);
    ASSERT_NE(id, 0u);
    auto out = server().mix_frames(2000);
    EXPECT_NEAR(left(out, 10), 0.25f, 1e-4);
    EXPECT_NEAR(right(out, 500), 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(left(out, 1500), 0.0f);  // ended
    EXPECT_FALSE(server().is_playing(id));
    EXPECT_EQ(server().get_playing_count(), 0);
}

// The callbacks add different amounts, 1 and 100, so the count tells which of them ran. Voice a
// has 200 frames left after the first mix and ends within the second; voice b is stopped early and
// must add nothing.
TEST_F(AudioTest, FinishedCallbackOnlyWhenTheEndIsReached) {
    int finished = 0;
    auto a = server().play(dc_clip(300), VoiceParams());
    server().set_finished_callback(a, [&] { ++finished; });
    auto b = server().play(dc_clip(300), VoiceParams());
    server().set_finished_callback(b, [&] { finished += 100; });
    server().stop(b);
    server().mix_frames(100);
    EXPECT_EQ(finished, 0);
    server().mix_frames(400);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioTest, ClipRateAndPitchSetTheSpeed) {
    struct Case {
        int rate;
        double pitch;
        int expected_frames;  // output frames the 1000-frame clip lasts
    } cases[] = {{48000, 1.0, 1000}, {48000, 2.0, 500}, {24000, 1.0, 2000}, {22050, 1.0, 2177}, {48000, 0.5, 2000}};
    for (const Case& c : cases) {
        // One output frame advances the clip by rate / 48000 * pitch frames: 22050 Hz gives 0.459,
        // so 1000 frames last about 2177. Even the longest case ends before frame 3000, so no
        // voice runs on into the next one.
        auto clip = dc_clip(1000, 16384, c.rate);
        VoiceParams p;
        p.pitch_scale = c.pitch;
        server().play(clip, p);
        auto out = server().mix_frames(3000);
        int last = -1;
        for (int i = 0; i < 3000; ++i)
            if (left(out, i) > 0.2f) last = i;
        EXPECT_NEAR(last + 1, c.expected_frames, 2) << c.rate << " Hz, pitch " << c.pitch;
    }
}

TEST_F(AudioTest, StartPositionSkipsIntoTheClip) {
    auto clip = ramp_clip(48000);
    server().play(clip, VoiceParams(), 0.5);  // frame 24000
    auto out = server().mix_frames(4);
    EXPECT_NEAR(left(out, 0) * 32768.0f, 24000.0f, 0.5f);
    EXPECT_NEAR(left(out, 3) * 32768.0f, 24003.0f, 0.5f);
}

TEST_F(AudioTest, ForwardLoopWrapsFromEndToBegin) {
    auto clip = ramp_clip(100);
    clip->set_loop_mode(AudioClip::LoopMode::FORWARD);
    clip->set_loop_begin(20);
    // The loop end is exclusive: clip frame 59 is the last one heard. The loop is 40 frames long,
    // so output frames 60 and 100 both give clip frame 20.
    clip->set_loop_end(60);
    auto id = server().play(clip, VoiceParams());
    auto out = server().mix_frames(200);
    EXPECT_NEAR(left(out, 59) * 32768.0f, 59.0f, 0.01f);
    EXPECT_NEAR(left(out, 60) * 32768.0f, 20.0f, 0.01f);  // back at the loop start
    EXPECT_NEAR(left(out, 100) * 32768.0f, 20.0f, 0.01f);
    EXPECT_NEAR(left(out, 139) * 32768.0f, 59.0f, 0.01f);
    EXPECT_TRUE(server().is_playing(id));
    server().stop(id);
    server().mix_frames(10);
    EXPECT_FALSE(server().is_playing(id));
}

TEST_F(AudioTest, BusVolumeMuteAndSendToParent) {
    server().add_bus();
    server().set_bus_name(1, "Effekte");
    server().add_bus();
    server().set_bus_name(2, "Kind");
    server().set_bus_send(2, "Effekte");
    server().set_bus_volume_db(1, -6.0206);  // half
    server().set_bus_volume_db(2, -6.0206);  // half again
    auto clip = dc_clip(48000, 16384);
    VoiceParams p;
    p.bus = "Kind";
    server().play(clip, p);
    server().mix_frames(512);  // let volume ramps settle
    auto out = server().mix_frames(10);
    // 0.5 from the clip, halved by the bus Kind and again by its parent.
    EXPECT_NEAR(left(out, 5), 0.125f, 1e-4);

    server().set_bus_mute(1, true);  // muting the parent silences the child's sound
    server().mix_frames(512);
    EXPECT_FLOAT_EQ(peak(server().mix_frames(100)), 0.0f);

    server().set_bus_mute(1, false);
    server().set_bus_send(2, "gibt es nicht");  // an unknown send goes to Master
    server().mix_frames(512);
    // Kind now bypasses Effekte, so a single halving is left: 0.5 * 0.5.
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.25f, 1e-4);

    p.bus = "unbekannt";  // an unknown bus plays on Master
    server().play(dc_clip(100, 8192), p);
    // The first voice still sounds at 0.25, and the new one adds 8192 / 32768 = 0.25, because
    // sounds meeting on Master are summed.
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.25f + 0.25f, 1e-4);
}

TEST_F(AudioTest, HardLimiterKeepsTheCeiling) {
    auto lim = std::make_shared<AudioEffectHardLimiter>();
    lim->set_ceiling_db(-1.0);
    server().add_bus_effect(0, lim);
    VoiceParams p;
    p.volume_db = 12.0;  // four copies near full scale: far over
    for (int i = 0; i < 4; ++i) server().play(dc_clip(4800, 30000), p);
    auto out = server().mix_frames(4800);
    float ceiling = std::pow(10.0f, -1.0f / 20.0f);
    // Without the limiter the sum would be about 0.916 * 3.98 * 4 = 14.6, against a ceiling of
    // 0.891. The lower bound after this makes sure that the limiter does not simply crush the
    // sound.
    EXPECT_LE(peak(out), ceiling + 1e-6f);
    EXPECT_GT(peak(out), ceiling * 0.98f);

    // Quiet sound passes unchanged once the gain has recovered.
    server().play(dc_clip(48000, 3277), VoiceParams());
    // Half a second for the gain to recover. The clip lasts a full second, so it still sounds when
    // the level is measured.
    server().mix_frames(48000 / 2);
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.1f, 1e-3);
}

TEST_F(AudioTest, EffectSettingsReachTheMixerAndEffectsCanGo) {
    auto amp = std::make_shared<AudioEffectAmplify>();
    server().add_bus_effect(0, amp);
    server().play(dc_clip(48000, 8192), VoiceParams());
    EXPECT_NEAR(left(server().mix_frames(300), 299), 0.25f, 1e-4);
    // The effect is changed through the pointer kept here, after it went to the bus: the running
    // mixer must pick up the new value. 6.0206 dB doubles 0.25 to 0.5.
    amp->set_volume_db(6.0206);
    server().mix_frames(300);
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.5f, 1e-4);
    server().remove_bus_effect(0, 0);
    EXPECT_EQ(server().get_bus_effect_count(0), 0);
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.25f, 1e-4);
}

TEST_F(AudioTest, CompressorAndReverbStayBoundedAndFinite) {
    auto comp = std::make_shared<AudioEffectCompressor>();
    comp->set_threshold_db(-14);
    comp->set_ratio(3);
    comp->set_attack(0.02);
    comp->set_release(0.2);
    auto rev = std::make_shared<AudioEffectReverb>();
    rev->set_room_size(0.35);
    rev->set_damping(0.6);
    rev->set_wet(0.1);
    rev->set_dry(1.0);
    server().add_bus_effect(0, rev);
    server().add_bus_effect(0, comp);
    server().play(dc_clip(4800, 32000), VoiceParams());
    auto out = server().mix_frames(48000);
    for (float s : out) ASSERT_TRUE(std::isfinite(s));
    // After the attack a loud sound is turned down: 0 dBFS over a -14 dB threshold at 3:1 gives
    // about -9.3 dB.
    float late = left(out, 4000);
    // -9.3 dB is about 0.34 linear. The bounds of about -6 and -12 dB leave room for the share of
    // the reverb. Frame 4000 still lies inside the clip, which ends at 4800.
    EXPECT_LT(late, 0.5f);
    EXPECT_GT(late, 0.25f);
    // The reverb tail rings on after the sound.
    EXPECT_GT(std::fabs(left(out, 6000)), 1e-5f);
}

TEST_F(AudioTest, PositionalVoiceFallsOffAndPans) {
    // The listener is not handed to the server: that it exists and is enabled is enough for it to
    // count.
    AudioListener ear;  // at the origin looking along -Z, +X to the right
    VoiceParams p;
    p.positional = true;
    p.unit_size = 5.0;
    p.max_distance = 100.0;
    p.max_db = 0.0;
    float l, r;
    // The distance gain is unit_size / distance, and the result may not pass max_db, here 0 dB or
    // 1.0. At distance 3 the ratio 5 / 3 is held at 1, at distance 20 it is 0.25. Straight ahead
    // both sides get the full gain, not a share of it.
    p.position = Vec3(0, 0, -3);  // inside the unit size: full level
    server().compute_gains(p, l, r);
    EXPECT_NEAR(l, 1.0f, 1e-5);
    EXPECT_NEAR(r, 1.0f, 1e-5);
    p.position = Vec3(0, 0, -20);  // four unit sizes away: a quarter
    server().compute_gains(p, l, r);
    EXPECT_NEAR(l, 0.25f, 1e-5);
    p.position = Vec3(150, 0, 0);  // past the cut-off
    server().compute_gains(p, l, r);
    EXPECT_EQ(l + r, 0.0f);
    p.position = Vec3(10, 0, 0);  // to the right
    server().compute_gains(p, l, r);
    EXPECT_GT(r, l * 3);
    p.position = Vec3(0, 0, -1);
    p.volume_db = 6.0;  // the level cap holds
    server().compute_gains(p, l, r);
    EXPECT_NEAR(l, 1.0f, 1e-5);

    // The same through the mixer, and with the listener moved.
    p.volume_db = 0.0;
    p.position = Vec3(0, 0, -20);
    auto id = server().play(dc_clip(48000, 16384), p);
    // Clip level 0.5 times distance gain 0.25. Frame 5 already has the right level, so a new voice
    // starts at its gain without a long fade.
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.125f, 1e-4);
    ear.set_transform(Transform3D(Basis(1.0), Vec3(0, 0, -18)));
    server().mix_frames(300);
    // The listener is now 2 units from the sound, inside the unit size of 5, so the clip's own 0.5
    // comes through.
    EXPECT_NEAR(left(server().mix_frames(10), 5), 0.5f, 1e-4);
    ear.set_enabled(false);  // no listener: silent
    server().mix_frames(300);
    EXPECT_FLOAT_EQ(peak(server().mix_frames(10)), 0.0f);
    server().stop(id);
}

TEST_F(AudioTest, PausedVoiceHoldsItsPlace) {
    auto clip = ramp_clip(1000);
    VoiceParams p;
    auto id = server().play(clip, p);
    server().mix_frames(100);
    p.paused = true;
    server().set_params(id, p);
    // The block is silent from its first frame, so pausing has no fade. The first frame after
    // resuming is clip frame 100: the 500 paused frames did not move the position.
    EXPECT_FLOAT_EQ(peak(server().mix_frames(500)), 0.0f);
    EXPECT_TRUE(server().is_playing(id));
    p.paused = false;
    server().set_params(id, p);
    EXPECT_NEAR(left(server().mix_frames(1), 0) * 32768.0f, 100.0f, 0.5f);
}

TEST_F(AudioTest, UpdateOnTheNullDeviceAdvancesTime) {
    int finished = 0;
    auto id = server().play(dc_clip(4800), VoiceParams());  // 0.1 s
    server().set_finished_callback(id, [&] { ++finished; });
    // The device's clock moves 20 ms between updates, however long the machine takes.
    uint64_t now = 1000000;
    server().null_clock_us = [&] { return now; };
    server().set_null_auto_mix(true);
    int updates = 0;
    // After five updates 16.7 + 4 * 20 = 96.7 ms are mixed, after six 116.7 ms, which passes the
    // clip's 100 ms. The limit of 12 ends the loop if the callback does not come.
    for (; updates < 12 && !finished; ++updates) {
        server().update(1.0 / 60.0);
        now += 20000;
    }
    // One more update after the end shows that the callback is not run a second time.
    server().update(1.0 / 60.0);
    server().set_null_auto_mix(false);
    // The clock function refers to the local variable now, so it is taken away before that
    // variable goes out of scope.
    server().null_clock_us = nullptr;
    EXPECT_EQ(finished, 1);
    // The first update mixes its delta, each later one the 20 ms since: 0.1 s is mixed by the sixth.
    EXPECT_EQ(updates, 6);
}

TEST_F(AudioTest, EmptyStreamDoesNotPlay) {
    // Id 0 means that no voice was started.
    EXPECT_EQ(server().play(nullptr, VoiceParams()), 0u);
    EXPECT_EQ(server().play(AudioClip::from_samples({}, 22050), VoiceParams()), 0u);
}
