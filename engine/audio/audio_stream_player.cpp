/*
 * Passes the name on; playback itself comes from the shared base over `Node`.
 */
#include "engine/audio/audio_stream_player.h"

AudioStreamPlayer::AudioStreamPlayer(std::string name) : AudioStreamPlayerBase<Node>(std::move(name)) {}
