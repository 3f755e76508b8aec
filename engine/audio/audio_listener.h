#pragma once
// The ear of one viewport: where positional sounds are heard from. Any camera or viewport can own
// one; it registers itself with the audio server while it exists. With several listeners (split
// screen) each positional sound is heard from the listener it is loudest at.
#include "engine/core/math.h"

class AudioListener {
public:
    AudioListener();
    ~AudioListener();
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    // World transform; the listener looks along its -Z axis with +X to its right.
    void set_transform(const Transform3D& t) { _transform = t; }
    const Transform3D& get_transform() const { return _transform; }
    void set_enabled(bool on) { _enabled = on; }
    bool is_enabled() const { return _enabled; }

private:
    Transform3D _transform;
    bool _enabled = true;
};
