#pragma once
// Root of the start scene "scenes/menu": the title with its kart driving in, the entries of the
// game (one or two players, online, leaderboard, credits, controls, volume, quit) and the join
// screen on which every input device claims one of one or two player slots. When every slot is
// filled, the name dialog asks the names and the track select follows. The system's back
// request quits from here (Game::back_request).
#include "engine/scene/node_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/v_box_container.h"
#include "menus/name_dialog.h"
#include "menus/player_card.h"
#include "menus/title_kart.h"

#include <functional>
#include <string>
#include <vector>

class AudioStreamPlayer;

class MainMenu : public Control {
public:
    static constexpr const char* SCENE = "scenes/menu";
    static constexpr const char* TRACK_SELECT_SCENE = "scenes/track_select";
    static constexpr const char* TITLE_KART = "assets/ui/title_kart.png";
    static constexpr const char* ENGINE_SAMPLE = "assets/sounds/engine/loop_3_0.wav";
    static constexpr const char* ONLINE_SCENE = "netz/online";
    static constexpr const char* LEADERBOARD_SCENE = "scenes/leaderboard";
    static constexpr const char* CREDITS_SCENE = "scenes/credits";
    static inline const Color PLAYER_COLORS[2] = {Color(1.0f, 0.36f, 0.3f), Color(0.25f, 0.8f, 0.42f)};
    static constexpr int MAX_PLAYERS = 2;

    MainMenu();

    // Makes the scene known to the scene registry (with the stand-ins of screens not built yet)
    // and lets races open the pause overlay.
    static void register_scene();

    // --- What the screen is doing (tests read it)
    int player_count() const { return _player_count; }
    const std::vector<std::string>& slots() const { return _slots; }
    PlayerCard* card(int i) const { return _cards[i]; }
    HBoxContainer* footer() const { return _footer; }
    NameDialog* naming() const { return _naming.get(); }
    bool join_visible() const { return _join_screen && _join_screen->is_visible(); }
    TitleKart* title_kart() const { return _title_kart; }
    AudioStreamPlayer* kart_sound() const { return _kart_sound.get(); }

    void choose_count(int n);
    void show_count_screen();
    void join(const std::string& device);
    void leave(const std::string& device, bool quietly = false);
    void start();
    void refresh();

protected:
    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _input(const InputEvent& event) override;

private:
    void _build();
    void _build_join_screen();
    void _open_board();
    void _go(const std::string& scene);
    void _watch_pads();
    void _start_title_kart();
    void _step_title_kart(double delta);
    void _step_kart_sound(double delta);

    int _player_count = 1;
    std::vector<std::string> _slots;
    std::vector<std::string> _last_slots;
    PlayerCard* _cards[MAX_PLAYERS] = {nullptr, nullptr};
    HBoxContainer* _footer = nullptr;
    NodeRef<NameDialog> _naming;
    std::vector<std::string> _devices_seen;
    bool _started = false;

    // Scene nodes.
    VBoxContainer* _box = nullptr;
    VBoxContainer* _count_screen = nullptr;
    VBoxContainer* _join_screen = nullptr;
    Button* _one = nullptr;
    Button* _two = nullptr;
    Button* _board = nullptr;
    Button* _credits = nullptr;
    Button* _bindings = nullptr;
    Button* _quit = nullptr;
    Button* _settings_toggle = nullptr;
    GridContainer* _volume = nullptr;
    Control* _kart_slot = nullptr;
    TitleKart* _title_kart = nullptr;
    Button* _join_back = nullptr;
    Button* _touch_join = nullptr;
    Button* _go_button = nullptr;
    Label* _hint = nullptr;

    // The title kart: drive-in, then the idle bob; its engine sound runs through fixed steps.
    bool _kart_running = false;
    bool _kart_driving = false;
    double _kart_clock = 0.0;
    double _kart_time = 0.0;
    int _kart_frames = 0;
    NodeRef<AudioStreamPlayer> _kart_sound;
    double _sound_clock = 0.0;
};
