/*
 * Plays the mixer's output through an SDL audio device. Opening starts SDL's audio subsystem, then
 * a stereo float device whose callback pulls frames from the mixer. The two steps are tracked
 * apart, so a failed open can be tried again and closing undoes just what succeeded.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/audio_mixer.h"

#include <SDL.h>

#include <cstdio>

namespace {

void sdl_callback(void* user, Uint8* stream, int len) {
    // SDL passes a length in bytes and a stereo float frame takes 8, so 4096 bytes ask for 512
    // frames.
    static_cast<AudioMixer*>(user)->mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

}  // namespace

bool AudioDevice::open(AudioMixer* mixer, int mix_rate) {
    if (_id != 0) return true;
    if (!_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "Audio: no sound system (%s); using the null device\n", SDL_GetError());
            return false;
        }
        _subsystem = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = mix_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = sdl_callback;
    // The callback keeps this raw pointer, so the mixer must outlive the open device.
    want.userdata = mixer;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the device really wants.
    _id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_id == 0) {
        std::fprintf(stderr, "Audio: cannot open a sound device (%s); using the null device\n", SDL_GetError());
        return false;
    }
    // SDL opens devices paused; without this call the callback would not run.
    SDL_PauseAudioDevice(_id, 0);
    return true;
}

void AudioDevice::close() {
    if (_id != 0) {
        SDL_CloseAudioDevice(_id);
        _id = 0;
    }
    if (_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
    }
}
