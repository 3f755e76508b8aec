/*
 * Registers each step of the track select twice, with empty and with filled progress. When a scene
 * is built, its lambda first sets the game options, then replaces the global high scores with a
 * set kept in the temp directory, and only then creates a Walk. Walk owns the real screen and,
 * once ready, sends it the mode and the card presses that lead to the wanted step.
 */
#include "tools/snapshot/galleries/track_select_gallery.h"

#include "core/game/game.h"
#include "core/game/highscores.h"
#include "engine/scene/scene_registry.h"
#include "menus/track_select.h"

#include <filesystem>
#include <memory>

namespace {

// Goes to its step once the screen under it is ready.
class Walk : public Control {
public:
    Walk(std::string mode, std::vector<int> presses) : Control("Galerie"), _mode(std::move(mode)), _presses(std::move(presses)) {
        set_anchors_preset(PRESET_FULL_RECT);
        set_mouse_filter(MOUSE_FILTER_IGNORE);
        _screen = create_child<TrackSelect>();
    }
    void _ready() override {
        _screen->_set_mode(_mode);
        // Each press moves one step on, so their number decides the picture: none stays on the
        // first step, two reach the options. The mode has to be set before them.
        for (int p : _presses) _screen->_on_card_pressed(p);
    }

private:
    std::string _mode;
    std::vector<int> _presses;
    TrackSelect* _screen;
};

std::string gallery_records() { return (std::filesystem::temp_directory_path() / "quimo_track_select_galerie.cfg").string(); }

}  // namespace

void TrackSelectGallery::clear_progress(const std::string& path) {
    // A fresh file of the gallery's own each time (a reset would keep a backup copy every time).
    std::error_code ec;
    // With the error code passed in, a file that does not exist yet is no failure.
    std::filesystem::remove(path, ec);
    Highscores& h = Highscores::instance();
    // The one shared instance is overwritten in place, so the whole program sees the gallery's
    // records from here on. The path comes after this assignment, which would wipe it, and before
    // start().
    h = Highscores();
    h.path = path;
    h.start();
}

void TrackSelectGallery::fill_progress(const std::string& path) {
    // Starting from empty records keeps repeated builds from piling up entries.
    clear_progress(path);
    Highscores& h = Highscores::instance();
    h.record_cup(0, 0, 1);
    h.record_cup(0, 1, 2);
    h.record_cup(1, 0, 1);
    h.record_cup(2, 0, 3);
    h.record_cup(2, 2, 1);
    h.record_cup(3, 0, 1);
    for (const TrackRow& t : Game::TRACKS) h.mark_done(t.id);
    h.record_medal("bauernhof", 1);
    h.record_medal("level1", 2);
    h.record_medal("wueste", 3);
    h.record_medal("innenstadt", 1);
    h.add("bauernhof", "race", "Mara", 95.42);
    h.add("bauernhof_rev", "race", "Tom", 101.07);
    h.add("level1", "race", "Jule", 178.3);
}

void TrackSelectGallery::register_scenes() {
    struct Shot {
        const char* name;
        const char* mode;
        std::vector<int> presses;
    };
    const std::vector<Shot> shots = {
        {"grandprix/world", "grandprix", {}},      {"grandprix/difficulty", "grandprix", {0}},
        {"grandprix/options", "grandprix", {0, 1}}, {"race/track", "race", {}},
        {"race/difficulty", "race", {1}},          {"race/options", "race", {1, 1}},
        {"battle/track", "battle", {}},            {"battle/difficulty", "battle", {0}},
        {"battle/options", "battle", {0, 1}},
    };
    for (const Shot& shot : shots) {
        for (bool open : {false, true}) {
            const std::string path = std::string(open ? OPEN_PREFIX : PREFIX) + "/" + shot.name;
            // Copies shot and open, because the list and the loop variables are gone when the
            // scene is built. The texts in a Shot are literals and outlive it.
            SceneRegistry::register_scene(path, [shot, open] {
                Game& game = Game::instance();
                // Game and records are shared between scenes, so each build sets them anew, before
                // the screen is created.
                game.track_index = 1;
                game.opponents = 5;
                if (open) fill_progress(gallery_records());
                else clear_progress(gallery_records());
                return std::unique_ptr<Node>(std::make_unique<Walk>(shot.mode, shot.presses));
            });
        }
    }
}
