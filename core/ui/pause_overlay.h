#pragma once
// How a race or battle opens the pause overlay, which lives higher up with the menus: the menus
// fill `open` in at start-up. The overlay becomes a child of `scene_root`, made on the first call
// and reused after that; `other_text` is its second button ("Andere Strecke", "Andere Arena",
// "Grand Prix abbrechen"). Unset (tools, tests without menus), pausing does nothing.
#include <functional>
#include <string>

class Node;

struct PauseOverlay {
    static inline std::function<void(Node* scene_root, const std::string& other_text)> open;
};
