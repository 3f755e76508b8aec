// Writes every synthesised sound as a WAV file for listening:
//   quimo_sound_export [folder]     (default: ./klaenge)
// The SoundSynth kinds, the stand-ins of the sample files, the engine loops of every recording set,
// and a few seconds of each engine model driven through a run-up and a lift-off, mixed as the
// game mixes them.
#include "core/audio/engine_sound.h"
#include "core/audio/hover_sound.h"
#include "core/audio/sfx.h"
#include "core/audio/sfx_stand_ins.h"
#include "core/audio/sound_synth.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/wav_file.h"
#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool write(const AudioClip& clip, const std::filesystem::path& path) {
    bool ok = WavFile::save(clip, path.string());
    std::printf("%s %s (%.2f s)\n", ok ? "geschrieben" : "FEHLER", path.string().c_str(), clip.get_length());
    return ok;
}

// Drives an engine model for `seconds`: full throttle from standstill, then off the throttle.
std::shared_ptr<AudioClip> drive(SceneTree& tree, const std::string& recording, bool hover) {
    VehicleRow row;
    row.id = "probe";
    if (!recording.empty()) row.engine_recording = recording;
    std::unique_ptr<EngineSound> e = hover ? std::make_unique<HoverSound>() : std::make_unique<EngineSound>();
    e->volume_db = -6.0;
    EngineSound* engine = tree.get_current_scene()->add_child(std::move(e));
    engine->setup(false, row);
    std::vector<int16_t> pcm;
    const double step = 1.0 / 60.0;
    double speed = 0.0;
    for (int i = 0; i < 60 * 9; ++i) {
        double t = i * step;
        double throttle = t < 1.0 ? 0.0 : t < 6.5 ? 1.0 : 0.0;
        speed = throttle > 0 ? std::min(1.0, speed + 0.25 * step) : std::max(0.0, speed - 0.08 * step);
        engine->update(speed, throttle, true, step);
        tree.process_pass(step);
        for (float s : AudioServer::singleton().mix_frames(800)) pcm.push_back(int16_t(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        tree.end_of_frame();
    }
    engine->queue_free();
    tree.end_of_frame();
    return AudioClip::from_samples(pcm, AudioServer::MIX_RATE, 2);
}

}  // namespace

int main(int argc, char** argv) {
    // --engine-file=NAME PATH: one engine loop of the generic set as the game's sound file (the
    // build writes the title kart's drive-in sound this way).
    const std::string engine_file = "--engine-file=";
    if (argc == 3 && std::string(argv[1]).rfind(engine_file, 0) == 0) {
        const std::string name = std::string(argv[1]).substr(engine_file.size());
        auto it = std::find(EngineSound::FILES.begin(), EngineSound::FILES.end(), name);
        if (it == EngineSound::FILES.end()) {
            std::fprintf(stderr, "quimo_sound_export: keine Motorschleife '%s'\n", name.c_str());
            return 1;
        }
        const int layer = int(it - EngineSound::FILES.begin());
        std::filesystem::path target = argv[2];
        std::error_code mk;
        std::filesystem::create_directories(target.parent_path(), mk);
        return write(*EngineSound::_synth_layer("", EngineSound::FILE_HZ[size_t(layer)], layer, false), target) ? 0 : 1;
    }
    std::filesystem::path dir = argc > 1 ? argv[1] : "klaenge";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (const std::string& kind : SoundSynth::kinds())
        if (!write(*SoundSynth::make(kind), dir / (kind + ".wav"))) ++failures;
    for (const auto& [name, sources] : Sfx::SOUNDS)
        for (const std::string& src : sources)
            if (auto clip = SfxStandIns::make(src); clip && !write(*clip, dir / ("ersatz_" + src + ".wav"))) ++failures;
    std::vector<std::pair<std::string, std::vector<double>>> sets = {{"", EngineSound::FILE_HZ}};
    for (const auto& [id, rec] : EngineSound::RECORDINGS) sets.push_back({id, rec.base_hz});
    for (const auto& [id, hz] : sets) {
        std::string name = id.empty() ? "generisch" : id;
        for (size_t i = 0; i < hz.size(); ++i)
            if (!write(*EngineSound::_synth_layer(id, hz[i], int(i), false), dir / ("motor_" + name + "_" + std::to_string(i) + ".wav")))
                ++failures;
        if (auto rec = EngineSound::RECORDINGS.find(id); rec != EngineSound::RECORDINGS.end())
            if (!write(*EngineSound::_synth_layer(id, rec->second.coast_hz, 0, true), dir / ("motor_" + name + "_schub.wav"))) ++failures;
    }

    // The engine models, mixed on the null device.
    AudioServer::singleton().set_null_auto_mix(false);
    SceneTree tree;
    tree.change_scene_to_node(std::make_unique<Node>("Probe"));
    tree.end_of_frame();
    Sfx::create(tree);
    for (const auto& [id, hz] : sets)
        if (!write(*drive(tree, id, false), dir / ("fahrt_" + (id.empty() ? std::string("generisch") : id) + ".wav"))) ++failures;
    if (!write(*drive(tree, "", true), dir / "fahrt_schwebe.wav")) ++failures;
    return failures == 0 ? 0 : 1;
}
