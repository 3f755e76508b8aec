/*
 * Derives a stream's length from its view: 44100 frames at 22050 Hz last 2 seconds, and a rate of
 * 0 gives 0.
 */
#include "engine/audio/audio_stream.h"

double AudioStream::get_length() const {
    PcmView v = view();
    return v.rate > 0.0 ? double(v.frames) / v.rate : 0.0;
}
