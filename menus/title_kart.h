#pragma once
// The kart picture of the title: drawn turned by `tilt` about its pivot (controls never rotate),
// and the tyre smoke of its emitter children drawn under it.
#include "engine/render/cpu_particles_2d.h"
#include "engine/ui/texture_rect.h"

#include <vector>

class TitleKart : public TextureRect {
public:
    TitleKart() : TextureRect("TitleKart") { set_mouse_filter(MOUSE_FILTER_IGNORE); }

    double tilt = 0.0;   // radians, positive turns clockwise on screen
    Vec2 shift{0.0};     // pixels from its place in the slot

    // The smoke emitters (children) as made for the drive-in.
    std::vector<CpuParticles2D*> smoke() const;
    // Adds the two emitters at the tyres (once).
    void add_smoke();
    // Calmer smoke for the idle phase.
    void calm_smoke();
    // How much of a puff whose soft edge is at x (kart pixels) shows when the slot's left edge is
    // at `left`: the puffs thin out over EDGE_FADE pixels and are gone EDGE_OUT pixels past the
    // edge, in the gap before the title beside the kart.
    static constexpr double EDGE_FADE = 40.0;
    static constexpr double EDGE_OUT = 10.0;
    static double edge_fade(double x, double left);

protected:
    void _draw() override;
    void _process(double delta) override;

private:
    void _place_smoke();
};
