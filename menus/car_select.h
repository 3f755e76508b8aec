#pragma once
// Root of the scene "scenes/car_select": every local player gets a panel of their own and picks a
// vehicle, a paint job, a special and the tuning parts, each turning on a little lit stage of its
// own. When the last player has confirmed, the choices go into Game and the race (or the battle)
// starts. The online room embeds the same screen (`online` set before it enters the tree) and then
// hears online_chosen / online_cancelled instead of a scene change.
#include "engine/core/signal.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/panel_container.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Camera3D;
class HBoxContainer;
class Label;
class MeshInstance3D;
class Node3D;
class ShaderMaterial;
class StatPips;
class SubViewport;
class TextureRect;
class VBoxContainer;

class CarSelect : public Control {
public:
    static constexpr const char* SCENE = "scenes/car_select";
    static constexpr const char* TRACK_SELECT_SCENE = "scenes/track_select";
    static constexpr const char* RACE_SCENE = "scenes/race";
    static constexpr const char* BATTLE_SCENE = "scenes/battle";

    static inline const Color PLAYER_COLORS[2] = {Color(1.0f, 0.5f, 0.45f), Color(0.45f, 0.9f, 0.5f)};
    static inline const Color ACCENT{1.0f, 0.76f, 0.18f, 1.0f};
    static inline const Color READY_COLOR{0.45f, 0.9f, 0.5f, 1.0f};
    static inline const Color DIM{0.55f, 0.62f, 0.6f, 1.0f};
    static inline const Color TUNING_COLOR{0.35f, 0.85f, 1.0f, 1.0f};
    static constexpr double STICK_DELAY = 0.22;
    static constexpr double ROW_HEIGHT = 38.0;

    // The stage.
    static constexpr const char* SHOWROOM_IMAGE = "assets/ui/showroom.jpg";
    static constexpr double MAX_PANEL_WIDTH = 600.0;
    static constexpr double PANEL_GAP = 24.0;
    static constexpr double MIN_PREVIEW_HEIGHT = 190.0;
    static constexpr double SCREEN_SHARE = 0.92;
    static constexpr double CAMERA_PITCH = 14.0;  // degrees
    static constexpr double CAMERA_FOV = 30.0;    // degrees, vertical
    static constexpr double FILL = 0.95;
    static constexpr double DISC_SCALE = 1.12;
    static constexpr double TURN_SPEED = 0.7;     // radians per second
    static constexpr const char* GROUND_SHADER = "materials/showroom_ring";
    static inline const Color SHOWROOM_TINT{0.55f, 0.57f, 0.6f, 1.0f};
    static inline const Color PREVIEW_TINT{0.3f, 0.32f, 0.36f, 1.0f};
    static inline const Color LOCKED_TINT{0.1f, 0.1f, 0.13f, 1.0f};

    // Logical units to window pixels; the platform sets it from the window's content scale.
    static inline double display_scale = 1.0;

    // One selectable line of a panel.
    class Row : public PanelContainer {
    public:
        explicit Row(std::string name = "Zeile") : PanelContainer(std::move(name)) {}
        std::string kind;  // "vehicle", "paint", "special", "tune<p>", "tune_locked<p>"
        Control* icon = nullptr;
        Label* value = nullptr;
        Label* counter = nullptr;
        Button* arrows[2] = {nullptr, nullptr};
        bool locked = false;
        bool compact = false;
        // A left press on the row (the screen selects it).
        Signal<> clicked;
        // The tuning place of a "tune" or "tune_locked" row, else -1.
        int place() const;

    protected:
        void _gui_input(const InputEvent& event) override;
    };

    // One player's state.
    struct Slot {
        std::string device;
        int number = 0;
        Color color;
        int index = 1;
        bool confirmed = false;
        double cooldown = 0.0;
        std::string special;
        std::vector<std::string> tuning;
        std::string paint = "standard";
        std::vector<Row*> rows;
        int row = 0;
        VBoxContainer* rows_box = nullptr;
        Label* info = nullptr;
        HBoxContainer* prompts = nullptr;
        Button* ready_button = nullptr;
        // The stage.
        Label* title = nullptr;
        Label* ready_badge = nullptr;
        PanelContainer* panel = nullptr;
        Node3D* turntable = nullptr;
        Node3D* disc = nullptr;
        MeshInstance3D* ring = nullptr;
        std::shared_ptr<ShaderMaterial> ring_material;
        Camera3D* camera = nullptr;
        TextureRect* preview = nullptr;
        SubViewport* viewport = nullptr;
        std::map<std::string, StatPips*> pips;
        double radius = 1.0;
        double height = 1.0;
        Vec2 framed{-1.0};  // the preview size the camera was last framed for
        // Every row widget shown (the faded ones of a locked vehicle too), and what is not in `rows`.
        std::vector<Row*> shown;

        const std::string& vehicle_id() const;
    };

    // The camera's place for a preview of w × h showing a model of this radius and height: the
    // distance from the target and the target's height (all in metres).
    struct Framing {
        double distance = 0.0;
        double target_y = 0.0;
    };
    static Framing framing(double w, double h, double radius, double height);
    // Preview height and panel width for a window of W × H interface units and n players, given
    // the box's minimum height without the preview and the panels' own minimum width.
    struct Fit {
        double width = 0.0;
        double preview = 0.0;
    };
    static Fit fit(Vec2 window, int players, double rest_height, double panel_min_width);
    // The two colours of the paint row's icon.
    static std::pair<Color, Color> paint_icon(const std::string& vehicle_id, const std::string& paint);

    Signal<> online_chosen;
    Signal<> online_cancelled;
    bool online = false;

    CarSelect();
    ~CarSelect() override;
    static void register_scene();

    // What the screen shows and does, for tests and tools (the input reaches the same operations).
    const std::vector<std::unique_ptr<Slot>>& slots() const { return _slots; }
    Slot& slot(int i) { return *_slots[size_t(i)]; }
    double clock() const { return _clock; }
    HBoxContainer* panels() const { return _panels; }
    VBoxContainer* box() const { return _box; }
    Button* back_button() const { return _back; }
    HBoxContainer* footer() const { return _footer; }
    TextureRect* backdrop() const { return _backdrop; }
    const std::string& backdrop_path() const { return _backdrop_path; }
    // The info text of a row as the panel would show it.
    std::string info_text(const Slot& slot, const Row& row) const;
    bool vehicle_open(const Slot& slot) const;

    void _select_row(Slot& slot, int row);
    void _change(Slot& slot, Row* row, int step);
    void _confirm(Slot& slot);
    void _set_confirmed(Slot& slot, bool on);
    void _toggle_confirmed(Slot& slot);
    void _leave();
    void _fit_layout();
    void _fit_previews();
    // Sizes one viewport to its preview's real pixels and frames its camera; true when that changed.
    bool _fit_preview(Slot& slot);
    void _frame_camera(Slot& slot);

protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(const InputEvent& event) override;

private:
    Row* _make_row(Slot& slot, Control* parent, const std::string& kind, std::unique_ptr<Control> icon, bool compact);
    void _build_rows(Slot& slot);
    void _show_rows(Slot& slot);
    void _row_style(Row* row, const Slot& slot, bool chosen);
    void _fill_tuning(Slot& slot);
    int _usable(const Slot& slot) const;
    void _update_status(Slot& slot);
    std::unique_ptr<HBoxContainer> _icons_pair(const Slot& slot) const;
    static Vec2 _direction_of(const InputEvent& event, Slot& slot);
    static bool _is_confirm(const InputEvent& event);
    void _finish();

    // The stage (the other source file).
    void _build_backdrop();
    void _build_panel(Slot& slot);
    void _build_stage(Slot& slot, Control* content);
    void _show_vehicle(Slot& slot);
    void _show_stats(Slot& slot);
    Label* _overlay_label(Control* parent, int size, const Color& color);

    std::vector<std::unique_ptr<Slot>> _slots;
    double _clock = 0.0;
    bool _finished = false;
    Control* _background = nullptr;
    TextureRect* _backdrop = nullptr;
    std::string _backdrop_path;
    VBoxContainer* _box = nullptr;
    Label* _title = nullptr;
    HBoxContainer* _panels = nullptr;
    Button* _back = nullptr;
    HBoxContainer* _footer = nullptr;
    // Row widgets taken out of the panels: freed next frame, since an arrow's own press rebuilds them.
    std::vector<std::unique_ptr<Node>> _retired;
};
