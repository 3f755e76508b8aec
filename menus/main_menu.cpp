/*
 * Builds and runs the start screen as one node tree with two views, the entry list and the join
 * view, of which one is shown at a time. The constructor creates the fixed nodes, _enter_tree()
 * wires the signals and adds the player cards, and _ready() shows the entry list and starts the
 * kart. The ordered list _slots is the shared state: join() and leave() change it, refresh()
 * derives cards, buttons, hint and focus from it, and start() hands it to Controls and the name
 * dialog. Per frame, _process() polls the device list and advances the kart and its sound on
 * separate clocks.
 */
#include "menus/main_menu.h"

#include "core/input/controls.h"
#include "core/audio/engine_sound.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/audio/sfx.h"
#include "core/input/touch_input.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_loader.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/features.h"
#include "engine/input/key_codes.h"
#include "engine/io/assets.h"
#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/center_container.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/ui/gui.h"
#include "engine/ui/texture_rect.h"
#include "menus/bindings_menu.h"
#include "menus/dev_tools.h"
#include "hud/fit_to_screen.h"
#include "menus/menu_stand_in.h"
#include "menus/menu_theme.h"
#include "menus/pause_menu.h"
#include "menus/prompts.h"
#include "menus/settings_sliders.h"

#include <algorithm>
#include <cmath>

namespace {

const Color GOLD(1.0f, 0.76f, 0.18f, 1.0f);
constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

// Makes one entry under `parent`; the default index of -1 puts it behind the existing children.
// The size and flags are starting values, which the join screen's button row overrides after the
// call.
Button* menu_button(Node* parent, const std::string& name, const std::string& text, int index = -1) {
    auto b = std::make_unique<Button>(name, text);
    b->set_custom_minimum_size(Vec2(340, 46));
    b->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    b->add_theme_font_size_override("font_size", 22);
    b->set_focus_mode(Control::FOCUS_ALL);
    b->set_unique_name_in_owner(true);
    return parent->add_child(std::move(b), index);
}

// A button sized and lettered like `model`, right behind it.
Button* button_after(Button* model, const std::string& name, const std::string& text) {
    // Size and lettering are read once here, so a later change to `model` doesn't reach the new
    // button.
    auto b = std::make_unique<Button>(name, text);
    b->set_custom_minimum_size(model->get_custom_minimum_size());
    b->add_theme_font_size_override("font_size", model->get_theme_font_size());
    b->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    b->set_focus_mode(Control::FOCUS_ALL);
    // `model` must already have a parent. Whatever stood behind it moves down by one.
    return model->get_parent()->add_child(std::move(b), model->get_index() + 1);
}

// Returns the node it was given, so the call can wrap create_child() inside an assignment.
template <class T>
T* named(T* node) {
    node->set_unique_name_in_owner(true);
    return node;
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Whatever is neither the keyboard nor touch counts as a pad, so a further kind of device would
// need its own case here.
std::string kind_of(const std::string& device) {
    if (device == Controls::KEYBOARD) return "keyboard";
    if (device == Controls::TOUCH) return "touch";
    return "pad";
}

}  // namespace

void MainMenu::register_scene() {
    SceneRegistry::register_scene(SCENE, [] { return std::make_unique<MainMenu>(); });
    MenuStandIn::register_missing(ONLINE_SCENE, "Online-Rennen gibt es noch nicht.");
    MenuStandIn::register_missing(CREDITS_SCENE, "Die Mitwirkenden kommen bald.");
    PauseMenu::install();
}

MainMenu::MainMenu() : Control("MainMenu") {
    set_anchors_preset(PRESET_FULL_RECT);
    if (auto theme = MenuTheme::get()) set_theme(theme);
    set_process_input(true);
    // Building here means _enter_tree() finds the buttons it connects. The cards and the footer
    // don't exist yet at this point, and refresh() uses both, so choose_count() and join() have to
    // wait until _enter_tree() has run.
    _build();
}

// --- The scene's nodes

void MainMenu::_build() {
    auto grad = Gradient::create(Color(0.1f, 0.3f, 0.42f), Color(0.03f, 0.06f, 0.1f));
    auto* bg = create_child<TextureRect>("Hintergrund");
    bg->set_texture(GradientTexture2D::create(grad, 64, 64, GradientTexture2D::FILL_LINEAR, Vec2(0, 0), Vec2(0.25, 1)));
    bg->set_anchors_preset(PRESET_FULL_RECT);
    // The small gradient texture is stretched over the screen, so its own size must not count.
    bg->set_ignore_texture_size(true);
    // The background covers the whole screen and takes no part in mouse handling.
    bg->set_mouse_filter(MOUSE_FILTER_IGNORE);

    auto* center = create_child<CenterContainer>("Center");
    center->set_anchors_preset(PRESET_FULL_RECT);
    _box = center->create_child<VBoxContainer>("Box");
    _box->add_theme_constant_override("separation", 14);

    // Title row: the name and the kart beside it.
    auto* head = _box->create_child<HBoxContainer>("Titelzeile");
    head->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    head->add_theme_constant_override("separation", 18);
    auto* names = head->create_child<VBoxContainer>("Name");
    names->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* title = names->create_child<Label>("Titel", "QUIMO VESK");
    if (auto f = MenuTheme::title_font()) title->set_font(f);
    title->set_font_size(64);
    title->set_font_color(GOLD);
    title->set_outline(8, Color(0.05f, 0.05f, 0.1f, 1.0f));
    auto* sub = names->create_child<Label>("Untertitel", "RACING TEAM");
    if (auto f = MenuTheme::title_font()) sub->set_font(f);
    sub->set_font_size(30);
    sub->set_horizontal_alignment(Label::ALIGN_RIGHT);
    sub->set_outline(6, Color(0.05f, 0.05f, 0.1f, 1.0f));
    // The slot holds the kart's place in the title row. It is a plain Control and not a container,
    // so the offsets that _step_title_kart() sets on the kart inside it move the picture without
    // shifting the title.
    _kart_slot = named(head->create_child<Control>("KartSlot"));
    _kart_slot->set_custom_minimum_size(Vec2(300, 170));
    _kart_slot->set_mouse_filter(MOUSE_FILTER_IGNORE);
    _title_kart = named(_kart_slot->create_child<TitleKart>());
    _title_kart->set_anchors_preset(PRESET_FULL_RECT);
    _title_kart->set_ignore_texture_size(true);

    // The home view.
    _count_screen = named(_box->create_child<VBoxContainer>("CountScreen"));
    _count_screen->add_theme_constant_override("separation", 8);
    _count_screen->set_h_size_flags(SIZE_SHRINK_CENTER);
    _one = menu_button(_count_screen, "OnePlayer", "1 Spieler");
    _two = menu_button(_count_screen, "TwoPlayers", "2 Spieler");
    _board = menu_button(_count_screen, "Board", "Bestenliste");
    _credits = menu_button(_count_screen, "Credits", "Mitwirkende");
    _bindings = menu_button(_count_screen, "Bindings", "Steuerung");
    _settings_toggle = menu_button(_count_screen, "SettingsToggle", "Lautstärke");
    _volume = named(_count_screen->create_child<GridContainer>("Volume"));
    _volume->add_theme_constant_override("h_separation", 16);
    _volume->add_theme_constant_override("v_separation", 8);
    // Starts folded away; the toggle button above it shows and hides it.
    _volume->hide();
    _quit = menu_button(_count_screen, "Quit", "Beenden");

    // The join screen (its title, cards and footer come at start-up).
    _join_screen = named(_box->create_child<VBoxContainer>("JoinScreen"));
    _join_screen->add_theme_constant_override("separation", 14);
    _join_screen->hide();
    auto* buttons = _join_screen->create_child<HBoxContainer>("Knöpfe");
    buttons->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    buttons->add_theme_constant_override("separation", 16);
    _join_back = menu_button(buttons, "JoinBack", "Zurück");
    // The three buttons of this row replace menu_button()'s expanding width of 340 with fixed
    // minimum widths, so they stay together in the middle.
    _join_back->set_h_size_flags(SIZE_FILL);
    _join_back->set_custom_minimum_size(Vec2(220, 50));
    _touch_join = menu_button(buttons, "TouchJoin", "Per Touch mitmachen");
    _touch_join->set_h_size_flags(SIZE_FILL);
    _touch_join->set_custom_minimum_size(Vec2(280, 50));
    _go_button = menu_button(buttons, "Go", "Los geht's!");
    _go_button->set_h_size_flags(SIZE_FILL);
    _go_button->set_custom_minimum_size(Vec2(280, 50));
    _hint = named(_join_screen->create_child<Label>("Hint", ""));
    _hint->set_font_size(26);
    _hint->set_font_color(GOLD);
    _hint->set_horizontal_alignment(Label::ALIGN_CENTER);
}

// --- Start-up

void MainMenu::_enter_tree() {
    Control::_enter_tree();
    // Entering the tree again must not run the rest: each signal would be connected twice, and the
    // inserted buttons and cards would appear a second time.
    if (_started) return;
    _started = true;
    _one->pressed.connect(this, [this] { choose_count(1); });
    _two->pressed.connect(this, [this] { choose_count(2); });

    Button* online_button = button_after(_two, "Online", "Online");
    online_button->pressed.connect(this, [this] { _go(ONLINE_SCENE); });

    _board->pressed.connect(this, [this] { _open_board(); });
    _credits->pressed.connect(this, [this] { _go(CREDITS_SCENE); });
    _bindings->pressed.connect(this, [this] {
        auto menu = std::make_unique<BindingsMenu>();
        // The overlay takes the focus away from the menu, so closing it gives the focus back to
        // the entry that opened it.
        menu->closed.connect(this, [this] { _bindings->grab_focus(); });
        add_child(std::move(menu));
    });
    _quit->pressed.connect(this, [this] {
        if (SceneTree* tree = get_tree()) tree->quit(0);
    });

    if (Features::development_run()) {
        Button* b = button_after(_credits, "Entwickler", "Entwickler");
        b->pressed.connect(this, [this] {
            auto tools = std::make_unique<DevTools>();
            tools->closed.connect(this, [this] { _one->grab_focus(); });
            add_child(std::move(tools));
        });
    }

    _settings_toggle->pressed.connect(this, [this] {
        _volume->set_visible(!_volume->is_visible());
        // On unfolding, the focus goes to the grid's second child, provided that it exists and is
        // a Control.
        if (_volume->is_visible() && _volume->get_child_count() > 1)
            if (auto* c = dynamic_cast<Control*>(_volume->get_child(1))) c->grab_focus();
    });
    FitToScreen::watch(_box);
    _join_back->pressed.connect(this, [this] { show_count_screen(); });
    _touch_join->pressed.connect(this, [this] { join(Controls::TOUCH); });
    _go_button->pressed.connect(this, [this] { start(); });
    // Taken as the starting point for _watch_pads(), so devices present from the start don't count
    // as a change.
    _devices_seen = Controls::instance().available_devices();
    SettingsSliders::build(_volume);
    _build_join_screen();
}

void MainMenu::_ready() {
    show_count_screen();
    _start_title_kart();
}

// Completes the join screen around what _build() left there. Title and cards are inserted at 0 and
// 1, ahead of the buttons and the hint, and the footer is appended, which gives title, cards,
// buttons, hint, footer from top to bottom.
void MainMenu::_build_join_screen() {
    auto title = std::make_unique<Label>("Titel", "WER FÄHRT MIT?");
    title->set_font_size(38);
    title->set_horizontal_alignment(Label::ALIGN_CENTER);
    if (auto f = MenuTheme::title_font()) title->set_font(f);
    _join_screen->add_child(std::move(title), 0);
    auto row = std::make_unique<HBoxContainer>("Karten");
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_theme_constant_override("separation", 22);
    // All cards are made up front for the largest number of players; refresh() hides those beyond
    // the chosen count.
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        _cards[i] = row->create_child<PlayerCard>(i + 1, PLAYER_COLORS[i]);
        _cards[i]->set_custom_minimum_size(Vec2(PlayerCard::WIDTH, PlayerCard::HEIGHT));
    }
    _join_screen->add_child(std::move(row), 1);
    _footer = _join_screen->add_child(Prompts::make_footer());
}

// --- Count screen and join screen

void MainMenu::show_count_screen() {
    _join_screen->hide();
    _count_screen->show();
    _one->grab_focus();
}

// Opens the join screen with empty slots, so devices claimed on an earlier visit have to join
// again. The count is clamped to what there are cards for: 0 becomes 1 and 5 becomes 2.
void MainMenu::choose_count(int n) {
    _player_count = std::clamp(n, 1, MAX_PLAYERS);
    _slots.clear();
    _count_screen->hide();
    _join_screen->show();
    if (Gui* gui = get_gui())
        if (Control* f = gui->get_focus_owner()) f->release_focus();
    refresh();
}

// Brings the whole join screen in line with _slots and the devices now present. It can be called
// again at any time after start-up, and whatever changes _slots while the screen is showing must
// call it.
void MainMenu::refresh() {
    Controls& controls = Controls::instance();
    const std::vector<std::string> devices = controls.available_devices();
    int free = 0;
    for (const std::string& d : devices)
        if (!contains(_slots, d)) ++free;
    // Compares all devices, joined or not, with the number of players. With two players and just
    // the keyboard present this is false; before the keyboard joins, `free` is 1 and both cards
    // still invite to join. Once it has joined, `free` is 0 and the second card asks for a
    // controller.
    const bool enough = int(devices.size()) >= _player_count;
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        PlayerCard* card = _cards[i];
        card->set_visible(i < _player_count);
        // Card i shows slot i, so the order of joining decides who is player 1.
        if (i < int(_slots.size())) {
            const std::string& d = _slots[i];
            // The last argument is true for a device that wasn't ready at the previous refresh, so
            // a refresh caused by a plugged or pulled device doesn't pop the cards already there.
            card->show_ready(kind_of(d), controls.device_name(d), !contains(_last_slots, d));
        } else if (!enough && free == 0) {
            card->show_waiting("Controller anschließen", "Für Spieler " + std::to_string(i + 1) + " fehlt noch ein Gerät");
        } else {
            card->show_waiting("DRÜCKEN", "oder " + controls.key_label("accelerate") + " auf der Tastatur",
                               Prompts::texture(Prompts::main_device(), "accept"));
        }
    }
    // Must follow the loop, which still compares against the previous state.
    _last_slots = _slots;
    const bool slot_free = int(_slots.size()) < _player_count;
    _touch_join->set_visible(TouchInput::instance().available() && !contains(_slots, Controls::TOUCH) && slot_free);
    const bool ready = !slot_free;
    _go_button->set_visible(ready);
    _hint->set_visible(ready);
    if (ready) {
        _hint->set_text("ALLE BEREIT!");
        _go_button->grab_focus();
        Prompts::fill_footer(_footer, {{"accept", "Losfahren"}, {"back", "Abmelden"}});
    } else {
        // While a slot is open no button keeps the focus, so pressing accept means joining and not
        // pressing a button.
        if (Gui* gui = get_gui())
            if (Control* f = gui->get_focus_owner()) f->release_focus();
        Prompts::fill_footer(_footer, {{"accept", "Mitmachen"}, {"back", "Abmelden / Zurück"}});
    }
}

// A device holds at most one slot, and a full list takes no more; both cases return without sound
// or rumble.
void MainMenu::join(const std::string& device) {
    if (contains(_slots, device) || int(_slots.size()) >= _player_count) return;
    _slots.push_back(device);
    if (Sfx* sfx = Sfx::instance()) sfx->play("confirm");
    Controls::instance().rumble(device, 0.4, 0.4, 0.18);
    _last_slots.clear();  // every ready card pops on a join
    refresh();
}

// Erasing closes the gap: if the first of two devices leaves, the second becomes player 1.
// `quietly` drops the sound and, away from the join screen, the refresh too. A device without a
// slot changes nothing.
void MainMenu::leave(const std::string& device, bool quietly) {
    auto it = std::find(_slots.begin(), _slots.end(), device);
    if (it == _slots.end()) return;
    _slots.erase(it);
    if (!quietly)
        if (Sfx* sfx = Sfx::instance()) sfx->play("back");
    if (!quietly || join_visible()) refresh();
}

void MainMenu::start() {
    // A valid _naming means that the name dialog is already open, so a repeated start can't stack
    // a second one.
    if (int(_slots.size()) < _player_count || _naming.is_valid()) return;
    // Controls and the dialog get the same list in the same order, so position i means the same
    // player in both.
    Controls::instance().players = _slots;
    auto dialog = std::make_unique<NameDialog>();
    dialog->heading = "Wer fährt?";
    dialog->devices = _slots;
    dialog->finished.connect(this, [this] { _go(TRACK_SELECT_SCENE); });
    dialog->cancelled.connect(this, [this] {
        // Emptying the reference lets _input() and start() work again, and refresh() puts the
        // focus back on the start button. The slots are kept, so nobody has to join again.
        _naming = NodeRef<NameDialog>();
        refresh();
    });
    _naming = NodeRef<NameDialog>(add_child(std::move(dialog)));
}

void MainMenu::_open_board() {
    Game& game = Game::instance();
    Highscores& records = Highscores::instance();
    // The board to show travels through the shared records object and has to be set before the
    // scene changes. The flag and the ids left by a race are reset, since this visit comes from
    // the menu.
    records.board_track = Game::board_id(game.track_index, game.reverse);
    records.from_race = false;
    records.recent_ids.clear();
    _go(LEADERBOARD_SCENE);
}

void MainMenu::_go(const std::string& scene) {
    if (SceneTree* tree = get_tree()) tree->change_scene_to(scene);
}

// Polls for plugged and pulled devices by comparing the current list with the last one seen.
void MainMenu::_watch_pads() {
    std::vector<std::string> now = Controls::instance().available_devices();
    if (now == _devices_seen) return;
    // A pad that is gone gives up its slot without a sound. Keyboard and touch have no pad id and
    // keep theirs.
    for (const std::string& d : _devices_seen)
        if (!contains(now, d) && Controls::pad_id(d) >= 0) leave(d, true);
    _devices_seen = now;
    // New devices matter as well, since the texts on the waiting cards depend on how many there
    // are.
    if (join_visible()) refresh();
}

void MainMenu::_process(double delta) {
    _watch_pads();
    _step_title_kart(delta);
    _step_kart_sound(delta);
}

// --- Input on the join screen

void MainMenu::_input(const InputEvent& event) {
    // Events pass by untouched on the entry list and while the name dialog is open, which has its
    // own use for them.
    if (!join_visible() || _naming.is_valid()) return;
    SceneTree* tree = get_tree();
    auto consume = [tree] {
        if (tree) tree->set_input_as_handled();
    };
    Controls& controls = Controls::instance();
    if (Controls::is_back(event)) {
        consume();
        // Back from a pad that has joined frees just its slot. From the keyboard, or from a pad
        // without a slot, it leads to the entry list, even if the keyboard has joined.
        const std::string pad = event.is_pad_button() ? Controls::pad_device(event.device) : "";
        if (!pad.empty() && contains(_slots, pad)) leave(pad);
        else show_count_screen();
        return;
    }
    // Enter is handled before the action lookup below, so it does this whatever it may be bound
    // to. The first press joins the keyboard and a later one starts, which start() ignores while a
    // slot is open. Without the echo test, holding the key down would do both.
    if (event.is_key() && event.pressed && !event.echo && (event.key == KEY_ENTER || event.key == KEY_KP_ENTER)) {
        consume();
        if (!contains(_slots, Controls::KEYBOARD) && int(_slots.size()) < _player_count) join(Controls::KEYBOARD);
        else start();
        return;
    }
    if (event.is_pad_button() && event.pressed && event.button == PAD_BUTTON_START) {
        consume();
        start();
        return;
    }
    const std::string device = controls.event_device(event);
    if (device.empty()) return;
    if (controls.event_is_action(event, "accelerate")) {
        // A device that already holds a slot leaves the event unhandled, so it can still reach the
        // focused button. A new device's press is consumed even when the slots are full and join()
        // refuses it.
        if (!contains(_slots, device)) {
            consume();
            join(device);
        }
        return;
    }
    if (controls.event_is_action(event, "brake") && contains(_slots, device)) {
        consume();
        leave(device);
    }
}

// --- The title kart

void MainMenu::_start_title_kart() {
    const std::string image = Assets::resolve(TITLE_KART);
    std::shared_ptr<ImageTexture> tex = image.empty() ? nullptr : ImageTexture::load(image);
    // Without the picture the slot disappears and _kart_running stays false, so both step
    // functions return at once.
    if (!tex) {
        _kart_slot->hide();
        return;
    }
    _title_kart->set_texture(tex);
    _kart_running = true;
    _kart_driving = false;
    _kart_clock = 0.0;
    _kart_frames = 0;
    // A step of zero time puts the kart at its starting point, 1000 to the left and tilted by -7
    // degrees, before the first frame.
    _step_title_kart(0.0);

    const std::string sample = Assets::resolve(ENGINE_SAMPLE);
    auto clip = sample.empty() ? nullptr : std::dynamic_pointer_cast<const AudioClip>(AudioLoader::load(sample));
    // The kart drives in silently if the sample can't be loaded.
    if (!clip) return;
    auto player = std::make_unique<AudioStreamPlayer>("Titelmotor");
    player->set_stream(EngineSound::_seamless_loop(*clip));
    player->set_bus(Sfx::BUS_ENGINE);
    // Volume and pitch equal what _step_kart_sound() computes for time 0, so its first step causes
    // no jump.
    player->set_volume_db(-30.0);
    player->set_pitch_scale(0.8);
    AudioStreamPlayer* p = add_child(std::move(player));
    p->play();
    _kart_sound = NodeRef<AudioStreamPlayer>(p);
    _sound_clock = 0.0;
    if (Sfx* sfx = Sfx::instance()) sfx->play("whoosh", -6.0);
}

// Moves the kart in two phases: the drive-in until 1.05 seconds, then an endless bob on a clock of
// its own.
void MainMenu::_step_title_kart(double delta) {
    if (!_kart_running) return;
    _kart_clock += delta;
    const Vec2 size = _title_kart->get_size();
    _title_kart->set_pivot_offset(Vec2(0.2 * size.x, 0.95 * size.y));
    double x = 0.0, y = 0.0, tilt = 0.0;
    if (!_kart_driving) {
        const double t = _kart_clock;
        // The BACK curve overshoots, so the kart rolls a little past its place and settles back to
        // 0 at 0.9 seconds.
        x = -1000.0 * (1.0 - Tween::interpolate(Tween::TRANS_BACK, Tween::EASE_OUT, std::min(t / 0.9, 1.0)));
        // The tilt levels out from 0.35 to 1.05 seconds. At 0.7 seconds `back` is 0.5 and half of
        // the 7 degrees is left.
        const double back = std::clamp((t - 0.35) / 0.7, 0.0, 1.0);
        tilt = -7.0 * DEG * (1.0 - Tween::interpolate(Tween::TRANS_SINE, Tween::EASE_IN_OUT, back));
        // The zero step at the start already counted as frame 1, so this comes true in the first
        // processed frame.
        if (++_kart_frames == 2 && _title_kart->is_inside_tree()) _title_kart->add_smoke();
        if (t >= 1.05) {
            _kart_driving = true;
            _kart_time = 0.0;
            _title_kart->add_smoke();
            _title_kart->calm_smoke();
        }
    } else {
        _kart_time += delta;
        const double t = _kart_time;
        // A quick shake of 0.8 rides on a slow sway of 2, which repeats about every 2.6 seconds.
        // Both start at 0, where the drive-in left y.
        y = 0.8 * std::sin(22.0 * t) + 2.0 * std::sin(2.4 * t);
        tilt = 1.2 * DEG * std::sin(2.4 * t + 0.8);
    }
    // Opposite sides get the same offset, so the kart is shifted and keeps its size.
    _title_kart->set_offset(SIDE_LEFT, x);
    _title_kart->set_offset(SIDE_RIGHT, x);
    _title_kart->set_offset(SIDE_TOP, y);
    _title_kart->set_offset(SIDE_BOTTOM, y);
    _title_kart->tilt = tilt;
    _title_kart->queue_redraw();
}

// Runs the engine sound through fixed steps: revving up, easing off as the kart levels out, a
// short blip, a held idle and a fade. Each step begins at the values where the one before ended,
// so a changed number needs its neighbour changed too.
void MainMenu::_step_kart_sound(double delta) {
    AudioStreamPlayer* p = _kart_sound.get();
    if (!p) return;
    _sound_clock += delta;
    const double t = _sound_clock;
    auto lerp = [](double a, double b, double k) { return a + (b - a) * std::clamp(k, 0.0, 1.0); };
    // The idle values, which hold for each step below that doesn't set its own.
    double vol = -10.0, pitch = 0.75;
    if (t < 0.6) {
        // Full volume is reached after 0.25 seconds, and the clamp in lerp keeps it there until
        // 0.6 while the pitch still climbs.
        vol = lerp(-30.0, -4.0, t / 0.25);
        pitch = lerp(0.8, 1.55, t / 0.6);
    } else if (t < 1.05) {
        const double k = (t - 0.6) / 0.45;
        vol = lerp(-4.0, -10.0, k);
        pitch = lerp(1.55, 0.75, Tween::interpolate(Tween::TRANS_SINE, Tween::EASE_IN_OUT, k));
    } else if (t < 1.23) {
        pitch = lerp(0.75, 1.15, (t - 1.05) / 0.18);
    } else if (t < 1.53) {
        pitch = lerp(1.15, 0.75, (t - 1.23) / 0.3);
    } else if (t < 2.13) {
        // held
    } else if (t < 3.33) {
        vol = lerp(-10.0, -40.0, (t - 2.13) / 1.2);
    } else {
        p->queue_free();
        // The node is freed later, so the reference is emptied here to make the next call return
        // at once.
        _kart_sound = NodeRef<AudioStreamPlayer>();
        return;
    }
    p->set_volume_db(vol);
    p->set_pitch_scale(pitch);
}
