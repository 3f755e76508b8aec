#pragma once
// The small look the online screens share: buttons with a drawn icon beside or instead of a word,
// rows of an icon (or an item picture) and a text, and rounded flat panels. Static builders only:
// each returns new controls for the caller to place.
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/style_box_flat.h"

#include <functional>
#include <memory>
#include <string>

class UI {
public:
    static inline const Color GELB{1.0f, 0.76f, 0.18f, 1.0f};
    static inline const Color BLASS{1.0f, 1.0f, 1.0f, 0.55f};
    static inline const Color WEISS{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr double KNOPF_MIN = 62.0;
    static constexpr double KNOPF_RAND = 44.0;
    static constexpr const char* ITEM_BILD = "assets/ui/items/%s.svg";

    static std::unique_ptr<Button> knopf(const std::string& symbol, const std::string& text,
                                         std::function<void()> aktion, int groesse = 24,
                                         const Color& farbe = WEISS, const std::string& tipp = "");
    static void knopf_setzen(Button* b, const std::string& symbol, const std::string& text,
                             const Color& farbe = WEISS);
    static std::unique_ptr<HBoxContainer> symbol_text(const std::string& symbol, const std::string& text,
                                                      int groesse = 20, const Color& farbe = WEISS);
    static std::unique_ptr<HBoxContainer> item_text(const std::string& art, const std::string& text,
                                                    int groesse = 20, const Color& farbe = WEISS);
    // The first existing "assets/ui/<name>.png|webp|jpg", else "assets/ui/<fallback>.jpg"; empty when none.
    static std::string bild_pfad(const std::string& name, const std::string& fallback = "");
    // Adds to `parent` a full-screen picture that covers the screen with its aspect kept (the menus'
    // own gradient when it is missing) and over it a veil of the online screens' dark blue.
    static void hintergrund(Control* parent, const std::string& name, const std::string& fallback, double schleier);
    static std::shared_ptr<StyleBoxFlat> stil(const Color& farbe, const Color& rand, double breite = 2,
                                              double ecke = 14);
};
