#pragma once
// The gantry over the road at the finish line: pillars, a crossbeam with "START / ZIEL", a text
// display on each face, three pairs of signal lamps for the countdown, chequered flags, light
// strips that flare when a car finishes and confetti for the winner. Its frame is the finish
// line's: X across the road, Y up, -Z along the curve. It builds itself on entering the tree and
// joins the group "start_lights", where the race finds it.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/standard_material.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <memory>
#include <string>

class Font;
class Label3D;
class OmniLight3D;

class StartLights : public Node3D {
public:
    static constexpr int LAMPS = 3;
    static constexpr const char* GROUP = "start_lights";
    static constexpr const char* FONT = "assets/fonts/LilitaOne-Regular.ttf";
    static inline const Color LAMP_OFF = Color::html("#263c46");
    static inline const Color LAMP_RED = Color::html("#ff5148");
    static inline const Color LAMP_GREEN = Color::html("#67ed9e");
    static inline const Color DISPLAY_COLOR = Color::html("#efcc87");
    static inline const Color FINISH_COLOR = Color::html("#f7e1a6");
    static constexpr double STRIP_REST = 0.12;
    static constexpr double STRIP_FLARE = 2.5;
    static constexpr double STRIP_FADE = 1.2;
    static constexpr double FINISH_TEXT_TIME = 2.2;

    explicit StartLights(std::string name = "StartLights") : Node3D(std::move(name)) {}

    // The snow look; set before the gantry enters the tree.
    bool winter = false;

    // The race's direction (+1 or -1); the lamps then fill from the drivers' left.
    void configure(double direction);
    // `red` lamp pairs lit (clamped to 0..3); `green` shows the start.
    void show_count(int red, bool green = false);
    // Greets a car crossing the line to finish; `place` counts from 1.
    void finish_arrival(int place);

    // What tests and the online client look at.
    bool is_built() const { return _built; }
    bool is_reversed() const { return _reverse; }
    bool has_started() const { return _started; }
    int red_count() const { return _count; }
    const std::shared_ptr<StandardMaterial>& lens_material(int pair) const { return _lens.at(size_t(pair)); }
    OmniLight3D* pair_light(int pair) const { return _lights.at(size_t(pair)); }
    const std::shared_ptr<StandardMaterial>& strip_material(int pillar) const { return _strips.at(size_t(pillar)); }
    Label3D* display(int face) const { return _displays.at(size_t(face)); }
    // Confetti bursts fired so far.
    int confetti_bursts() const { return _bursts; }
    // Whether the finish sequence is still running.
    bool is_greeting() const { return _finish_time >= 0.0; }

protected:
    void _enter_tree() override;
    void _process(double delta) override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    void _build();
    void _build_face(double face, const std::shared_ptr<Material>& dark, const std::shared_ptr<Material>& white,
                     const std::shared_ptr<Material>& sign_panel, const Color& sign_color,
                     const std::shared_ptr<Font>& font);
    void _build_lamps(const std::shared_ptr<Material>& metal, const std::shared_ptr<Material>& dark);
    void _build_winter(const std::shared_ptr<Material>& dark);
    void _set_display(const std::string& text, const Color& color);
    void _set_strips(double energy);
    void _confetti(double side);

    bool _built = false;
    bool _started = false;
    bool _reverse = false;
    int _count = 0;
    std::array<std::shared_ptr<StandardMaterial>, LAMPS> _lens{};
    std::array<OmniLight3D*, LAMPS> _lights{};
    std::array<std::shared_ptr<StandardMaterial>, 2> _strips{};
    std::array<Label3D*, 2> _displays{};
    double _finish_time = -1.0;  // seconds since the last arrival; below 0 when none runs
    int _bursts = 0;
};
