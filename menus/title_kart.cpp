/*
 * Draws the title's kart and its smoke by hand as textured quads. Every frame _process moves the
 * emitters to the tyres and asks for a redraw, then _draw reads their particles, paints them and
 * puts the turned picture on top. The emitters are ordinary children found by type on each call,
 * so there is no separate list to keep in step.
 */
#include "menus/title_kart.h"

#include "engine/render/gradient.h"
#include "toolkit/special_fx.h"

#include <algorithm>
#include <cmath>

std::vector<CpuParticles2D*> TitleKart::smoke() const {
    std::vector<CpuParticles2D*> out;
    for (Node* c : get_children())
        if (auto* p = dynamic_cast<CpuParticles2D*>(c)) out.push_back(p);
    return out;
}

void TitleKart::add_smoke() {
    // Any emitter already among the children makes a second call do nothing.
    if (!smoke().empty()) return;
    auto tex = SpecialFx::texture("smoke_07");
    for (int i = 0; i < 2; ++i) {
        auto* p = create_child<CpuParticles2D>("Reifenrauch");
        p->set_texture(tex);
        // Falls back to a 128 pixel quad when the texture is missing or has no width; _draw then
        // skips the puffs if there is no texture.
        p->set_quad_size(tex && tex->get_width() > 0 ? Vec2(tex->get_width(), tex->get_height()) : Vec2(128.0));
        p->set_amount(26);
        p->set_lifetime(1.3);
        p->set_emission_shape(CpuParticleSystem::EmissionShape::RECTANGLE);
        p->set_direction(Vec2(-1.0, -0.35));
        p->set_spread(28.0);
        p->set_gravity(Vec2(0.0, -28.0));  // screen y points down: this rises
        p->set_initial_velocity_min(14.0);
        p->set_initial_velocity_max(150.0);
        p->set_angle_min(0.0);
        p->set_angle_max(360.0);
        p->set_color_ramp(Gradient::create(Color(0.95f, 0.95f, 0.95f, 0.8f), Color(0.8f, 0.8f, 0.82f, 0.0f)));
        p->set_emitting(true);
    }
    _place_smoke();
}

void TitleKart::_place_smoke() {
    // The picture's size is known only after layout, so the tyres are found again each frame.
    const Vec2 size = get_size();
    const double w = size.x;
    // Tyre positions as shares of the width: a kart 600 wide puts the emitters at x 60 and 336,
    // both at 88 % of the height.
    const double at[2] = {0.10, 0.56};
    int i = 0;
    for (CpuParticles2D* p : smoke()) {
        p->set_position(Vec2(at[i++ % 2] * size.x, 0.88 * size.y));
        p->set_emission_rect_extents(Vec2(0.1 * w, 4.0));
        // Puffs grow with the kart: at a width of 600 the scale runs from 0.32 to 0.84.
        p->set_scale_amount_min(0.16 * w / 300.0);
        p->set_scale_amount_max(0.42 * w / 300.0);
    }
}

void TitleKart::calm_smoke() {
    for (CpuParticles2D* p : smoke()) {
        p->set_amount(12);
        p->set_initial_velocity_max(34.0);
        p->set_initial_velocity_min(std::min(14.0, 34.0));
    }
}

// With left at 0, a puff at x 30 shows fully, at 10 by half and at -10 not at all.
double TitleKart::edge_fade(double x, double left) {
    return std::clamp((x - left + EDGE_OUT) / EDGE_FADE, 0.0, 1.0);
}

void TitleKart::_process(double) {
    _place_smoke();
    queue_redraw();
}

void TitleKart::_draw() {
    // Smoke first, so the kart covers the puffs at the tyres.
    const double slot_left = -get_position().x;
    for (CpuParticles2D* p : smoke()) {
        const auto& tex = p->get_texture();
        const auto& parts = p->get_particles();
        const Vec2 quad = p->get_quad_size();
        for (int i = 0; i < int(parts.size()); ++i) {
            if (!parts[i].active) continue;
            const Vec2 at = p->get_particle_position(i);
            const double a = p->get_particle_angle(i), s = p->get_particle_scale(i);
            const Vec2 half = quad * (0.5 * s);
            const double c = std::cos(a), sn = std::sin(a);
            Vec2 corners[4];
            // Corners run clockwise from the top left, relative to the puff's centre, and are then
            // turned by its angle.
            const Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
            for (int k = 0; k < 4; ++k)
                corners[k] = at + Vec2(local[k].x * c - local[k].y * sn, local[k].x * sn + local[k].y * c);
            Color color = parts[i].color;
            // The fade is measured halfway between the puff's centre and its unturned left side.
            color.a *= float(edge_fade(at.x - 0.5 * half.x, slot_left));
            if (tex && color.a > 0.0f) draw_texture_quad(tex, corners, color);
        }
    }
    const auto& tex = get_texture();
    // Without a picture the smoke above is still drawn.
    if (!tex) return;
    const Vec2 size = get_size();
    const Vec2 pivot = get_pivot_offset();
    // Each corner is turned about the pivot, so the pivot stays put and a tilt of 0 gives the
    // plain box.
    const double c = std::cos(tilt), s = std::sin(tilt);
    const Vec2 box[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
    Vec2 corners[4];
    for (int k = 0; k < 4; ++k) {
        Vec2 d = box[k] - pivot;
        corners[k] = pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    draw_texture_quad(tex, corners, Color(1, 1, 1, 1));
}
