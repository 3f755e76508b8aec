#pragma once
// A positional sound player node: heard from the listeners with distance fall-off and panning.
// Full level within `unit_size` metres, then falling as unit_size / distance, capped at `max_db`,
// silent beyond `max_distance` (0: no cut-off). Pauses with the tree like AudioStreamPlayer.
#include "engine/audio/audio_stream_player_base.h"

class AudioStreamPlayer3D : public AudioStreamPlayerBase<Node3D> {
public:
    explicit AudioStreamPlayer3D(std::string name = "AudioStreamPlayer3D");

    void set_unit_size(double metres);
    double get_unit_size() const { return _unit_size; }
    void set_max_db(double db);
    double get_max_db() const { return _max_db; }
    void set_max_distance(double metres);
    double get_max_distance() const { return _max_distance; }

protected:
    VoiceParams _params() const override;

private:
    double _unit_size = 10.0;
    double _max_db = 3.0;
    double _max_distance = 0.0;
};
