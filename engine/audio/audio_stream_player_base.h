#pragma once
// What both sound player nodes share: the stream, its level, pitch, bus and pause switch, and the
// voice that follows them while the node is in the tree. `NodeBase` is Node for the plain player
// and Node3D for the positional one, which adds its place and fall-off in _params().
#include "engine/audio/audio_playback.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"

#include <string>

template <class NodeBase>
class AudioStreamPlayerBase : public NodeBase {
public:
    explicit AudioStreamPlayerBase(std::string name);
    ~AudioStreamPlayerBase() override;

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

protected:
    // The voice's settings as they are now.
    virtual VoiceParams _params() const;
    void _sync();

private:
    AudioStreamRef _stream;
    double _volume_db = 0.0;
    double _pitch = 1.0;
    std::string _bus = "Master";
    bool _stream_paused = false;
    AudioPlayback _playback;
    ConnectionId _frame_hook = 0;
};

extern template class AudioStreamPlayerBase<Node>;
extern template class AudioStreamPlayerBase<Node3D>;
