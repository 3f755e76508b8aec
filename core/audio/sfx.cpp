#include "core/audio/sfx.h"

#include "core/settings/settings_file.h"

#include "core/audio/sfx_stand_ins.h"
#include "core/audio/sound_synth.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_effect_amplify.h"
#include "engine/audio/audio_effect_compressor.h"
#include "engine/audio/audio_effect_hard_limiter.h"
#include "engine/audio/audio_effect_reverb.h"
#include "engine/audio/audio_loader.h"
#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_3d.h"
#include "engine/audio/decoded_stream.h"
#include "engine/core/clock.h"
#include "engine/core/rng.h"
#include "engine/input/input.h"
#include "engine/io/assets.h"
#include "engine/io/config_file.h"
#include "engine/io/user_data.h"
#include "engine/scene/scene_tree.h"

#include <algorithm>
#include <cstdio>

namespace {

Sfx* g_instance = nullptr;

// Fills in the first %s and leaves the pattern unchanged if there is none.
std::string format1(const char* pattern, const std::string& value) {
    std::string s = pattern;
    size_t at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, value);
    return s;
}

}  // namespace

const std::vector<std::string> Sfx::VOLUME_BUSES = {"Master", "Motoren", "Effekte"};

// A source starting with "synth:" goes to SoundSynth under the rest of its name; another one is a
// file name put into FOLDER. Where a row lists several sources, stream_for draws one at random for
// each request.
const std::vector<std::pair<std::string, std::vector<std::string>>> Sfx::SOUNDS = {
    {"crash", {"impactMetal_heavy_000", "impactMetal_heavy_001", "impactMetal_heavy_002"}},
    {"bump", {"impactMetal_light_000", "impactMetal_light_001"}},
    {"thud", {"synth:thud"}},
    {"launch", {"synth:whoosh"}},
    {"explosion", {"explosionCrunch_000", "explosionCrunch_002"}},
    {"boom", {"synth:boom"}},
    {"beep", {"synth:beep"}},
    {"go", {"synth:go"}},
    {"lap", {"synth:lap"}},
    {"win", {"synth:win"}},
    {"finish", {"synth:finish"}},
    {"victory", {"victory_fanfare"}},
    {"pickup", {"synth:pickup"}},
    {"shield_on", {"synth:shield_on"}},
    {"flames_on", {"synth:flames_on"}},
    {"power_off", {"synth:power_off"}},
    {"zap", {"synth:zap"}},
    {"pop", {"synth:pop"}},
    {"rocket_whistle", {"synth:rocket_whistle"}},
    {"crackle", {"synth:crackle"}},
    {"firework_boom", {"synth:firework_boom"}},
    {"horn", {"synth:horn"}},
    {"moo", {"synth:moo"}},
    {"gull_call", {"synth:gull_call"}},
    {"chimp_call", {"synth:chimp_call"}},
    {"spray", {"synth:spray"}},
    {"temple_rain", {"synth:temple_rain"}},
    {"click", {"select_002"}},
    {"tick", {"tone1"}},
    {"whoosh", {"synth:whoosh"}},
    {"confirm", {"confirmation_001"}},
    {"back", {"back_001"}},
    {"squeal", {"synth:squeal"}},
    {"wind", {"synth:wind"}},
    {"hover_hum", {"synth:hover_hum"}},
    {"hover_jet", {"synth:hover_jet"}},
    {"hover_slide", {"synth:hover_slide"}},
};

// Playing a key also plays its value on top. The value is looked up here again in turn, so a cycle
// in this map would recurse without end.
const std::map<std::string, std::string> Sfx::LAYERS = {{"crash", "thud"}, {"explosion", "boom"}};

// Names whose playback pitch varies at random by up to 8 percent, so that frequent repeats sound
// less alike.
const std::vector<std::string> Sfx::VARIED = {"crash", "bump", "thud", "explosion", "boom", "launch", "moo", "gull_call"};

Sfx* Sfx::create(SceneTree& tree) {
    Sfx* sfx = tree.get_root()->add_child(std::make_unique<Sfx>());
    if (sfx) sfx->_start(tree);
    return sfx;
}

Sfx* Sfx::instance() { return g_instance; }

Sfx::Sfx() : Node("Sfx") {
    g_instance = this;
    // Its plain players play on while the game is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
}

Sfx::~Sfx() {
    // Clears the pointer only if it still means this object, since a service constructed later has
    // already replaced it.
    if (g_instance == this) g_instance = nullptr;
}

void Sfx::_start(SceneTree& tree) {
    if (_started) return;
    _started = true;
    // The order matters: _apply_volume finds buses by name and skips a missing one, so the layout
    // has to exist first, and the saved values must be read before they are applied.
    _build_layout();
    _load_volumes();
    for (const std::string& bus : VOLUME_BUSES) _apply_volume(bus);
    tree.node_added.connect(this, [this](Node* n) { _on_node_added(n); });
    // A world muted for a victory does not outlast its scene.
    tree.scene_changed.connect(this, [this](Node*) { world_muted = false; });
    SceneTree* t = &tree;
    tree.process_frame.connect(this, [t] { AudioServer::singleton().update(t->get_process_delta_time()); });
}

void Sfx::_build_layout() {
    AudioServer& s = AudioServer::singleton();
    // The engine bus alone decides whether a layout is already there; if it is found, neither
    // buses nor effects are added.
    if (s.get_bus_index(BUS_ENGINE) >= 0) return;  // a layout supplied with the game stays as it is
    auto comp = std::make_shared<AudioEffectCompressor>();
    comp->set_threshold_db(-14.0);
    comp->set_ratio(3.0);
    comp->set_attack(0.02);
    comp->set_release(0.2);
    // Bus 0 is the master. The compressor comes before the limiter, so the limiter's -1 dB ceiling
    // acts on the already compressed mix.
    s.add_bus_effect(0, comp);
    auto lim = std::make_shared<AudioEffectHardLimiter>();
    lim->set_ceiling_db(-1.0);
    s.add_bus_effect(0, lim);

    s.add_bus();
    // The new bus is taken to be the last one, so its index is read right after adding it.
    int engine = s.get_bus_count() - 1;
    s.set_bus_name(engine, BUS_ENGINE);
    s.set_bus_send(engine, "Master");
    // A fixed mix level, kept apart from the user's volume: with the slider at 1.0 the engines end
    // up at about -4 + 1.9 = -2.1 dB.
    s.set_bus_volume_db(engine, -4.0);

    s.add_bus();
    int effects = s.get_bus_count() - 1;
    s.set_bus_name(effects, BUS_EFFECTS);
    s.set_bus_send(effects, "Master");
    auto rev = std::make_shared<AudioEffectReverb>();
    rev->set_room_size(0.35);
    rev->set_damping(0.6);
    rev->set_wet(0.1);
    rev->set_dry(1.0);
    s.add_bus_effect(effects, rev);
}

void Sfx::_load_volumes() {
    ConfigFile cfg;
    // Without a readable settings file the defaults of 0.8 stay in force.
    if (SettingsFile::read(UserData::path(SETTINGS_FILE), cfg) != ConfigFile::LoadResult::OK) return;
    for (const std::string& bus : VOLUME_BUSES) {
        if (!cfg.has_section_key("audio", bus)) continue;
        Variant v = cfg.get_value("audio", bus);
        // A value that cannot be read as a number becomes NaN and is rejected by the next check,
        // so one bad entry costs only its own bus the saved volume.
        double x = v.as_real(std::nan(""));
        if (!v.is_number() || !std::isfinite(x)) {
            std::fprintf(stderr, "Sfx: Lautstärke '%s' in settings.cfg ist keine Zahl, bleibt %.2f\n", bus.c_str(), volumes[bus]);
            continue;
        }
        volumes[bus] = clampd(x, 0.0, 1.0);
    }
}

// The floor of 0.01 keeps the logarithm finite: 1.0 gives about +1.9 dB, 0.4 about -6 dB, and 0
// ends at about -38 dB, where _apply_volume mutes the bus as well.
double Sfx::volume_gain_db(double value) { return 20.0 * std::log10(std::max(value, 0.01) / 0.8); }

// Brings one bus in line with its saved volume and the solo state. It can be repeated freely,
// because an amplifier found in the first slot is reused instead of adding a second.
void Sfx::_apply_volume(const std::string& bus) {
    AudioServer& s = AudioServer::singleton();
    int index = s.get_bus_index(bus);
    if (index < 0) return;
    double v = volumes.count(bus) ? volumes[bus] : 0.8;
    double gain = volume_gain_db(v);
    bool world_bus = bus == BUS_ENGINE || bus == BUS_EFFECTS;
    // The master is exempt from the solo mute because the melody itself plays through it.
    s.set_bus_mute(index, v <= 0.01 || (world_bus && is_solo_running()));
    if (!world_bus) {
        s.set_bus_volume_db(index, gain);
        return;
    }
    // The user volume goes to a gain stage first in the chain, so the bus's own level stays.
    auto amp = std::dynamic_pointer_cast<AudioEffectAmplify>(s.get_bus_effect(index, 0));
    if (!amp) {
        amp = std::make_shared<AudioEffectAmplify>();
        s.add_bus_effect(index, amp, 0);
    }
    amp->set_volume_db(gain);
    // The melody bypasses the effects bus, so that bus's user volume has to be set on the player
    // directly; this also lets the slider work while the melody plays.
    if (bus == BUS_EFFECTS && is_solo_running()) _solo->set_volume_db(v <= 0.01 ? -80.0 : gain);
}

void Sfx::set_volume(const std::string& bus, double value, bool save) {
    // NaN or infinity would pass into the decibel calculation and the settings file, so such a
    // value changes nothing.
    if (!std::isfinite(value)) return;
    value = clampd(value, 0.0, 1.0);
    volumes[bus] = value;
    _apply_volume(bus);
    if (!save) return;
    SettingsFile::update(UserData::path(SETTINGS_FILE), [&](ConfigFile& cfg) { cfg.set_value("audio", bus, value); }, "Sfx");
}

// ---- streams ----

AudioStreamRef Sfx::_source(const std::string& source) {
    // Each source is resolved once. What set_source stored is found here first and therefore wins
    // over synth and file.
    auto it = _sources.find(source);
    if (it != _sources.end()) return it->second;
    AudioStreamRef stream;
    if (source.rfind("synth:", 0) == 0) {
        stream = SoundSynth::make(source.substr(6));
    } else {
        std::string path = Assets::resolve(format1(FOLDER, source));
        if (!path.empty()) stream = AudioLoader::load(path);
        // The game ships no sample files: a synthesised stand-in takes the file's place.
        if (!stream) stream = SfxStandIns::make(source);
    }
    // Remembering a null stream spares the file lookup and synthesis on each later request for the
    // same source.
    _sources[source] = stream;  // a failure is remembered too
    return stream;
}

// Looks for a file named after the sound itself, not after one of its sources, so a single file
// replaces the whole row of variants.
AudioStreamRef Sfx::_override(const std::string& sound) {
    auto it = _overrides.find(sound);
    if (it != _overrides.end()) return it->second;
    AudioStreamRef stream;
    // The first extension that resolves decides: with both an ogg and a wav present the wav is not
    // tried, even if loading the ogg yields nothing.
    for (const char* ext : {"ogg", "wav", "mp3"}) {
        std::string path = Assets::resolve(format1(EXTRA_FOLDER, sound + "." + ext));
        if (path.empty()) continue;
        stream = AudioLoader::load(path);
        break;
    }
    // A missing override is stored as null, so the three lookups happen once per name.
    _overrides[sound] = stream;
    return stream;
}

AudioStreamRef Sfx::stream_for(const std::string& sound) {
    // An override is returned before the table is searched, so it also works for a name that has
    // no row there.
    if (AudioStreamRef o = _override(sound)) return o;
    for (const auto& [name, sources] : SOUNDS) {
        if (name != sound) continue;
        if (sources.empty()) return nullptr;
        // The range is inclusive, hence size - 1; the empty list has been dealt with above.
        size_t pick = size_t(Rng::chance().randi_range(0, int64_t(sources.size()) - 1));
        return _source(sources[pick]);
    }
    return nullptr;
}

// Gives the stream with looping switched on or off as asked. A stream that already fits is
// returned itself; otherwise a duplicate is changed, because the original is shared through the
// source caches and may be needed in the other mode. The result is cached per mode, so repeated
// plays share one copy. A stream of another type passes through unchanged.
AudioStreamRef Sfx::_version(const AudioStreamRef& stream, bool loop) {
    if (!stream) return nullptr;
    auto& cache = loop ? _loops : _one_shots;
    auto it = cache.find(stream.get());
    if (it != cache.end()) return it->second;
    AudioStreamRef version = stream;
    if (auto clip = std::dynamic_pointer_cast<const AudioClip>(stream)) {
        bool loops = clip->get_loop_mode() == AudioClip::LoopMode::FORWARD;
        if (loops != loop) {
            auto copy = clip->duplicate();
            if (loop) {
                copy->set_loop_mode(AudioClip::LoopMode::FORWARD);
                copy->set_loop_begin(0);
                // The loop end is a frame count, so the loop spans the whole clip from frame 0.
                copy->set_loop_end(copy->get_frame_count());
            } else {
                copy->set_loop_mode(AudioClip::LoopMode::DISABLED);
            }
            version = copy;
        }
    } else if (auto dec = std::dynamic_pointer_cast<const DecodedStream>(stream)) {
        if (dec->get_loop() != loop) {
            auto copy = dec->duplicate();
            copy->set_loop(loop);
            version = copy;
        }
    }
    cache[stream.get()] = version;
    return version;
}

AudioStreamRef Sfx::loop_stream(const std::string& sound) {
    AudioStreamRef s = stream_for(sound);
    return s ? _version(s, true) : nullptr;
}

double Sfx::_pitch_for(const std::string& sound) const {
    if (std::find(VARIED.begin(), VARIED.end(), sound) == VARIED.end()) return 1.0;
    return Rng::chance().randf_range(0.92, 1.08);
}

// ---- playing ----

AudioStreamPlayer* Sfx::play(const std::string& sound, double volume_db) {
    // Nothing may sound beside the victory melody, so callers must expect null here, just as for
    // an unknown name.
    if (is_solo_running()) return nullptr;
    AudioStreamRef stream = stream_for(sound);
    if (!stream) return nullptr;
    AudioStreamPlayer* p = add_child(std::make_unique<AudioStreamPlayer>("Klang"));
    p->set_stream(_version(stream, false));
    p->set_volume_db(volume_db);
    p->set_bus(BUS_EFFECTS);
    p->set_pitch_scale(_pitch_for(sound));
    // The player removes itself at its natural end; the caller only borrows the returned pointer
    // and must not keep it past that.
    p->finished.connect(p, [p] { p->queue_free(); });
    p->play();
    if (!p->is_playing()) p->queue_free();  // every voice busy: no player may linger
    // Drops references to players already freed, so the list does not grow with each sound.
    // play_victory uses it to silence whatever is still ringing.
    std::erase_if(_one_shot_players, [](const NodeRef<AudioStreamPlayer>& r) { return !r.is_valid(); });
    _one_shot_players.emplace_back(p);
    auto layer = LAYERS.find(sound);
    // The layer becomes a second player at the same volume; the caller receives only the main one.
    if (layer != LAYERS.end()) play(layer->second, volume_db);
    return p;
}

// Places a one-shot in the current scene, so it goes when that scene goes, unlike the players made
// by play. Nothing happens without a scene or while the world is muted.
void Sfx::play_at(const std::string& sound, const Vec3& where, double volume_db, double hearing_radius) {
    SceneTree* tree = get_tree();
    if (!tree || !tree->get_current_scene() || world_muted) return;
    AudioStreamRef stream = stream_for(sound);
    if (!stream) return;
    auto player = std::make_unique<AudioStreamPlayer3D>("Klang3D");
    AudioStreamPlayer3D* p = player.get();
    p->set_stream(_version(stream, false));
    p->set_volume_db(volume_db);
    p->set_bus(BUS_EFFECTS);
    p->set_pitch_scale(_pitch_for(sound));
    // The unit size follows a quarter of the radius up to 15: the default radius of 200 would give
    // 50 and is capped, a radius of 40 gives 10.
    p->set_unit_size(std::min(15.0, hearing_radius / 4.0));
    p->set_max_distance(hearing_radius);
    // This group is how play_victory finds world sounds to stop.
    p->add_to_group("sfx_world");
    tree->get_current_scene()->add_child(std::move(player));
    p->set_global_position(where);
    p->finished.connect(p, [p] { p->queue_free(); });
    p->play();
    if (!p->is_playing()) p->queue_free();
    auto layer = LAYERS.find(sound);
    if (layer != LAYERS.end()) play_at(layer->second, where, volume_db, hearing_radius);
}

AudioStreamPlayer* Sfx::play_victory() {
    // A second call while the melody runs returns the same player instead of starting over.
    if (AudioStreamPlayer* running = _solo.get()) return running;
    // Set before the players are stopped, so no new placed sound can start. It outlives the melody
    // and is lifted only by the next scene change.
    world_muted = true;
    if (SceneTree* tree = get_tree()) {
        for (Node* n : tree->get_nodes_in_group("sfx_world")) {
            if (auto* p3 = cast<AudioStreamPlayer3D>(n)) {
                p3->stop();
                p3->queue_free();
            } else if (auto* p = cast<AudioStreamPlayer>(n)) {
                p->stop();
                p->queue_free();
            }
        }
    }
    for (auto& ref : _one_shot_players) {
        if (AudioStreamPlayer* p = ref.get()) {
            p->stop();
            p->queue_free();
        }
    }
    _one_shot_players.clear();

    AudioStreamRef stream = stream_for("victory");
    AudioStreamPlayer* melody = add_child(std::make_unique<AudioStreamPlayer>("Siegesmelodie"));
    melody->set_stream(_version(stream, false));
    melody->set_bus("Master");
    melody->set_process_mode(PROCESS_MODE_ALWAYS);
    melody->finished.connect(melody, [melody] { melody->queue_free(); });
    // Hooked to leaving the tree rather than to finished, so the buses are also released when the
    // player is removed before its end.
    melody->tree_exiting.connect(this, [this] { _on_solo_gone(); });
    // _solo must be set before the two calls below, because they mute the world buses only if
    // is_solo_running sees it.
    _solo = melody;
    _apply_volume(BUS_ENGINE);
    _apply_volume(BUS_EFFECTS);
    if (stream) melody->play();
    // No melody to wait for (no file, or no free voice): the solo ends with this frame instead of
    // muting the game for good.
    if (!melody->is_playing()) melody->queue_free();
    return melody;
}

void Sfx::_on_solo_gone() {
    // The reference is cleared first; at this point the player is only leaving the tree, and a
    // still valid _solo would keep both buses muted.
    _solo.reset();
    _apply_volume(BUS_ENGINE);
    _apply_volume(BUS_EFFECTS);
}

// ---- interface sounds ----

void Sfx::_on_node_added(Node* node) {
    // The mark prevents a second set of connections when a control leaves the tree and enters it
    // again, which would double its click.
    if (node->has_meta("sfx_added")) return;
    ControlSignals signals;
    if (!describe_control || !describe_control(node, signals)) return;
    if (signals.pressed) signals.pressed->connect(this, [this] { play("click", 0.0); });
    node->set_meta("sfx_added", Variant(int64_t(clock_ms())));
    if (signals.focus_entered) {
        // The id is captured instead of the pointer, so _focus_tick can look the node up and give
        // up if it is gone.
        ObjectId id = node->get_instance_id();
        signals.focus_entered->connect(this, [this, id] { _focus_tick(id); });
    }
}

void Sfx::_focus_tick(ObjectId control) {
    auto* node = dynamic_cast<Node*>(Object::from_id(control));
    if (!node) return;
    // A control added at 1000 ms stays silent when focused at 1250 ms and ticks from 1400 ms on.
    int64_t since = int64_t(clock_ms()) - node->get_meta("sfx_added", Variant(int64_t(0))).as_int();
    if (since < FOCUS_QUIET) return;  // the first focus of a screen that has just opened
    bool mouse = left_mouse_held ? left_mouse_held() : Input::singleton().is_mouse_button_pressed(MOUSE_BUTTON_LEFT);
    if (mouse) return;  // focus that follows a click
    play("tick", -8.0);
}
