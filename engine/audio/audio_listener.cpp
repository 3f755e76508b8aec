/*
 * Keeps the audio server's list of listeners in step with their lifetimes.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_server.h"

AudioListener::AudioListener() { AudioServer::singleton().add_listener(this); }
AudioListener::~AudioListener() { AudioServer::singleton().remove_listener(this); }
