/*
 * Ties a node to one voice: `play` starts it with the current parameters, and while the node is in
 * the tree a frame hook sends them again each frame. Setters store a value and sync at once, which
 * does nothing without a voice, so they can be used before playing. Leaving the tree removes the
 * hook and stops the sound.
 */
#include "engine/audio/audio_stream_player_base.h"

#include "engine/scene/scene_tree.h"

template <class NodeBase>
AudioStreamPlayerBase<NodeBase>::AudioStreamPlayerBase(std::string name) : NodeBase(std::move(name)) {}

template <class NodeBase>
AudioStreamPlayerBase<NodeBase>::~AudioStreamPlayerBase() {
    _playback.stop();
}

template <class NodeBase>
VoiceParams AudioStreamPlayerBase<NodeBase>::_params() const {
    VoiceParams p;
    p.bus = _bus;
    p.volume_db = _volume_db;
    p.pitch_scale = _pitch;
    // The voice pauses by its own switch or when the node may not process, as in a paused tree.
    p.paused = _stream_paused || !this->can_process();
    return p;
}

template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::_sync() {
    _playback.update(_params());
}

template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::set_volume_db(double db) {
    _volume_db = db;
    _sync();
}
template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::set_pitch_scale(double p) {
    // Zero, negative or NaN pitch becomes 0.01, the lowest the server accepts.
    _pitch = p > 0.0 ? p : 0.01;
    _sync();
}
template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::set_bus(const std::string& bus) {
    _bus = bus;
    _sync();
}
template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::set_stream_paused(bool on) {
    _stream_paused = on;
    _sync();
}

template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::play(double from_position) {
    if (!this->is_inside_tree() || !_stream) return;
    // The node passes itself as owner, so the signal is not emitted once it has been destroyed.
    _playback.start(_stream, _params(), from_position, this, [this] { finished.emit(); });
}

template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::stop() {
    _playback.stop();
}
template <class NodeBase>
bool AudioStreamPlayerBase<NodeBase>::is_playing() const {
    return _playback.is_playing();
}
template <class NodeBase>
double AudioStreamPlayerBase<NodeBase>::get_playback_position() const {
    return _playback.get_position();
}

template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::_enter_tree() {
    // Every frame, paused or not, so the voice follows the tree's pause state (and a positional
    // player's place).
    _frame_hook = this->get_tree()->process_frame.connect(this, [this] { _sync(); });
}

template <class NodeBase>
void AudioStreamPlayerBase<NodeBase>::_exit_tree() {
    this->get_tree()->process_frame.disconnect(_frame_hook);
    _frame_hook = 0;
    _playback.stop();
}

// The template's bodies are in a .cpp, so each node base in use needs its instantiation here, or
// linking fails.
template class AudioStreamPlayerBase<Node>;
template class AudioStreamPlayerBase<Node3D>;
