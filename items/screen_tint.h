#pragma once
// Screen effects on one player's display: a coloured veil that fades out (smoke, sand, the faint
// red of a homing rocket; several may overlap), and the white blinding of a speed-camera flash,
// of which a display shows only one at a time.
#include "engine/ui/color_rect.h"

#include <string>

class ScreenTint : public ColorRect {
public:
    ScreenTint(const Color& color, double seconds);
    double left() const { return _left; }
    void _process(double delta) override;

private:
    double _seconds, _left;
    float _alpha;
};

// White glare that burns out from the middle: a full-screen rectangle drawn by the canvas program
// `materials/flash_blind`, whose "progress" runs from 0 to 1 over its time.
class FlashBlind : public ColorRect {
public:
    static constexpr const char* NAME = "WeaponFlashBlind";
    static constexpr const char* PROGRAM = "materials/flash_blind";
    explicit FlashBlind(double seconds);
    double progress() const { return _progress; }
    void _process(double delta) override;

private:
    double _seconds, _progress = 0.0;
    std::shared_ptr<ShaderMaterial> _glare;
};
