#pragma once
// A plain (non-positional) sound player node. It plays while it is inside the tree; it pauses with
// the tree unless its process mode lets it run while paused (PROCESS_MODE_ALWAYS keeps sounds going
// over a pause), and stops when it leaves the tree.
#include "engine/audio/audio_stream_player_base.h"

class AudioStreamPlayer : public AudioStreamPlayerBase<Node> {
public:
    explicit AudioStreamPlayer(std::string name = "AudioStreamPlayer");
};
