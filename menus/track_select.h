#pragma once
// Root of the scene "scenes/track_select": in steps the players choose the mode (grand prix,
// single race, battle), the world, track or arena, the difficulty and last the options. Every
// choice goes into Game at once. The online room embeds the same screen (`online` set before it
// enters the tree) and then hears online_chosen / online_cancelled instead of a scene change.
#include "core/game/game_tables.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AwardView;
class GridContainer;
class HBoxContainer;
class Label;
class OptionStepper;
class TextureRect;
class VBoxContainer;

class TrackSelect : public Control {
public:
    static constexpr const char* SCENE = "scenes/track_select";
    static constexpr const char* CAR_SELECT_SCENE = "scenes/car_select";
    static constexpr const char* MENU_SCENE = "scenes/menu";
    // Where a program has no vehicle select registered, the last choice leads straight here.
    static constexpr const char* RACE_SCENE = "scenes/race";
    static constexpr const char* BATTLE_SCENE = "scenes/battle";

    static constexpr Vec2 CARD_SIZE{285, 218};
    static constexpr Vec2 IMAGE_SIZE{269, 151};
    static constexpr Vec2 HERO_SIZE{620, 440};
    static constexpr Vec2 HERO_IMAGE{604, 340};
    static constexpr Vec2 TILE_SIZE{232, 124};
    static constexpr Vec2 WORLD_CARD_SIZE{500, 262};
    static inline const Color LOCKED_TINT{0.3f, 0.3f, 0.33f, 1.0f};
    static inline const Color CUP_MISSING{0.5f, 0.53f, 0.58f, 0.45f};
    static inline const Color YELLOW{1.0f, 0.76f, 0.18f, 1.0f};
    static inline const Color BACKDROP_TINT{0.32f, 0.34f, 0.38f, 1.0f};
    static constexpr const char* PREVIEW_FOLDER = "assets/ui/previews/%s.%s";
    static constexpr std::array<const char*, 4> PREVIEW_TYPES = {"png", "webp", "jpg", "jpeg"};
    static constexpr const char* START_TEXT = "WEITER: AUTO WÄHLEN";
    static constexpr const char* NO_OPPONENT_NOTE = "   ·   (es kommt mindestens 1 Computergegner dazu)";

    // The four values a card shows.
    struct CardData {
        std::string id;
        std::string title;
        std::string line;
        bool open = true;
    };

    // Focus links of rows of controls: for each cell the cells left, right, up and down of it.
    struct Cell {
        int row = 0, col = 0;
        bool operator==(const Cell&) const = default;
    };
    struct Links {
        Cell left, right, up, down;
    };
    // `enabled[r][c]`: whether that control may be moved to from its left neighbour.
    static std::vector<std::vector<Links>> link_rows(const std::vector<std::vector<bool>>& enabled);

    // The first existing picture path of a preview id (empty when none); `exists` answers for a
    // path inside the game's data folders.
    static std::string preview_path(const std::string& id,
                                    const std::function<bool(const std::string&)>& exists);
    static std::string preview_path(const std::string& id);

    Signal<> online_chosen;
    Signal<> online_cancelled;
    bool online = false;
    int online_humans = 1;

    TrackSelect();
    ~TrackSelect() override;
    static void register_scene();

    // The flow; public so that tools and tests can walk it as the input does.
    void _set_mode(const std::string& mode);
    void _on_card_pressed(int entry);
    void _back();
    void _start();
    void _go_to(const std::string& step);

    // What the screen shows, for tests and tools.
    const std::string& step() const { return _step; }
    bool grand_prix_mode() const { return _gp; }
    int world() const { return _world; }
    int columns() const { return _columns; }
    int max_opponents() const;
    CardData _card_data(int entry) const;
    std::string _info_text(int entry) const;
    std::string _difficulty_line(int d) const;
    std::string _record_line(int track) const;
    const std::vector<Button*>& cards() const { return _buttons; }
    const std::vector<int>& entries() const { return _entries; }
    const std::vector<Control*>& extras() const { return _extras; }
    const std::array<Button*, 3>& mode_buttons() const { return _mode_buttons; }
    Label* info_label() const { return _info; }
    Control* options_grid() const;
    OptionStepper* stepper(const std::string& name) const;
    Button* back_button() const { return _back_button; }
    Button* start_button() const { return _start_button; }
    TextureRect* backdrop() const { return _backdrop; }
    HBoxContainer* gp_strip() const { return _gp_strip; }
    // Award views shown now, and how many of them redraw every frame.
    std::vector<AwardView*> award_views() const;
    // The rows the focus links were made of (mode row, card rows, steppers, buttons).
    const std::vector<std::vector<Control*>>& focus_rows() const { return _focus_rows; }
    // The loaded preview of an id (cached for the run; null when none exists).
    static std::shared_ptr<Texture> _preview(const std::string& id);

protected:
    void _ready() override;
    void _input(const InputEvent& event) override;

private:
    void _build_layout();
    void _build_options();
    OptionStepper* _make_stepper(const std::string& name, const std::string& label, int index_before);
    void _build_mode_row();
    void _update_mode_buttons();
    bool _is_touch_player() const;
    int _humans() const;
    void _show_option_rows();
    void _focus_step();
    void _link_focus();
    void _refresh();
    void _on_card_focus(int entry);
    int _current_choice() const;
    std::string _picked_id() const;

    // Cards (the other source file).
    void _build_cards();
    void _clear_cards();
    Button* _make_tile(int entry, const CardData& data, bool world_card);
    Button* _make_card(int entry, const CardData& data, bool hero);
    void _add_cup_stand(Control* card, int world);
    void _add_award(Control* card, double side);
    void _place_award(Control* parent, std::unique_ptr<AwardView> view, Vec2 at);
    Control* _world_badge(int world);
    void _fill_gp_strip();
    void _show_backdrop(int entry);
    Control* _picture(Control* parent, const std::string& id, Rect2 at, bool locked);
    void _connect_card(Button* card, int entry);

    std::string _step = "world";
    int _world = 0;
    bool _gp = true;
    std::vector<Button*> _buttons;
    std::vector<int> _entries;
    std::vector<Control*> _extras;
    int _columns = 1;
    std::array<Button*, 3> _mode_buttons{};
    Control* _mode_row = nullptr;
    std::vector<Control*> _race_rows, _single_rows, _battle_rows, _touch_rows, _team_rows;
    std::vector<std::vector<Control*>> _focus_rows;
    std::vector<std::pair<Control*, Links>> _links;
    // Cards of the step before the last: freed late, since a card's own press builds the next step.
    std::vector<std::unique_ptr<Node>> _retired;

    VBoxContainer* _box = nullptr;
    Label* _title = nullptr;
    GridContainer* _grid = nullptr;
    Label* _info = nullptr;
    GridContainer* _options = nullptr;
    VBoxContainer* _right = nullptr;
    HBoxContainer* _gp_strip = nullptr;
    HBoxContainer* _footer = nullptr;
    Button* _back_button = nullptr;
    Button* _start_button = nullptr;
    TextureRect* _backdrop = nullptr;
    OptionStepper* _reverse = nullptr;
    OptionStepper* _opponents = nullptr;
    OptionStepper* _weapons = nullptr;
    OptionStepper* _steering = nullptr;
    OptionStepper* _battle_mode = nullptr;
    OptionStepper* _teams = nullptr;
};
