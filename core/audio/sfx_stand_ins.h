#pragma once
// Synthesised stand-ins for the sample files of the sound table (impacts, explosions, menu clicks,
// the victory melody), used when the game ships no file of that name. Same format and
// normalisation as SoundSynth; each file name has its own fixed seed.
#include "engine/audio/audio_clip.h"

#include <memory>
#include <string>

class SfxStandIns {
public:
    // The stand-in for a file name of the table, or none for a name it does not know.
    static std::shared_ptr<AudioClip> make(const std::string& file_name);
};
