#pragma once
// The heads-up item bar of one car: three item cards (the selected one larger and framed), a
// roll of icons while a fresh item is still being drawn, the uses left, and under the cards the
// seconds left of a shield or flame coat. Redrawn every frame, since its icons move. Without a
// car and with `only_kind` set it is a plain icon painter for one item or special key (the
// vehicle select's row icons). Icons come from "assets/ui/items/<key>.svg"; a key without a
// picture is drawn here with shapes.
#include "engine/scene/node_ref.h"
#include "engine/ui/control.h"

#include <array>
#include <memory>
#include <string>

class ArcadeCar;
class Texture;

class ItemBar : public Control {
public:
    static constexpr Color YELLOW{1.0f, 0.76f, 0.18f, 1.0f};
    static constexpr std::array<const char*, 8> ROLL_ICONS = {"rocket", "bomb",    "shield", "flames",
                                                              "turbo",  "oelspur", "korken", "blitzer"};
    static constexpr const char* ICON_PATTERN = "assets/ui/items/%s.svg";
    static constexpr const char* LOGO = "assets/ui/kordal_logo.png";
    // The logo's first letter: this share of its width from the left, over its full height.
    static constexpr double LOGO_LETTER = 58.0 / 426.3;
    static constexpr double BOX = 58.0;
    static constexpr double SMALL_BOX = 46.0;

    explicit ItemBar(std::string name = "ItemBar");

    NodeRef<ArcadeCar> car;
    double box = BOX;
    std::string only_kind;
    double _time = 0.0;

    // Puts a bar for `for_car` where a placeholder label of a heads-up display stands (its left
    // offset, 4 px below its top), adds it to the label's parent and hides the label.
    static ItemBar* replace(Control* label, ArcadeCar* for_car, bool small = false);

    // What slot i shows now: its icon key (empty for an empty slot), the number written on it
    // (empty for none), and whether it is the chosen, enlarged card.
    std::string slot_icon(int slot) const;
    std::string slot_count(int slot) const;
    bool is_chosen(int slot) const;
    // The line under the cards ("Schutz 3 s"), empty when neither power is on.
    std::string status_text() const;
    // The key whose drawing stands for `key` ("turbo5" shows "turbo").
    static std::string icon_key(const std::string& key);
    // The icon picture of a key, looked up once per key for the whole run (misses included).
    static std::shared_ptr<Texture> art(const std::string& key);
    // Forgets the looked-up pictures (tests that take the pictures away).
    static void forget_art();

    void _process(double delta) override;

protected:
    void _draw() override;

private:
    // Draws the icon of `key` centred on c with radius r; false when nothing was drawn.
    bool _icon(const std::string& key, Vec2 c, double r);
    bool _shape(const std::string& key, Vec2 c, double r);
    void _card(const Rect2& r, bool chosen);
    std::shared_ptr<StyleBoxFlat> _cards[2];
};
