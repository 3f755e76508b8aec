#pragma once
// A car's engine, heard: looped engine recordings, each made at one engine tone, crossfaded and
// re-pitched from a simulated engine speed (`rpm`, 0..1). A virtual gearbox turns road speed into
// rpm; throttle and acceleration give the load; an upshift dips the level, the engine revs freely
// in the air and at standstill, wobbles at idle, and sets with a coast loop hand over to it when
// the driver lifts off. Recordings the game does not ship are synthesised per set (see
// `_synth_layer`). A Node3D so that positional players follow the car; the players are children.
#include "core/roster/vehicles.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/node_3d.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioStreamPlayer;
class AudioStreamPlayer3D;

class EngineSound : public Node3D {
public:
    static constexpr const char* FOLDER = "assets/sounds/engine/%s.wav";
    static const std::vector<std::string> FILES;
    static const std::vector<double> FILE_HZ;
    static constexpr double IDLE_HZ = 42.0;
    static constexpr double TOP_HZ = 92.0;
    static constexpr double OFF_THROTTLE_DB = -5.0;
    static constexpr double RPM_QUIET_DB = -5.0;
    static constexpr double SHIFT_TIME = 0.12;
    static constexpr double SHIFT_DB = -3.5;
    static constexpr double SHIFT_RPM_LOW = 0.38;
    static constexpr double SHIFT_RPM_HIGH = 0.62;
    static constexpr double SHIFT_FALL = 7.0;
    static constexpr double SHIFT_HYSTERESIS = 0.12;
    static constexpr double REVERSE_FULL_SPEED = 0.3;
    static constexpr double REVERSE_MAX_RPM = 0.7;
    static constexpr double FREE_REV_AFTER = 0.3;
    static constexpr double STAND_REV_RPM = 0.4;
    static constexpr double IDLE_WOBBLE = 0.012;
    static constexpr double OPPONENT_DETUNE = 0.025;
    static constexpr double OPPONENT_UNIT_SIZE = 5.0;
    static constexpr double OPPONENT_MAX_DB = -4.0;
    static constexpr double OPPONENT_MAX_DISTANCE = 120.0;

    struct Recording {
        std::vector<std::string> files;
        std::vector<double> base_hz;
        double range_low = 0.0, range_high = 0.0;
        std::string coast_file;
        double coast_hz = 0.0;
    };
    static const std::map<std::string, Recording> RECORDINGS;

    // What the last update asked of one player (for tests and meters).
    struct PlayerState {
        bool playing = false;
        double level_db = 0.0;
        double pitch = 1.0;
    };

    explicit EngineSound(std::string name = "EngineSound");
    ~EngineSound() override;

    double volume_db = 0.0;
    double pitch = 1.0;
    int gears = 5;
    double rpm = 0.0;
    double fade = 1.0;

    virtual void setup(bool positional, const VehicleRow& vehicle);
    virtual void update(double speed_ratio, double throttle, bool on_ground, double delta);

    // A looping copy of a 16-bit clip without a click at the seam (40 ms crossfade, at most a
    // quarter of the clip); any other clip just loops over its whole length.
    static std::shared_ptr<AudioClip> _seamless_loop(const AudioClip& clip);
    // The engine loop the game uses when a recording is not shipped: a firing tone at `base_hz`
    // with the set's character (harmonics, firing pulses, intake noise), or the coast loop's
    // softer burble; fixed seed per set and layer.
    static std::shared_ptr<AudioClip> _synth_layer(const std::string& set, double base_hz, int layer, bool coast);

    // Next gear of the virtual gearbox for a speed ratio, and the gearbox's rpm target.
    static int next_gear(int gear, int gears, double speed);
    static double gearbox_target(int gear, int gears, double speed, bool reversing);

    int get_gear() const { return _gear; }
    double get_load() const { return _load; }
    double get_shift_timer() const { return _shift_timer; }
    double get_driving_mix() const { return _driving_mix; }
    double get_running_time() const { return _running_time; }
    void set_running_time(double t) { _running_time = t; }
    int get_layer_count() const { return int(_layers.size()); }
    const PlayerState& get_layer_state(int i) const { return _layer_state[size_t(i)]; }
    bool has_coast() const { return _coast.has_value(); }
    const PlayerState& get_coast_state() const { return _coast_state; }
    const std::string& get_recording() const { return _recording; }

protected:
    // One plain or positional player.
    struct Voice {
        AudioStreamPlayer* plain = nullptr;
        AudioStreamPlayer3D* positional = nullptr;
        void set(double level_db, double pitch_scale);
        bool is_playing() const;
        void play_random();  // from a random place in its clip
        void stop();
    };
    Voice _make_voice(const std::shared_ptr<const AudioStream>& stream, bool positional, double unit_size, double max_db,
                      double max_distance, const std::string& name);
    // Applies weight, playback ratio and level (the shared setting rule).
    static void _set_voice(Voice& v, PlayerState& state, double weight, double ratio, double level_db);
    void _stop_all();
    void _advance_common(double speed_ratio, double throttle, bool on_ground, double delta, double& speed, double& gas,
                         bool& reversing);

    int _gear = 0;
    double _shift_timer = 0.0;
    double _load = 0.0;
    double _air_time = 0.0;
    double _running_time = 0.0;
    std::string _recording;
    std::vector<double> _base_hz;
    double _range_low = IDLE_HZ, _range_high = TOP_HZ;
    double _response = 1.0;
    double _mix_db = 0.0;
    double _driving_mix = 0.0;
    std::optional<Voice> _coast;
    double _coast_hz = 0.0;
    std::optional<double> _smoothed_speed;
    double _smoothed_accel = 0.0;
    std::vector<Voice> _layers;
    std::vector<PlayerState> _layer_state;
    PlayerState _coast_state;
};
