#pragma once
// What the menu overlays share: a themed root over the whole screen, a black dimming, and a
// centred panel kept within the window height, with margins and a vertical box for the content;
// and their centred labels and gold headings.
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"

#include <string>

class OverlayPanel {
public:
    static inline const Color GOLD{1.0f, 0.76f, 0.18f, 1.0f};
    // The content box (10 px spacing) of a new panel under `layer`.
    static VBoxContainer* build(Node* layer, double dim, double margin, double min_width = 0.0);
    static Label* centred(Node* parent, const char* name, const std::string& text, int size, double opacity = 1.0);
    // A centred heading in gold, in the title face when the theme has one.
    static Label* heading(Node* parent, const std::string& text, int size);
};
