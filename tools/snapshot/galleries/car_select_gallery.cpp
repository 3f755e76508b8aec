/*
 * Registers eight scenes, four cases on each of two states of progress, and builds one when it is
 * asked for. The builder first puts progress, game settings and input devices into shared
 * singletons, then creates a Walk, which holds the vehicle select screen. Walk's _ready brings
 * that screen into the state of its case by calling the screen's own methods. As the singletons
 * are shared, the scene built last decides what they hold.
 */
#include "tools/snapshot/galleries/car_select_gallery.h"

#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/roster/vehicles.h"
#include "engine/scene/scene_registry.h"
#include "menus/car_select.h"
#include "tools/snapshot/galleries/track_select_gallery.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> devices;
    std::vector<std::string> vehicles;
    std::vector<bool> ready;
};

// Sets the screen to its case once it is ready.
class Walk : public Control {
public:
    explicit Walk(Case c) : Control("Galerie"), _case(std::move(c)) {
        set_anchors_preset(PRESET_FULL_RECT);
        set_mouse_filter(MOUSE_FILTER_IGNORE);
        _screen = create_child<CarSelect>();
    }
    void _ready() override {
        // Both bounds are needed: the ready list is empty in three of the cases. In "two", {false,
        // true} skips slot 0 and confirms slot 1.
        for (size_t i = 0; i < _case.ready.size() && i < _screen->slots().size(); ++i)
            if (_case.ready[i]) _screen->_confirm(_screen->slot(int(i)));
        // Browsing on to the first locked vehicle, as the arrows would.
        if (std::string(_case.name) == "locked" && !_screen->slots().empty()) {
            CarSelect::Slot& s = _screen->slot(0);
            // At most one step per listed vehicle, so the walk also ends when it meets no locked
            // one.
            for (size_t i = 0; i < Vehicles::LIST.size() && _screen->vehicle_open(s); ++i) _screen->_change(s, s.rows.front(), -1);
        }
    }

private:
    Case _case;
    CarSelect* _screen;
};

std::string gallery_records() { return (std::filesystem::temp_directory_path() / "quimo_car_select_galerie.cfg").string(); }

}  // namespace

void CarSelectGallery::register_scenes() {
    const std::vector<Case> cases = {
        {"one", {"keyboard"}, {"kart"}, {}},
        {"two", {"keyboard", "pad:0"}, {"racecar", "firetruck"}, {false, true}},
        {"locked", {"keyboard"}, {"racecar"}, {}},
        {"touch", {"touch"}, {"police"}, {}},
    };
    for (const Case& c : cases)
        for (bool open : {false, true}) {
            const std::string path = std::string(open ? OPEN_PREFIX : PREFIX) + "/" + c.name;
            // c is captured by copy, since the list of cases is gone by the time a scene is built.
            SceneRegistry::register_scene(path, [c, open] {
                TrackSelectGallery::clear_progress(gallery_records());
                if (open) {
                    Highscores& h = Highscores::instance();
                    for (int w = 0; w < 4; ++w)
                        for (int d = 0; d < 3; ++d) h.record_cup(w, d, 1);
                    h.remember_name(1, "Mara");
                    h.remember_name(2, "Tom");
                }
                // Filled in before the Walk is made, as its constructor already creates the
                // CarSelect.
                Game& game = Game::instance();
                game.vehicles = c.vehicles;
                game.specials.clear();
                game.tunings.clear();
                game.paints.clear();
                game.difficulty = 2;
                Controls::instance().players = c.devices;
                return std::unique_ptr<Node>(std::make_unique<Walk>(c));
            });
        }
}
