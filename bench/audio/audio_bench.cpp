// The mixer's cost per device callback (512 frames at 48 kHz = 10.7 ms of sound) with the game's
// bus layout, and the cost of synthesising the game's sounds on first use.
#include "core/audio/engine_sound.h"
#include "core/audio/sfx.h"
#include "core/audio/sound_synth.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_server.h"
#include "engine/scene/scene_tree.h"

#include <benchmark/benchmark.h>

// Set-up is repeated for each voice count, and only mix_frames is timed.
static void BM_MixCallback(benchmark::State& state) {
    AudioServer& s = AudioServer::singleton();
    s.set_null_auto_mix(false);
    s.reset();
    SceneTree tree;
    tree.change_scene_to_node(std::make_unique<Node>("Welt"));
    tree.end_of_frame();
    Sfx* sfx = Sfx::create(tree);
    AudioListener ear;
    int voices = int(state.range(0));
    auto loop = sfx->loop_stream("squeal");
    for (int i = 0; i < voices; ++i) {
        VoiceParams p;
        // Voices alternate between the two buses, and every third one, starting with voice 0, is
        // not positional: of 8 voices, 0, 3 and 6.
        p.bus = i % 2 ? "Motoren" : "Effekte";
        p.pitch_scale = 0.7 + 0.01 * i;
        p.positional = i % 3 != 0;
        // Voices stand 3 apart along x, so from voice 67 on (x = 201) they lie more than
        // max_distance from the origin; only the 96-voice run gets that far.
        p.position = Vec3(i * 3.0, 0, -10);
        p.unit_size = 5;
        p.max_distance = 200;
        s.play(loop, p, 0.01 * i);
    }
    for (auto _ : state) benchmark::DoNotOptimize(s.mix_frames(512));
    // Items are sample frames, so items per second divided by 48000 tells how many times faster
    // than real time the mixer runs.
    state.SetItemsProcessed(state.iterations() * 512);
    // The server is a singleton, so voices left playing would carry over into the next run.
    s.reset();
}
BENCHMARK(BM_MixCallback)->Arg(8)->Arg(32)->Arg(96)->Unit(benchmark::kMicrosecond);

// One iteration makes every kind once, so the time is the sum over all kinds.
static void BM_SynthesiseEveryKind(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& kind : SoundSynth::kinds()) benchmark::DoNotOptimize(SoundSynth::make(kind));
}
BENCHMARK(BM_SynthesiseEveryKind)->Unit(benchmark::kMillisecond);

static void BM_SynthesiseEngineLayer(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EngineSound::_synth_layer("honda", 66.0, 1, false));
}
BENCHMARK(BM_SynthesiseEngineLayer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
