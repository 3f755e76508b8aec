#pragma once
// The card of one player slot on the join screen: "SPIELER n" in the player's colour, a device
// picture, a big state line and a detail line. Waiting, its border and state text pulse; ready,
// it takes the player's colour and can pop once.
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "menus/device_icon.h"

#include <memory>
#include <string>

class PlayerCard : public PanelContainer {
public:
    static constexpr double WIDTH = 430.0;
    static constexpr double HEIGHT = 290.0;
    static inline const Color DETAIL_COLOR{0.78f, 0.8f, 0.82f, 1.0f};
    static inline const Color WAITING_BG{0.05f, 0.06f, 0.09f, 0.82f};

    PlayerCard(int number, const Color& color);

    void show_waiting(const std::string& prompt, const std::string& detail, std::shared_ptr<Texture> glyph = nullptr);
    void show_ready(const std::string& kind, const std::string& device_name, bool changed);

    bool is_waiting() const { return _waiting; }
    Label* tag() const { return _tag; }
    Label* state() const { return _state; }
    Label* detail() const { return _detail; }
    DeviceIcon* icon() const { return _icon; }
    const StyleBoxFlat& style() const { return *_style; }

protected:
    void _process(double delta) override;

private:
    void _pulse();
    Color _color;
    std::shared_ptr<StyleBoxFlat> _style;
    Label* _tag = nullptr;
    DeviceIcon* _icon = nullptr;
    Label* _state = nullptr;
    Label* _detail = nullptr;
    bool _waiting = true;
    double _clock = 0.0;
};
