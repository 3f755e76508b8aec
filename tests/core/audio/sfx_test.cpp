/*
 * Runs the sound service against the real audio server on its null device, and checks bus layout,
 * volumes and their file, one-shots, loops, the victory solo and control sounds. A test starts the
 * service with start_sfx(), makes requests, and then looks at the players that appear under the
 * service (plain sounds) or under the current scene (placed sounds). Nothing is mixed until
 * frame() is called, and finished players go away only as frames pass, so counts taken without a
 * frame in between include everything started so far. Settings files and supplied buses have to be
 * in place before start_sfx(), which reads them.
 */
#include "audio_scene_fixture.h"

#include "core/audio/sound_synth.h"
#include "engine/audio/audio_effect_amplify.h"
#include "engine/audio/audio_effect_compressor.h"
#include "engine/audio/audio_effect_hard_limiter.h"
#include "engine/audio/audio_effect_reverb.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/wav_file.h"
#include "engine/io/config_file.h"

#include <fstream>

namespace {

AudioServer& server() { return AudioServer::singleton(); }

// Reads the user's gain, which sits in effect slot 0 of the bus. If something else is in that slot
// the result is -999, so a comparison fails instead of passing by chance.
double amp_db(const std::string& bus) {
    int i = server().get_bus_index(bus);
    auto amp = std::dynamic_pointer_cast<AudioEffectAmplify>(server().get_bus_effect(i, 0));
    return amp ? amp->get_volume_db() : -999.0;
}
bool muted(const std::string& bus) { return server().is_bus_mute(server().get_bus_index(bus)); }

// A control as the UI layer will describe it.
struct FakeButton : Node {
    // Both signals exist on either kind; whether a control counts as a slider is decided only by
    // what describe_control hands over.
    explicit FakeButton(bool slider = false) : Node(slider ? "Regler" : "Knopf"), is_slider(slider) {}
    Signal<> pressed, focus_entered;
    bool is_slider;
};

}  // namespace

TEST_F(AudioSceneTest, BuildsTheMixerLayout) {
    start_sfx();
    ASSERT_EQ(server().get_bus_count(), 3);
    EXPECT_EQ(server().get_bus_name(1), "Motoren");
    EXPECT_EQ(server().get_bus_name(2), "Effekte");
    EXPECT_EQ(server().get_bus_send(1), "Master");
    EXPECT_EQ(server().get_bus_send(2), "Master");
    EXPECT_DOUBLE_EQ(server().get_bus_volume_db(1), -4.0);
    ASSERT_EQ(server().get_bus_effect_count(0), 2);
    auto comp = std::dynamic_pointer_cast<AudioEffectCompressor>(server().get_bus_effect(0, 0));
    // The limiter has to come after the compressor, so that it holds the ceiling for what the
    // compressor lets through.
    auto lim = std::dynamic_pointer_cast<AudioEffectHardLimiter>(server().get_bus_effect(0, 1));
    ASSERT_TRUE(comp && lim);
    EXPECT_DOUBLE_EQ(comp->get_threshold_db(), -14.0);
    EXPECT_DOUBLE_EQ(comp->get_ratio(), 3.0);
    EXPECT_DOUBLE_EQ(comp->get_attack(), 0.02);
    EXPECT_DOUBLE_EQ(comp->get_release(), 0.2);
    EXPECT_DOUBLE_EQ(lim->get_ceiling_db(), -1.0);
    // Gain stages first, then the reverb.
    ASSERT_EQ(server().get_bus_effect_count(2), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<AudioEffectAmplify>(server().get_bus_effect(1, 0)));
    // Slot 1 and not 0: amp_db() and the volume code rely on the gain stage being first on the
    // bus.
    auto rev = std::dynamic_pointer_cast<AudioEffectReverb>(server().get_bus_effect(2, 1));
    ASSERT_TRUE(rev);
    EXPECT_DOUBLE_EQ(rev->get_room_size(), 0.35);
    EXPECT_DOUBLE_EQ(rev->get_damping(), 0.6);
    EXPECT_DOUBLE_EQ(rev->get_wet(), 0.1);
    EXPECT_DOUBLE_EQ(rev->get_dry(), 1.0);
}

TEST_F(AudioSceneTest, ASuppliedLayoutIsKeptAndOnlyGetsGainStages) {
    // After the fixture's reset only the master bus exists, so the new ones get index 1 and 2.
    // Their order is the reverse of the built layout, which shows that buses are found by name.
    server().add_bus();
    server().set_bus_name(1, "Effekte");
    server().add_bus();
    server().set_bus_name(2, "Motoren");
    start_sfx();
    EXPECT_EQ(server().get_bus_count(), 3);
    EXPECT_EQ(server().get_bus_effect_count(0), 0);
    EXPECT_EQ(server().get_bus_effect_count(1), 1);
    EXPECT_EQ(server().get_bus_effect_count(2), 1);
    // The -4 dB belongs to the built-in layout only; a supplied bus keeps its own level.
    EXPECT_DOUBLE_EQ(server().get_bus_volume_db(2), 0.0);
}

TEST_F(AudioSceneTest, VolumeGainsMuteAndSaving) {
    Sfx* sfx = start_sfx();
    EXPECT_DOUBLE_EQ(server().get_bus_volume_db(0), 0.0);
    EXPECT_NEAR(amp_db("Motoren"), 0.0, 1e-12);
    EXPECT_NEAR(amp_db("Effekte"), 0.0, 1e-12);
    // The gain is 20 * log10(volume / 0.8), so the default 0.8 is exactly 0 dB: 0.4 / 0.8 halves
    // the amplitude (-6.02) and 1.0 / 0.8 adds 1.94.
    EXPECT_NEAR(Sfx::volume_gain_db(1.0), 1.94, 0.005);
    EXPECT_NEAR(Sfx::volume_gain_db(0.4), -6.02, 0.005);
    EXPECT_NEAR(Sfx::volume_gain_db(0.1), -18.06, 0.005);

    sfx->set_volume("Master", 1.0);
    // The master volume goes straight to the bus level, whereas the other two use their gain
    // stage.
    EXPECT_NEAR(server().get_bus_volume_db(0), 1.94, 0.005);
    sfx->set_volume("Effekte", 0.0);
    // Zero has no finite value in decibels, so the bus is muted; the next non-zero volume lifts
    // the mute again.
    EXPECT_TRUE(muted("Effekte"));
    sfx->set_volume("Motoren", 1.7);  // clamped
    EXPECT_DOUBLE_EQ(sfx->volumes["Motoren"], 1.0);
    EXPECT_DOUBLE_EQ(server().get_bus_volume_db(1), -4.0);  // the bus's own level stays
    sfx->set_volume("Effekte", 0.4);
    EXPECT_FALSE(muted("Effekte"));

    ConfigFile cfg;
    // No save was asked for: set_volume() itself writes the file, with the clamped value for the
    // engines.
    ASSERT_EQ(cfg.load(settings_path()), ConfigFile::LoadResult::OK);
    EXPECT_DOUBLE_EQ(cfg.get_value("audio", "Master").as_real(), 1.0);
    EXPECT_DOUBLE_EQ(cfg.get_value("audio", "Motoren").as_real(), 1.0);
    EXPECT_DOUBLE_EQ(cfg.get_value("audio", "Effekte").as_real(), 0.4);
}

TEST_F(AudioSceneTest, SavedVolumesAreReadCheckedOneByOneAndOtherSectionsKept) {
    {
        // The inner block closes the stream, so the text is on disk before the service reads it.
        std::ofstream f(settings_path());
        f << "[bindings]\nfire = 32\n\n[audio]\nMaster = \"laut\"\nMotoren = 1.7\nEffekte = 0.4\n";
    }
    testing::internal::CaptureStderr();
    Sfx* sfx = start_sfx();
    std::string err = testing::internal::GetCapturedStderr();
    // The warning has to name the bad key, and one bad value must not cost the good ones next to
    // it.
    EXPECT_NE(err.find("Master"), std::string::npos);
    EXPECT_DOUBLE_EQ(sfx->volumes["Master"], 0.8);   // wrong kind: default kept
    EXPECT_DOUBLE_EQ(sfx->volumes["Motoren"], 1.0);  // out of range: clamped
    EXPECT_DOUBLE_EQ(sfx->volumes["Effekte"], 0.4);
    EXPECT_NEAR(amp_db("Effekte"), -6.02, 0.005);

    sfx->set_volume("Master", 0.5);
    ConfigFile cfg;
    ASSERT_EQ(cfg.load(settings_path()), ConfigFile::LoadResult::OK);
    // Saving loads what is there and changes only its own section; writing a fresh file would lose
    // the key bindings.
    EXPECT_EQ(cfg.get_value("bindings", "fire").as_int(), 32);
    EXPECT_DOUBLE_EQ(cfg.get_value("audio", "Master").as_real(), 0.5);
}

TEST_F(AudioSceneTest, UnreadableSettingsLeaveDefaultsAndAreNotOverwritten) {
    // Zero bytes do not parse as a settings file, which is a different case from a file that is
    // absent: here there is content that saving could destroy.
    std::string junk(2000, '\0');
    {
        std::ofstream f(settings_path(), std::ios::binary);
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    testing::internal::CaptureStderr();
    Sfx* sfx = start_sfx();
    for (const auto& bus : Sfx::VOLUME_BUSES) EXPECT_DOUBLE_EQ(sfx->volumes[bus], 0.8);
    sfx->set_volume("Master", 0.3);
    testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(sfx->volumes["Master"], 0.3);  // applied for this run
    std::ifstream f(settings_path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string now((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Byte for byte the old content, although the volume was changed after loading.
    EXPECT_EQ(now, junk);
}

TEST_F(AudioSceneTest, PlayStartsLayeredVariedOneShotsThatRemoveThemselves) {
    Sfx* sfx = start_sfx();
    // The returned player is only one of those started; volume and bus apply to the extra layer as
    // well.
    AudioStreamPlayer* p = sfx->play("crash", -3.0);
    ASSERT_TRUE(p);
    auto players = players_under<AudioStreamPlayer>(sfx);
    ASSERT_EQ(players.size(), 2u);  // one of the crash files and "thud"
    for (auto* q : players) {
        EXPECT_DOUBLE_EQ(q->get_volume_db(), -3.0);
        EXPECT_EQ(q->get_bus(), "Effekte");
        EXPECT_GE(q->get_pitch_scale(), 0.92);
        EXPECT_LE(q->get_pitch_scale(), 1.08);
        EXPECT_TRUE(q->is_playing());
        EXPECT_FALSE(q->get_stream()->is_looping());
    }
    // "launch" and "whoosh" share a clip; only "launch" varies.
    AudioStreamPlayer* w = sfx->play("whoosh");
    // Compares the stream pointers, so the clip is shared and not merely equal.
    EXPECT_EQ(sfx->play("launch")->get_stream(), w->get_stream());
    EXPECT_DOUBLE_EQ(w->get_pitch_scale(), 1.0);
    EXPECT_EQ(sfx->play("gibt_es_nicht"), nullptr);
    EXPECT_FALSE(sfx->loop_stream("gibt_es_nicht"));

    // The upper bound of 200 frames, 480000 mixed samples per channel, keeps a player that never
    // ends from hanging the test.
    for (int i = 0; i < 200 && !players_under<AudioStreamPlayer>(sfx).empty(); ++i) frame(2400);
    EXPECT_TRUE(players_under<AudioStreamPlayer>(sfx).empty());
}

TEST_F(AudioSceneTest, PlayedSoundIsHeardOnTheEffectsBus) {
    Sfx* sfx = start_sfx();
    sfx->play("beep");
    float peak = 0.0f;
    for (int i = 0; i < 5; ++i)
        for (float s : frame(960)) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.3f);
    sfx->set_volume("Effekte", 0.0);
    sfx->play("beep");
    // One block is mixed and dropped before measuring, so that the switch to mute does not count
    // towards the peak.
    frame(960);
    peak = 0.0f;
    for (int i = 0; i < 5; ++i)
        for (float s : frame(960)) peak = std::max(peak, std::fabs(s));
    EXPECT_LT(peak, 0.02f);  // only the reverb's tail from before
}

TEST_F(AudioSceneTest, PlayAtNeedsASceneAndAnUnmutedWorld) {
    Sfx* sfx = start_sfx();
    sfx->play_at("explosion", Vec3(1, 2, 3), -2.0, 40.0);
    auto placed = players_under<AudioStreamPlayer3D>(tree->get_current_scene());
    // Both layers are placed in the scene at the given point, so they vanish with the scene,
    // unlike plain sounds, which hang under the service.
    ASSERT_EQ(placed.size(), 2u);  // "explosion" and its "boom"
    for (auto* p : placed) {
        EXPECT_TRUE(p->is_in_group("sfx_world"));
        EXPECT_DOUBLE_EQ(p->get_unit_size(), 10.0);
        EXPECT_DOUBLE_EQ(p->get_max_distance(), 40.0);
        EXPECT_DOUBLE_EQ(p->get_volume_db(), -2.0);
        EXPECT_EQ(p->get_global_position(), Vec3(1, 2, 3));
    }
    sfx->play_at("pickup", Vec3(0.0));
    // Without a distance argument the unit size is 15; the explosion's reach of 40 went with a
    // unit size of 10.
    EXPECT_DOUBLE_EQ(players_under<AudioStreamPlayer3D>(tree->get_current_scene()).back()->get_unit_size(), 15.0);

    sfx->world_muted = true;
    sfx->play_at("pickup", Vec3(0.0));
    // Still the two explosion layers and the first pickup: muting the world blocks new sounds, and
    // here no frame has passed.
    EXPECT_EQ(players_under<AudioStreamPlayer3D>(tree->get_current_scene()).size(), 3u);
    sfx->world_muted = false;
    tree->unload_current_scene();
    tree->end_of_frame();
    sfx->play_at("pickup", Vec3(0.0));  // no scene: nothing
    EXPECT_NE(sfx->play("pickup"), nullptr);  // plain sounds still play
}

TEST_F(AudioSceneTest, LoopStreamsAndOneShotVersions) {
    Sfx* sfx = start_sfx();
    AudioStreamRef squeal = sfx->loop_stream("squeal");
    ASSERT_TRUE(squeal);
    auto clip = std::dynamic_pointer_cast<const AudioClip>(squeal);
    EXPECT_EQ(clip->get_loop_end(), 44100);
    // Pointer equality again: a second request returns the stored loop.
    EXPECT_EQ(sfx->loop_stream("squeal"), squeal);  // made once
    sfx->play_at("squeal", Vec3(0.0));
    auto once = players_under<AudioStreamPlayer3D>(tree->get_current_scene()).at(0)->get_stream();
    // The same samples with looping off. If the looping clip itself were played once, its player
    // would never finish and never be removed.
    EXPECT_FALSE(once->is_looping());
    EXPECT_EQ(std::dynamic_pointer_cast<const AudioClip>(once)->get_data(), clip->get_data());
    // A one-shot source asked for as a loop loops over its whole length.
    auto click = std::dynamic_pointer_cast<const AudioClip>(sfx->loop_stream("click"));
    ASSERT_TRUE(click);
    EXPECT_EQ(click->get_loop_begin(), 0);
    EXPECT_EQ(click->get_loop_end(), click->get_frame_count());
}

TEST_F(AudioSceneTest, OverrideFilesReplaceTableSoundsAndAddNewOnes) {
    auto dir = std::filesystem::path(QUIMO_BINARY_DIR) / "generated/assets/sounds/extra";
    std::filesystem::create_directories(dir);
    // The odd length of 1234 frames serves as a mark by which the file is recognised later.
    auto wav = AudioClip::from_samples(std::vector<int16_t>(1234, 1000), 22050);
    ASSERT_TRUE(WavFile::save(*wav, (dir / "click.wav").string()));
    ASSERT_TRUE(WavFile::save(*wav, (dir / "crowd_cheer.wav").string()));
    Sfx* sfx = start_sfx();
    auto click = std::dynamic_pointer_cast<const AudioClip>(sfx->stream_for("click"));
    auto cheer = sfx->stream_for("crowd_cheer");
    // Both files go before the first check on the results, because a failing ASSERT leaves the
    // function at once and would leave the overrides to later tests.
    std::filesystem::remove(dir / "click.wav");
    std::filesystem::remove(dir / "crowd_cheer.wav");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->get_frame_count(), 1234);
    EXPECT_TRUE(cheer);
    // The file is already deleted, so this plays from the stream loaded above.
    sfx->play_at("crowd_cheer", Vec3(0.0));
    EXPECT_EQ(players_under<AudioStreamPlayer3D>(tree->get_current_scene()).size(), 1u);
    EXPECT_TRUE(sfx->stream_for("gull_call"));  // no file: the synthesised call
    EXPECT_FALSE(sfx->stream_for("walgesang"));  // neither a file nor in the table: silent
}

TEST_F(AudioSceneTest, VictorySoloHoldsEverythingBackUntilTheMelodyEnds) {
    Sfx* sfx = start_sfx();
    sfx->play("beep");
    sfx->play_at("horn", Vec3(0.0));
    AudioStreamPlayer* melody = sfx->play_victory();
    ASSERT_TRUE(melody);
    EXPECT_TRUE(sfx->world_muted);
    EXPECT_TRUE(muted("Motoren"));
    EXPECT_TRUE(muted("Effekte"));
    // The melody must bypass the effects bus, since that bus is muted for the solo.
    EXPECT_EQ(melody->get_bus(), "Master");
    EXPECT_EQ(sfx->play_victory(), melody);  // nothing restarts
    EXPECT_EQ(sfx->play("click"), nullptr);
    frame();
    // The horn and the beep started before the solo are gone after one frame, not just inaudible.
    EXPECT_TRUE(players_under<AudioStreamPlayer3D>(tree->get_current_scene()).empty());
    auto left = players_under<AudioStreamPlayer>(sfx);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], melody);
    // The melody follows the effects volume.
    sfx->set_volume("Effekte", 0.4);
    // As the melody does not pass through the effects bus, the gain for that volume has to be set
    // on the player: 0.4 gives -6.02 dB, and zero becomes -80.
    EXPECT_NEAR(melody->get_volume_db(), -6.02, 0.005);
    sfx->set_volume("Effekte", 0.0);
    EXPECT_DOUBLE_EQ(melody->get_volume_db(), -80.0);
    sfx->set_volume("Effekte", 0.8);
    // Outside a solo a volume above zero would lift the mute. During one the bus has to stay muted
    // until the melody ends.
    EXPECT_TRUE(muted("Effekte"));

    for (int i = 0; i < 300 && sfx->is_solo_running(); ++i) frame(4800);
    EXPECT_FALSE(sfx->is_solo_running());
    EXPECT_FALSE(muted("Motoren"));
    EXPECT_FALSE(muted("Effekte"));
    EXPECT_NE(sfx->play("click"), nullptr);  // clicks are back
    sfx->play_at("horn", Vec3(0.0));
    EXPECT_TRUE(players_under<AudioStreamPlayer3D>(tree->get_current_scene()).empty());  // the world stays muted
    new_scene();  // ... until the scene changes
    EXPECT_FALSE(sfx->world_muted);
}

TEST_F(AudioSceneTest, MissingVictoryMelodyEndsTheSoloAtOnce) {
    Sfx* sfx = start_sfx();
    sfx->set_source("victory_fanfare", nullptr);
    AudioStreamPlayer* melody = sfx->play_victory();
    // A player comes back even though there is no sound, and the buses are muted for the moment;
    // the next frame notices that nothing is playing and undoes it.
    EXPECT_TRUE(melody);
    EXPECT_TRUE(muted("Effekte"));
    frame();
    EXPECT_FALSE(sfx->is_solo_running());
    EXPECT_FALSE(muted("Effekte"));
    EXPECT_FALSE(muted("Motoren"));
}

TEST_F(AudioSceneTest, ButtonsClickAndControlsTickOnFocusAfterTheQuietTime) {
    uint64_t now = 10000;
    bool mouse = false;
    // Clock and mouse are replaced so that the test decides both. The lambdas refer to locals of
    // this test, which is why the fixture's TearDown replaces the hooks.
    Sfx::clock_ms = [&] { return now; };
    Sfx::left_mouse_held = [&] { return mouse; };
    Sfx::describe_control = [](Node* n, Sfx::ControlSignals& s) {
        auto* b = dynamic_cast<FakeButton*>(n);
        if (!b) return false;
        // A slider's pressed signal is left unset, so the service has nothing to connect a click
        // to.
        if (!b->is_slider) s.pressed = &b->pressed;
        s.focus_entered = &b->focus_entered;
        return true;
    };
    Sfx* sfx = start_sfx();
    auto count = [&] { return players_under<AudioStreamPlayer>(sfx).size(); };
    auto* button = tree->get_current_scene()->add_child(std::make_unique<FakeButton>());
    auto* slider = tree->get_current_scene()->add_child(std::make_unique<FakeButton>(true));
    // The time of entering the tree is stored on the node and the quiet time is counted from it:
    // 300 ms later is too early for a tick, 500 ms is enough.
    EXPECT_EQ(button->get_meta("sfx_added").as_int(), 10000);

    now = 10300;
    button->focus_entered.emit();
    EXPECT_EQ(count(), 0u);  // too soon after the screen opened
    now = 10500;
    slider->focus_entered.emit();
    ASSERT_EQ(count(), 1u);
    EXPECT_DOUBLE_EQ(players_under<AudioStreamPlayer>(sfx)[0]->get_volume_db(), -8.0);
    mouse = true;
    button->focus_entered.emit();
    EXPECT_EQ(count(), 1u);  // focus from a mouse click
    mouse = false;

    button->pressed.emit();
    ASSERT_EQ(count(), 2u);
    EXPECT_DOUBLE_EQ(players_under<AudioStreamPlayer>(sfx)[1]->get_volume_db(), 0.0);
    slider->pressed.emit();
    EXPECT_EQ(count(), 2u);  // sliders only tick

    // Out of the tree and back: still one click per press.
    auto held = tree->get_current_scene()->remove_child(button);
    tree->get_current_scene()->add_child(std::move(held));
    button->pressed.emit();
    EXPECT_EQ(count(), 3u);

    sfx->play_victory();
    frame();
    button->pressed.emit();
    // The solo removed the three earlier sounds, and the press during it started nothing new.
    EXPECT_EQ(count(), 1u);  // only the melody
}

TEST_F(AudioSceneTest, PlainSoundsPlayOnOverAPauseWorldSoundsWait) {
    Sfx* sfx = start_sfx();
    AudioListener ear;
    auto loud = [&] {
        float p = 0.0f;
        for (float s : frame(960)) p = std::max(p, std::fabs(s));
        return p;
    };
    // Two units in front of the listener, near enough to be clearly audible before the pause.
    sfx->play_at("spray", Vec3(0, 0, -2));
    frame();
    EXPECT_GT(loud(), 0.05f);
    tree->set_paused(true);
    for (int i = 0; i < 60; ++i) frame();  // the reverb's tail dies away
    EXPECT_LT(loud(), 0.001f);  // waits for the game
    // Same sound, but as a child of the service and not of the scene, so the pause does not hold
    // it.
    sfx->play("spray");
    frame();
    EXPECT_GT(loud(), 0.05f);  // the service's own sounds go on
    tree->set_paused(false);
}

TEST_F(AudioSceneTest, OneShotsThatFindNoFreeVoiceDoNotLinger) {
    Sfx* sfx = start_sfx();
    testing::internal::CaptureStderr();
    for (int i = 0; i < AudioMixer::MAX_VOICES + 40; ++i) sfx->play("spray");
    testing::internal::GetCapturedStderr();
    // Only 10 samples are mixed, so none of the running sounds can end by itself; the 40 players
    // that disappear are those that got no voice.
    frame(10);
    EXPECT_EQ(players_under<AudioStreamPlayer>(sfx).size(), size_t(AudioMixer::MAX_VOICES));
    // With every voice busy the victory melody cannot start either: the solo must not stick.
    sfx->play_victory();
    frame(10);
    frame(10);
    // Were the solo to wait for an end of playback that never comes, the effects bus would stay
    // muted for good.
    EXPECT_FALSE(muted("Effekte"));
}
