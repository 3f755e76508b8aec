#pragma once
// The voice behind a player node: starts, updates and stops it on the audio server and turns the
// mixer's end report into a call on the main thread (not after the owner is gone).
#include "engine/audio/audio_server.h"
#include "engine/core/object.h"

#include <functional>

class AudioPlayback {
public:
    ~AudioPlayback() { stop(); }
    // Stops what was playing and starts the stream; `on_finished` runs when it reaches its end,
    // only while `owner` lives.
    void start(const AudioStreamRef& stream, const VoiceParams& params, double from_seconds, const Object* owner,
               std::function<void()> on_finished);
    void update(const VoiceParams& params);
    void stop();
    bool is_playing() const;
    double get_position() const;

private:
    AudioServer::VoiceId _voice = 0;
    // Kept here, so that the server's callback holds two words and starting a voice allocates
    // nothing (an engine's layers start and stop all through a race).
    std::function<void()> _on_finished;
};
