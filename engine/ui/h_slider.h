#pragma once
// A horizontal slider: a track ("slider"), its filled part ("grabber_area") and a round grabber.
#include "engine/ui/slider.h"

class HSlider : public Slider {
public:
    explicit HSlider(std::string name = "HSlider") : Slider(std::move(name)) {}
    const char* get_theme_type() const override { return "HSlider"; }
    // Centre of the grabber in local pixels.
    Vec2 grabber_centre() const;

protected:
    Vec2 _get_minimum_size() const override;
    void _draw() override;
    void _gui_input(const InputEvent& e) override { _slider_input(e); }
    double _value_at(Vec2 local) const override;
    std::unique_ptr<Node> _copy_self() const override;
};
