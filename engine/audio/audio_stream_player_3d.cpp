/*
 * Adds place and distance settings to the parameters the shared base builds; the base calls
 * `_params` on play and on each sync, so a moving node is followed.
 */
#include "engine/audio/audio_stream_player_3d.h"

AudioStreamPlayer3D::AudioStreamPlayer3D(std::string name) : AudioStreamPlayerBase<Node3D>(std::move(name)) {}

VoiceParams AudioStreamPlayer3D::_params() const {
    VoiceParams p = AudioStreamPlayerBase<Node3D>::_params();
    p.positional = true;
    // Outside the tree the node's local position is used instead of the global one.
    p.position = is_inside_tree() ? get_global_position() : get_position();
    p.unit_size = _unit_size;
    p.max_db = _max_db;
    p.max_distance = _max_distance;
    return p;
}

void AudioStreamPlayer3D::set_unit_size(double m) {
    // Keeps the size above zero, as the fall-off divides by distance relative to it; NaN also ends
    // up as 0.001.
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
