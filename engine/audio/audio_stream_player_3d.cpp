#include "engine/audio/audio_stream_player_3d.h"

#include "engine/scene/scene_tree.h"

AudioStreamPlayer3D::AudioStreamPlayer3D(std::string name) : Node3D(std::move(name)) {}

AudioStreamPlayer3D::~AudioStreamPlayer3D() { _playback.stop(); }

VoiceParams AudioStreamPlayer3D::_params() const {
    VoiceParams p;
    p.bus = _bus;
    p.volume_db = _volume_db;
    p.pitch_scale = _pitch;
    p.paused = _stream_paused || !can_process();
    p.positional = true;
    p.position = is_inside_tree() ? get_global_position() : get_position();
    p.unit_size = _unit_size;
    p.max_db = _max_db;
    p.max_distance = _max_distance;
    return p;
}

void AudioStreamPlayer3D::_sync() { _playback.update(_params()); }

void AudioStreamPlayer3D::set_volume_db(double db) {
    _volume_db = db;
    _sync();
}
void AudioStreamPlayer3D::set_pitch_scale(double p) {
    _pitch = p > 0.0 ? p : 0.01;
    _sync();
}
void AudioStreamPlayer3D::set_bus(const std::string& bus) {
    _bus = bus;
    _sync();
}
void AudioStreamPlayer3D::set_stream_paused(bool on) {
    _stream_paused = on;
    _sync();
}
void AudioStreamPlayer3D::set_unit_size(double m) {
    _unit_size = m > 0.001 ? m : 0.001;
    _sync();
}
void AudioStreamPlayer3D::set_max_db(double db) {
    _max_db = db;
    _sync();
}
void AudioStreamPlayer3D::set_max_distance(double m) {
    _max_distance = m > 0.0 ? m : 0.0;
    _sync();
}

void AudioStreamPlayer3D::play(double from_position) {
    if (!is_inside_tree() || !_stream) return;
    _playback.start(_stream, _params(), from_position, this, [this] { finished.emit(); });
}

void AudioStreamPlayer3D::stop() { _playback.stop(); }
bool AudioStreamPlayer3D::is_playing() const { return _playback.is_playing(); }
double AudioStreamPlayer3D::get_playback_position() const { return _playback.get_position(); }

void AudioStreamPlayer3D::_enter_tree() {
    // Every frame, paused or not: the voice follows the node's place and the tree's pause state.
    _frame_hook = get_tree()->process_frame.connect(this, [this] { _sync(); });
}

void AudioStreamPlayer3D::_exit_tree() {
    get_tree()->process_frame.disconnect(_frame_hook);
    _frame_hook = 0;
    _playback.stop();
}
