#pragma once
// The global sound service: the mixer layout ("Motoren", "Effekte" and the master effects), the
// three saved volumes, and the table of named sounds. Everything else asks for sounds by name:
// one-shots heard everywhere (`play`), one-shots placed in the world (`play_at`), and looping
// streams for players of the caller's own (`loop_stream`). It also gives every button its click
// and every button and slider its focus tick, and plays the victory melody alone (the solo).
//
// A node under the tree's root for the whole run (`create`); one-shot players are its children so
// that they outlive scene changes. It also pumps the audio server once per frame.
#include "engine/audio/audio_stream.h"
#include "engine/core/clock.h"
#include "engine/core/math.h"
#include "engine/scene/node.h"
#include "engine/scene/node_ref.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AudioStreamPlayer;
class SceneTree;

class Sfx : public Node {
public:
    static constexpr const char* FOLDER = "assets/sounds/sfx/%s.ogg";
    static constexpr const char* EXTRA_FOLDER = "assets/sounds/extra/%s";
    static constexpr const char* SETTINGS_FILE = "user://settings.cfg";
    static constexpr const char* BUS_ENGINE = "Motoren";
    static constexpr const char* BUS_EFFECTS = "Effekte";
    static const std::vector<std::string> VOLUME_BUSES;
    static const std::vector<std::pair<std::string, std::vector<std::string>>> SOUNDS;
    static const std::map<std::string, std::string> LAYERS;
    static const std::vector<std::string> VARIED;
    static constexpr int FOCUS_QUIET = 400;  // ms

    // What the UI layer tells the service about a control entering the tree: its pressed signal
    // (buttons) and its focus signal (buttons and sliders). Until the UI layer sets
    // `describe_control`, no node counts as a control.
    struct ControlSignals {
        Signal<>* pressed = nullptr;
        Signal<>* focus_entered = nullptr;
    };
    static inline std::function<bool(Node*, ControlSignals&)> describe_control;
    // Whether the left mouse button is held (focus that follows a click makes no tick); unset, the
    // input layer's mouse state answers.
    static inline std::function<bool()> left_mouse_held;
    // Milliseconds since the program started (a test may replace it).
    static inline std::function<uint64_t()> clock_ms = [] { return Clock::ms(); };

    // Builds the service under the tree's root and starts it (mixer layout, volumes, watcher).
    static Sfx* create(SceneTree& tree);
    // The running service, or null before `create` / after it is freed.
    static Sfx* instance();

    Sfx();
    ~Sfx() override;

    std::map<std::string, double> volumes = {{"Master", 0.8}, {"Motoren", 0.8}, {"Effekte", 0.8}};
    bool world_muted = false;

    AudioStreamPlayer* play(const std::string& sound, double volume_db = 0.0);
    void play_at(const std::string& sound, const Vec3& where, double volume_db = 0.0, double hearing_radius = 200.0);
    AudioStreamRef loop_stream(const std::string& sound);
    AudioStreamPlayer* play_victory();
    // Applies at once; `save` false leaves settings.cfg alone (a slider mid-drag saves at its end).
    void set_volume(const std::string& bus, double value, bool save = true);
    bool is_solo_running() const { return _solo.is_valid(); }

    // Gain in dB of a saved volume: 0.8 is 0 dB.
    static double volume_gain_db(double value);
    // The stream behind a name (override, then the table), as stored: neither version made.
    AudioStreamRef stream_for(const std::string& sound);
    // Replaces what a source of the table gives from now on (none: it stays silent).
    void set_source(const std::string& source, AudioStreamRef stream) { _sources[source] = std::move(stream); }


private:
    void _start(SceneTree& tree);
    void _build_layout();
    void _load_volumes();
    void _apply_volume(const std::string& bus);
    AudioStreamRef _source(const std::string& source);
    AudioStreamRef _override(const std::string& sound);
    AudioStreamRef _version(const AudioStreamRef& stream, bool loop);
    double _pitch_for(const std::string& sound) const;
    void _on_node_added(Node* node);
    void _focus_tick(ObjectId control);
    void _on_solo_gone();

    NodeRef<AudioStreamPlayer> _solo;
    std::map<std::string, AudioStreamRef> _sources;
    std::map<std::string, AudioStreamRef> _overrides;
    std::map<const AudioStream*, AudioStreamRef> _loops;
    std::map<const AudioStream*, AudioStreamRef> _one_shots;
    std::vector<NodeRef<AudioStreamPlayer>> _one_shot_players;
    bool _started = false;
};
