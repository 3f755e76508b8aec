#include "engine/audio/audio_stream_player.h"

#include "engine/scene/scene_tree.h"

AudioStreamPlayer::AudioStreamPlayer(std::string name) : Node(std::move(name)) {}

AudioStreamPlayer::~AudioStreamPlayer() { _playback.stop(); }

VoiceParams AudioStreamPlayer::_params() const {
    VoiceParams p;
    p.bus = _bus;
    p.volume_db = _volume_db;
    p.pitch_scale = _pitch;
    p.paused = _stream_paused || !can_process();
    return p;
}

void AudioStreamPlayer::_sync() { _playback.update(_params()); }

void AudioStreamPlayer::set_volume_db(double db) {
    _volume_db = db;
    _sync();
}
void AudioStreamPlayer::set_pitch_scale(double p) {
    _pitch = p > 0.0 ? p : 0.01;
    _sync();
}
void AudioStreamPlayer::set_bus(const std::string& bus) {
    _bus = bus;
    _sync();
}
void AudioStreamPlayer::set_stream_paused(bool on) {
    _stream_paused = on;
    _sync();
}

void AudioStreamPlayer::play(double from_position) {
    if (!is_inside_tree() || !_stream) return;
    _playback.start(_stream, _params(), from_position, this, [this] { finished.emit(); });
}

void AudioStreamPlayer::stop() { _playback.stop(); }
bool AudioStreamPlayer::is_playing() const { return _playback.is_playing(); }
double AudioStreamPlayer::get_playback_position() const { return _playback.get_position(); }

void AudioStreamPlayer::_enter_tree() {
    // Every frame, paused or not, so the voice follows the tree's pause state.
    _frame_hook = get_tree()->process_frame.connect(this, [this] { _sync(); });
}

void AudioStreamPlayer::_exit_tree() {
    get_tree()->process_frame.disconnect(_frame_hook);
    _frame_hook = 0;
    _playback.stop();
}
