/*
 * Holds one voice id and forwards to the audio server while it is nonzero. The server calls the
 * callback set in `start` from its `poll`; that clears the id and then runs the player's own
 * function.
 */
#include "engine/audio/audio_playback.h"

void AudioPlayback::start(const AudioStreamRef& stream, const VoiceParams& params, double from_seconds, const Object* owner,
                          std::function<void()> on_finished) {
    stop();
    AudioServer& s = AudioServer::singleton();
    _voice = s.play(stream, params, from_seconds);
    if (_voice == 0) return;
    _on_finished = std::move(on_finished);
    // Only the voice started last reports: stopping a voice drops its callback on the server.
    ObjectId id = owner ? owner->get_instance_id() : ObjectId{};
    s.set_finished_callback(_voice, [this, id] {
        if (id && !Object::is_valid(id)) return;
        _voice = 0;
        // Moved out before the call, since the function may call `start` again, which assigns
        // `_on_finished` while the old one is still running.
        std::function<void()> fn = std::move(_on_finished);
        if (fn) fn();
    });
}

void AudioPlayback::update(const VoiceParams& params) {
    if (_voice) AudioServer::singleton().set_params(_voice, params);
}

void AudioPlayback::stop() {
    if (_voice) AudioServer::singleton().stop(_voice);
    _voice = 0;
}

bool AudioPlayback::is_playing() const { return _voice != 0 && AudioServer::singleton().is_playing(_voice); }

double AudioPlayback::get_position() const { return _voice ? AudioServer::singleton().get_position(_voice) : 0.0; }
