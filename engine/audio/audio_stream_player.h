#pragma once
// A plain (non-positional) sound player node. It plays while it is inside the tree; it pauses with
// the tree unless its process mode lets it run while paused (PROCESS_MODE_ALWAYS keeps sounds going
// over a pause), and stops when it leaves the tree.
#include "engine/audio/audio_playback.h"
#include "engine/scene/node.h"

class AudioStreamPlayer : public Node {
public:
    explicit AudioStreamPlayer(std::string name = "AudioStreamPlayer");
    ~AudioStreamPlayer() override;

    // Reached the end of a stream that does not loop.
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

    // From `from_position` seconds; only inside a tree.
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
    AudioPlayback _playback;
    ConnectionId _frame_hook = 0;
};
