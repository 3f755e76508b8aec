#pragma once
// The sound card through SDL: 48 kHz stereo float, the mixer's `mix` as the callback.
// Kept apart from the rest of the server so SDL's headers stay out of game code.
#include <cstdint>

class AudioMixer;

class AudioDevice {
public:
    ~AudioDevice() { close(); }
    // False (with a line on stderr) when SDL has no sound system or the device cannot be opened.
    bool open(AudioMixer* mixer, int mix_rate);
    void close();
    bool is_open() const { return _id != 0; }

private:
    uint32_t _id = 0;
    bool _subsystem = false;
};
