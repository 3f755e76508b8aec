#pragma once
// A positional sound player node: heard from the listeners with distance fall-off and panning.
// Full level within `unit_size` metres, then falling as unit_size / distance, capped at `max_db`,
// silent beyond `max_distance` (0: no cut-off). Pauses with the tree like AudioStreamPlayer.
#include "engine/audio/audio_playback.h"
#include "engine/scene/node_3d.h"

class AudioStreamPlayer3D : public Node3D {
public:
    explicit AudioStreamPlayer3D(std::string name = "AudioStreamPlayer3D");
    ~AudioStreamPlayer3D() override;

    Signal<> finished;

    void set_stream(AudioStreamRef stream) { _stream = std::move(stream); }
    const AudioStreamRef& get_stream() const { return _stream; }
    void set_volume_db(double db);
    double get_volume_db() const { return _volume_db; }
    void set_pitch_scale(double p);
    double get_pitch_scale() const { return _pitch; }
    void set_bus(const std::string& bus);
    const std::string& get_bus() const { return _bus; }
    void set_stream_paused(bool on);
    bool get_stream_paused() const { return _stream_paused; }
    void set_unit_size(double metres);
    double get_unit_size() const { return _unit_size; }
    void set_max_db(double db);
    double get_max_db() const { return _max_db; }
    void set_max_distance(double metres);
    double get_max_distance() const { return _max_distance; }

    void play(double from_position = 0.0);
    void stop();
    bool is_playing() const;
    double get_playback_position() const;

    void _enter_tree() override;
    void _exit_tree() override;

private:
    VoiceParams _params() const;
    void _sync();

    AudioStreamRef _stream;
    double _volume_db = 0.0;
    double _pitch = 1.0;
    std::string _bus = "Master";
    bool _stream_paused = false;
    double _unit_size = 10.0;
    double _max_db = 3.0;
    double _max_distance = 0.0;
    AudioPlayback _playback;
    ConnectionId _frame_hook = 0;
};
