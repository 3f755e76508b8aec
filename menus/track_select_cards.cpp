// The track select's cards: what each step shows, the awards as small 3D views, the grand-prix
// strip, the preview pictures and the backdrop.
#include "core/game/ai_driver_levels.h"
#include "core/ui/award_view.h"
#include "core/ui/awards.h"
#include "core/input/controls.h"
#include "core/game/game.h"
#include "core/game/highscores.h"
#include "core/game/tuning.h"
#include "engine/io/assets.h"
#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"
#include "engine/ui/gradient_texture_2d.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/v_box_container.h"
#include "menus/menu_icon.h"
#include "menus/menu_theme.h"
#include "menus/prompts.h"
#include "menus/track_select.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

const Color FRAME{0.03f, 0.05f, 0.07f, 0.9f};
const Color LOCKED_TEXT{0.65f, 0.65f, 0.68f, 1.0f};
const Color LOCKED_LABEL{0.6f, 0.6f, 0.62f, 1.0f};
// Laid over the preview on the grand prix difficulty cards, so the trophy in front of it stands
// out.
const Color CUP_DARK_PICTURE{0.35f, 0.37f, 0.42f, 1.0f};

// Worlds count from 0 in the code but from 1 in the picture ids: world 0 gives "welt1", world 3
// gives "welt4".
std::string world_preview(int world) { return "welt" + std::to_string(world + 1); }

// "GOLD" → "Gold".
std::string rank_name(int rank) {
    // The clamp keeps the index inside the four names, so a rank outside 0 to 3 takes the nearest
    // end instead of reading past the table.
    std::string s = Awards::RANK_NAMES[size_t(std::clamp(rank, 0, 3))];
    // Starts at 1 to leave the first letter large. The cast is needed because std::tolower is
    // undefined for negative char values.
    for (size_t i = 1; i < s.size(); ++i) s[i] = char(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

std::string quoted(const std::string& s) { return "„" + s + "“"; }

// Makes a label for one CardData value; `which` is "title" or "line" and is kept in the
// "card_value" meta, so the label can be found again by the value it stands for. The text is not
// set here. Ignoring the mouse leaves clicks to the button underneath.
Label* card_label(Control* parent, const std::string& which, int size, const Color& color) {
    auto* l = parent->create_child<Label>(which == "title" ? "Titel" : "Zeile");
    l->set_meta("card_value", Variant(which));
    l->set_font_size(size);
    l->set_font_color(color);
    l->set_text_overrun(Label::OVERRUN_ELLIPSIS);
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l;
}

// The frame of a tile and, when focused, its yellow border with a glow just outside.
void draw_tile_frame(Button* b) {
    // This function runs on every redraw of every tile, so both style boxes are built once, on the
    // first call, and then shared. Changing one would change all tiles.
    static const auto frame = [] {
        auto s = StyleBoxFlat::create(FRAME, 10.0);
        s->shadow_size = 8;
        s->shadow_color = Color(0, 0, 0, 0.45f);
        s->shadow_offset = Vec2(0, 3);
        return s;
    }();
    static const auto focus = [] {
        auto s = StyleBoxFlat::create(Color(0, 0, 0, 0), 14.0);
        s->draw_center = false;
        s->set_border_width_all(5);
        s->border_color = TrackSelect::YELLOW;
        s->shadow_size = 10;
        s->shadow_color = Color(TrackSelect::YELLOW.r, TrackSelect::YELLOW.g, TrackSelect::YELLOW.b, 0.5f);
        return s;
    }();
    b->draw_style_box(*frame, Rect2(Vec2(0.0), b->get_size()));
    // The border box starts 4 pixels outside the tile and is 8 larger in each direction: a 232x124
    // tile gets a 240x132 border.
    if (b->has_focus()) b->draw_style_box(*focus, Rect2(Vec2(-4.0), b->get_size() + Vec2(8.0)));
}

}  // namespace

std::string TrackSelect::preview_path(const std::string& id, const std::function<bool(const std::string&)>& exists) {
    // The id becomes part of a file path, so an empty id, a slash or ".." ends the search before a
    // path is built.
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return "";
    // The order of PREVIEW_TYPES decides when several pictures exist: "welt1" is tried as
    // welt1.png first and as welt1.webp only if that is missing. snprintf cuts a path longer than
    // 255 characters.
    for (const char* type : PREVIEW_TYPES) {
        char path[256];
        std::snprintf(path, sizeof path, PREVIEW_FOLDER, id.c_str(), type);
        if (exists(path)) return path;
    }
    return "";
}

// Uses the real data folders: a path counts as existing when Assets::resolve returns something
// other than an empty string.
std::string TrackSelect::preview_path(const std::string& id) {
    return preview_path(id, [](const std::string& p) { return !Assets::resolve(p).empty(); });
}

// Looks the id up in a cache that lives as long as the program, and loads the picture on the first
// request. The map has no lock, so calls must come from one thread.
std::shared_ptr<Texture> TrackSelect::_preview(const std::string& id) {
    // Pictures are loaded once per run; every step shows the same few.
    static std::map<std::string, std::shared_ptr<Texture>> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Texture> tex;
    const std::string path = preview_path(id);
    if (!path.empty()) tex = ImageTexture::load(Assets::resolve(path));
    // Stored even when it is null. An id without a picture is therefore searched for only once,
    // and a picture added while the game runs does not show up until the next start.
    cache[id] = tex;
    return tex;
}

// Gives the preview id of what has been chosen so far: the arena in battle, the world in grand
// prix, otherwise the track. The battle test comes first, so _gp has no say there.
std::string TrackSelect::_picked_id() const {
    const Game& game = Game::instance();
    if (game.mode == "battle") return Game::ARENAS[size_t(std::clamp(game.arena_index, 0, int(Game::ARENAS.size()) - 1))].id;
    if (_gp) return world_preview(_world);
    return game.track().id;
}

// The board depends on the track and on Game's reverse flag, so switching direction changes the
// record shown for the same track. The first entry is taken as the best one; the empty test has to
// stay before front().
std::string TrackSelect::_record_line(int track) const {
    const auto entries = Highscores::instance().entries(Game::board_id(track, Game::instance().reverse), "race");
    if (entries.empty()) return "Noch kein Rekord";
    return "Rekord: " + Highscores::format_time(entries.front().time) + " (" + entries.front().name + ")";
}

// In grand prix the line tells the cup won in the current world at difficulty `d`. Otherwise it
// tells how much tuning can be used there, which is the smaller of what is unlocked and what the
// difficulty allows: 1 unlocked with a limit of 3 gives "Tuning: bis 1 Platz".
std::string TrackSelect::_difficulty_line(int d) const {
    if (_gp) {
        const int rank = Highscores::instance().cup_of(_world, d);
        return rank > 0 ? rank_name(rank) + "-Pokal gewonnen" : "Noch kein Pokal";
    }
    const int limit = Tuning::limit_of(d);
    const int places = std::min(Tuning::unlocked(), limit);
    // Must come before the test of `places`, which is also 0 here; otherwise a difficulty without
    // tuning would be reported as still locked.
    if (limit == 0) return "Ohne Tuning";
    if (places == 0) return "Tuning noch gesperrt";
    return "Tuning: bis " + std::to_string(places) + (places == 1 ? " Platz" : " Plätze");
}

// What `entry` means depends on the step and mode: a difficulty, a world, an arena or a track. The
// order of the tests matters, because the difficulty step and the grand prix options have to be
// handled before the battle and track cases at the end. Entries used as an index are clamped
// first.
TrackSelect::CardData TrackSelect::_card_data(int entry) const {
    const Game& game = Game::instance();
    const bool battle = game.mode == "battle";
    if (_step == "difficulty") {
        const int d = std::clamp(entry, 0, 2);
        return {_picked_id(), AiDriverLevels::DIFFICULTY_NAMES[size_t(d)], _difficulty_line(d), true};
    }
    // Here the one card stands for the whole grand prix, so `entry` is not used; world and
    // difficulty come from the choices already made. In battle the options step falls through to
    // the arena case below.
    if (_step == "options" && _gp && !battle) {
        const int d = std::clamp(game.difficulty, 0, 2);
        const int rank = Highscores::instance().cup_of(_world, d);
        const std::string& dname = AiDriverLevels::DIFFICULTY_NAMES[size_t(d)];
        std::string line = rank > 0 ? "Bester Pokal (" + dname + "): " + rank_name(rank)
                                    : "Noch kein Pokal auf " + quoted(dname);
        return {world_preview(_world), "Grand Prix  ·  " + Game::WORLDS[size_t(_world)], line, true};
    }
    if (_step == "world") {
        const int w = std::clamp(entry, 0, 3);
        return {world_preview(w), Game::WORLDS[size_t(w)], "", Game::is_world_open(w)};
    }
    if (battle) {
        const ArenaRow& a = Game::ARENAS[size_t(std::clamp(entry, 0, int(Game::ARENAS.size()) - 1))];
        return {a.id, a.name, "Battle-Arena", true};
    }
    const int t = std::clamp(entry, 0, int(Game::TRACKS.size()) - 1);
    const TrackRow& row = Game::TRACKS[size_t(t)];
    // A track has no lock of its own: it is open exactly when its world is.
    return {row.id, row.name, _record_line(t), Game::is_world_open(row.world)};
}

// Returns an empty text wherever the cards already say enough: in the world and difficulty steps
// and throughout grand prix. Battle shows the arena's description, a single race the record in the
// track step and the track's description with its laps in the options.
std::string TrackSelect::_info_text(int entry) const {
    const Game& game = Game::instance();
    if (_step == "world" || _step == "difficulty") return "";
    if (game.mode == "battle") {
        const ArenaRow& a = Game::ARENAS[size_t(std::clamp(entry, 0, int(Game::ARENAS.size()) - 1))];
        std::string text = a.info;
        // An empty player list counts as one local player.
        const int locals = std::max(int(Controls::instance().players.size()), 1);
        // The note appears only in the options with 0 opponents chosen, and then for a lone player
        // or for teams. Two local players without teams already have each other as opponents, so
        // they do not get it.
        if (_step == "options" && game.opponents == 0 && (locals <= 1 || game.battle_teams)) text += NO_OPPONENT_NOTE;
        return text;
    }
    if (_gp) return "";
    const int t = std::clamp(entry, 0, int(Game::TRACKS.size()) - 1);
    if (_step == "track") return _record_line(t);
    const TrackRow& row = Game::TRACKS[size_t(t)];
    // A track without its own lap count shows the default.
    return row.info + "  ·  " + std::to_string(row.laps.value_or(Game::DEFAULT_LAPS)) + " Runden";
}

// Takes the current cards out of the grid without destroying them, and frees the ones put aside
// before. Badges leave the grid the same way.
void TrackSelect::_clear_cards() {
    // Has to come before the loop. Clearing afterwards would destroy the cards just removed,
    // including a button whose press handler may still be running.
    _retired.clear();
    for (Node* n : _grid->get_children()) {
        if (auto kept = _grid->remove_child(n)) _retired.push_back(std::move(kept));
    }
    // These lists hold plain pointers into the removed cards, which die at the next call, so they
    // must not outlive this one.
    _buttons.clear();
    _entries.clear();
    _extras.clear();
}

// Rebuilds the grid for the current step: it first collects the entry numbers, then makes one card
// for each. _buttons and _entries are filled together, so the same index in both belongs to the
// same card; world badges go into _extras and do not shift that index.
void TrackSelect::_build_cards() {
    _clear_cards();
    const Game& game = Game::instance();
    const bool battle = game.mode == "battle";
    std::vector<int> entries;
    if (_step == "world") {
        entries = {0, 1, 2, 3};
    } else if (_step == "track" && battle) {
        for (int i = 0; i < int(Game::ARENAS.size()); ++i) entries.push_back(i);
    } else if (_step == "track") {
        // Goes world by world so that tracks of one world stay next to each other; the badge logic
        // below puts in a badge whenever the world changes.
        for (int w = 0; w < 4; ++w)
            for (int t : Game::tracks_of_world(w)) entries.push_back(t);
    } else if (_step == "difficulty") {
        entries = {0, 1, 2};
    } else {
        // The options step shows a single large card, for what was picked before.
        entries = {battle ? game.arena_index : _gp ? _world : game.track_index};
    }
    const bool overview = _step == "track" && !battle;
    // _columns counts cards only, while the overview grid gets one more column for the world
    // badge: a world with four tracks fills one row of 1 + 4 = 5 cells. The lower bound of 1
    // covers an empty list.
    _columns = _step == "world" ? 2 : std::clamp(int(entries.size()), 1, 4);
    _grid->set_columns(overview ? 5 : _columns);
    const double spacing = overview ? 8 : 14;
    _grid->add_theme_constant_override("h_separation", spacing);
    _grid->add_theme_constant_override("v_separation", spacing);

    // Matches no world, so the first track also gets a badge in front of it.
    int last_world = -1;
    for (int entry : entries) {
        if (overview) {
            const int w = Game::TRACKS[size_t(entry)].world;
            if (w != last_world) {
                _extras.push_back(_world_badge(w));
                last_world = w;
            }
        }
        const CardData data = _card_data(entry);
        Button* card = _step == "world" || overview ? _make_tile(entry, data, _step == "world")
                                                    : _make_card(entry, data, _step == "options");
        // Has to follow the making of the card, because _connect_card turns focus on for every
        // card and this takes it back for locked ones.
        if (!data.open) {
            card->set_disabled(true);
            card->set_focus_mode(FOCUS_NONE);
        }
        _buttons.push_back(card);
        _entries.push_back(entry);
    }
    _refresh();
}

// The handlers keep their own copy of `entry`, so they do not depend on _entries, which is emptied
// at each rebuild.
void TrackSelect::_connect_card(Button* card, int entry) {
    card->set_focus_mode(FOCUS_ALL);
    card->pressed.connect([this, entry] { _on_card_pressed(entry); });
    card->focus_entered.connect([this, entry] { _on_card_focus(entry); });
}

Control* TrackSelect::_picture(Control* parent, const std::string& id, Rect2 at, bool locked) {
    auto* pic = parent->create_child<TextureRect>("Bild");
    pic->set_ignore_texture_size(true);
    // Fills the whole rectangle without distorting the picture; clipping below cuts off what
    // sticks out. Without a preview the texture is null, but the control is still made and
    // returned.
    pic->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
    pic->set_texture(_preview(id));
    pic->set_rect(at);
    pic->set_clip_contents(true);
    pic->set_mouse_filter(MOUSE_FILTER_IGNORE);
    if (locked) pic->set_modulate(LOCKED_TINT);
    return pic;
}

// Builds a tile for a world or for a track in the overview. The children are added from back to
// front: picture, shade, title, then a lock, the cups or a medal. The grid owns the button; the
// returned pointer is only borrowed.
Button* TrackSelect::_make_tile(int entry, const CardData& data, bool world_card) {
    const Vec2 size = world_card ? WORLD_CARD_SIZE : TILE_SIZE;
    auto* b = _grid->create_child<Button>(world_card ? "Welt" : "Kachel");
    b->set_flat(true);
    b->set_custom_minimum_size(size);
    b->set_size(size);
    b->draw.connect([b] { draw_tile_frame(b); });
    // The yellow border is drawn only while the tile has focus, so both gaining and losing focus
    // need a redraw; otherwise the old look would stay.
    b->focus_entered.connect([b] { b->queue_redraw(); });
    b->focus_exited.connect([b] { b->queue_redraw(); });
    _connect_card(b, entry);
    const bool locked = !data.open;
    _picture(b, data.id, Rect2(Vec2(3.0), size - Vec2(6.0)), locked);

    // One gradient, clear at the top and 80 % black at the bottom, serves all tiles and keeps the
    // title readable over bright pictures.
    static const auto shade_texture = GradientTexture2D::create(Gradient::create(Color(0, 0, 0, 0), Color(0, 0, 0, 0.8f)), 4,
                                                                64, GradientTexture2D::FILL_LINEAR, Vec2(0, 0), Vec2(0, 1));
    auto* shade = b->create_child<TextureRect>("Schatten");
    shade->set_ignore_texture_size(true);
    shade->set_texture(shade_texture);
    // Covers the lower 55 % but stops 3 pixels above the edge, like the picture: on a tile 124
    // high it starts at 55.8 and is 65.2 high, ending at 121.
    shade->set_rect(Rect2(Vec2(3.0, size.y * 0.45), Vec2(size.x - 6.0, size.y * 0.55 - 3.0)));
    shade->set_mouse_filter(MOUSE_FILTER_IGNORE);

    const int font = world_card ? 30 : 16;
    Label* title = card_label(b, "title", font, locked ? LOCKED_TEXT : Color(1, 1, 1, 1));
    title->set_outline(world_card ? 8 : 5);
    if (auto f = MenuTheme::title_font(); f && world_card) title->set_font(f);
    const double pad = world_card ? 16 : 9;
    // Read only after size and font are set, since the title is placed upwards from the bottom
    // edge by this height.
    const double h = title->get_line_height();
    title->set_rect(Rect2(Vec2(pad, size.y - pad - h), Vec2(size.x - 2 * pad, h)));

    if (locked) {
        const double side = world_card ? 72 : 38;
        auto* lock = b->create_child<MenuIcon>("lock", Color(1, 1, 1, 0.9f), side);
        // Centred, then moved up to leave room below. On a 500x262 world card the 72 pixel lock
        // sits at x 214, y 77, and the hint starts at 77 + 72 + 6 = 155.
        lock->set_rect(Rect2(Vec2((size.x - side) / 2, (size.y - side) / 2 - (world_card ? 18 : 6)), Vec2(side)));
        lock->set_mouse_filter(MOUSE_FILTER_IGNORE);
        // The hint names the world before this one, so world 0 must be left out: it would read
        // index -1.
        if (world_card && entry > 0) {
            auto hint = Prompts::pair(nullptr, "Gold (Leicht) in " + quoted(Game::WORLDS[size_t(entry - 1)]), 0, 17);
            hint->set_mouse_filter(MOUSE_FILTER_IGNORE);
            hint->set_alignment(BoxContainer::ALIGNMENT_CENTER);
            Control* row = b->add_child(std::move(hint));
            row->set_rect(Rect2(Vec2(0, lock->get_position().y + side + 6), Vec2(size.x, 26)));
        }
    } else if (world_card) {
        _add_cup_stand(b, entry);
    } else {
        const int medal = Highscores::instance().medal_of(data.id);
        // Only 1 to 3 are medals; any other value leaves the corner empty. The 40 pixel view
        // placed 48 from the right edge keeps a margin of 8.
        if (medal >= 1 && medal <= 3) {
            auto view = std::make_unique<AwardView>(Awards::medal(medal), 40, false, AwardView::MEDAL_HEIGHT,
                                                    AwardView::MEDAL_CENTER_Y);
            _place_award(b, std::move(view), Vec2(size.x - 48, 6));
        }
    }
    return b;
}

// Shows the cups of all three difficulties in the lower right corner of a world card. The size is
// read from the card's minimum size, which must therefore be set before the call.
void TrackSelect::_add_cup_stand(Control* card, int world) {
    const Vec2 size = card->get_custom_minimum_size();
    auto* panel = card->create_child<Control>("Pokalstand");
    panel->set_rect(Rect2(Vec2(size.x - 262, size.y - 54), Vec2(250, 46)));
    panel->set_mouse_filter(MOUSE_FILTER_IGNORE);
    panel->draw.connect([panel] { panel->draw_rounded_rect(Rect2(Vec2(0.0), panel->get_size()), 12, Color(0, 0, 0, 0.45f)); });
    double x = size.x - 12;
    // Runs from right to left, so the highest difficulty ends up on the right.
    for (int d = 2; d >= 0; --d) {
        const int rank = Highscores::instance().cup_of(world, d);
        const double side = 104 * Awards::TROPHY_SIZE[size_t(d)];
        // Moves by less than a full width, so neighbouring views overlap a little. With a size
        // factor of 1 the side is 104 and the step 85.28, which puts the first cup of a 500 wide
        // card at x 402.72.
        x -= 0.82 * side;
        // A cup not yet won still needs a model, so it borrows the one of rank 1 and is faded
        // below, without a shadow.
        auto view = std::make_unique<AwardView>(Awards::trophy(world, std::max(rank, 1)), side, false,
                                                AwardView::TROPHY_HEIGHT, AwardView::TROPHY_CENTER_Y);
        // Subtracting the side puts cups of different size on one common line, 6 pixels above the
        // card's bottom.
        const Vec2 at(x, size.y - 6 - side);
        if (rank >= 1 && rank <= 3) {
            _place_award(card, std::move(view), at);
        } else {
            view->set_modulate(CUP_MISSING);
            view->set_position(at);
            card->add_child(std::move(view));
        }
    }
}

// Takes over the view and gives it to `parent`. Its size has to be final already, since the
// shadows are cut to it.
void TrackSelect::_place_award(Control* parent, std::unique_ptr<AwardView> view, Vec2 at) {
    // The shadow reuses the view's one picture: three dark copies just below and right of it.
    static const std::array<std::pair<Vec2, float>, 3> SHADOW = {
        {{Vec2(1, 2), 0.3f}, {Vec2(2, 3), 0.35f}, {Vec2(3, 4), 0.2f}}};
    const Vec2 size = view->get_size();
    // The copies are added before the view so that they lie behind it, and they need its picture
    // while `view` still owns it; after the move below the pointer is empty.
    for (const auto& [offset, alpha] : SHADOW) {
        auto* s = parent->create_child<TextureRect>("Schlagschatten");
        s->set_ignore_texture_size(true);
        s->set_texture(view->picture());
        s->set_rect(Rect2(at + offset, size));
        s->set_modulate(Color(0, 0, 0, alpha));
        s->set_mouse_filter(MOUSE_FILTER_IGNORE);
    }
    view->set_position(at);
    parent->add_child(std::move(view));
}

// Builds the framed card with text below the picture: small for arenas and difficulties, large
// (`hero`) for the single card of the options step. As with tiles, the grid owns the button.
Button* TrackSelect::_make_card(int entry, const CardData& data, bool hero) {
    const Game& game = Game::instance();
    const bool battle = game.mode == "battle";
    const Vec2 size = hero ? HERO_SIZE : CARD_SIZE;
    const Vec2 image = hero ? HERO_IMAGE : IMAGE_SIZE;
    auto* b = _grid->create_child<Button>(hero ? "Held" : "Karte");
    b->set_custom_minimum_size(size);
    b->set_size(size);
    _connect_card(b, entry);
    const bool locked = !data.open;
    Control* pic = _picture(b, data.id, Rect2(Vec2(8.0), image), locked);
    const int title_size = hero ? 30 : 17;
    const int line_size = hero ? 20 : 14;
    // Running height of the text: picture margin, picture, small gap. That is 8 + 151 + 3 = 162 on
    // a small card and 351 on the large one; the second line then follows below the title.
    double y = 8 + image.y + 3;
    Label* title = card_label(b, "title", title_size, locked ? LOCKED_LABEL : Color(1, 1, 1, 1));
    title->set_text_overrun(Label::OVERRUN_CLIP);
    title->set_rect(Rect2(Vec2(8, y), Vec2(size.x - 16, title->get_line_height())));
    y += title->get_line_height() + 3;
    if (!data.line.empty()) {
        Label* line = card_label(b, "line", line_size, locked ? LOCKED_LABEL : Color(0.8f, 0.82f, 0.86f, 1));
        line->set_text_overrun(Label::OVERRUN_CLIP);
        line->set_rect(Rect2(Vec2(8, y), Vec2(size.x - 16, line->get_line_height())));
    }

    if (_step == "difficulty" && _gp && !battle) {
        const int d = std::clamp(entry, 0, 2);
        pic->set_modulate(CUP_DARK_PICTURE);
        const int won = Highscores::instance().cup_of(_world, d);
        // The trophy grows with the difficulty: 93.62, 120.8 and 147.98 pixels. Even the largest
        // stays within the picture's height of 151, on whose lower edge all three stand.
        const double side = 151 * (0.62 + 0.18 * d);
        auto view = std::make_unique<AwardView>(Awards::trophy(_world, std::max(won, 1)), side, won > 0,
                                                AwardView::TROPHY_HEIGHT, AwardView::TROPHY_CENTER_Y);
        if (won == 0) view->set_modulate(CUP_MISSING);
        view->set_position(Vec2(8 + (image.x - side) / 2, 8 + image.y - side));
        b->add_child(std::move(view));
    } else if (_step == "difficulty") {
        // Single race and battle show one to three stars instead of a trophy. Difficulty 1 gives
        // two stars, 2 * 52 + 4 = 108 wide, so on the 269 wide picture they start at x 88.5 and
        // 144.5.
        const int stars = std::clamp(entry, 0, 2) + 1;
        const double side = 52, gap = 4;
        const double width = stars * side + (stars - 1) * gap;
        for (int i = 0; i < stars; ++i) {
            auto* star = b->create_child<MenuIcon>("star", YELLOW, side);
            star->set_rect(Rect2(Vec2(8 + (image.x - width) / 2 + i * (side + gap), 8 + (image.y - side) / 2), Vec2(side)));
            star->set_mouse_filter(MOUSE_FILTER_IGNORE);
        }
    }
    _add_award(b, hero ? 76 : 46);
    return b;
}

// Adds the award already won to the upper right corner of the large options card; other steps and
// battle return at once. Grand prix shows the cup for the chosen world and difficulty, a single
// race the medal of the chosen track. Without an award nothing is added.
void TrackSelect::_add_award(Control* card, double side) {
    const Game& game = Game::instance();
    if (_step == "difficulty" || game.mode == "battle" || _step != "options") return;
    const Vec2 size = card->get_custom_minimum_size();
    if (_gp) {
        const int d = std::clamp(game.difficulty, 0, 2);
        const int rank = Highscores::instance().cup_of(_world, d);
        if (rank < 1 || rank > 3) return;
        // Trophies are drawn larger than medals: a side of 76 becomes 114 before the factor of the
        // difficulty. The position is worked out from the scaled size, so the gap to the right
        // edge stays 12.
        const double s = side * 1.5 * Awards::TROPHY_SIZE[size_t(d)];
        _place_award(card, std::make_unique<AwardView>(Awards::trophy(_world, rank), s, false, AwardView::TROPHY_HEIGHT,
                                                       AwardView::TROPHY_CENTER_Y),
                     Vec2(size.x - 12 - s, 10));
        return;
    }
    const int medal = Highscores::instance().medal_of(game.track().id);
    if (medal < 1 || medal > 3) return;
    _place_award(card, std::make_unique<AwardView>(Awards::medal(medal), side, false, AwardView::MEDAL_HEIGHT,
                                                   AwardView::MEDAL_CENTER_Y),
                 Vec2(size.x - 12 - side, 10));
}

// Makes the label cell in front of a world's tracks. It is a direct child of the grid and so takes
// a cell of its own, but it cannot be focused or pressed. An open world is coloured with its
// accent, a locked one is grey with a small lock.
Control* TrackSelect::_world_badge(int world) {
    const bool open = Game::is_world_open(world);
    const Color accent = Awards::WORLD_COLORS[size_t(world)];
    auto* badge = _grid->create_child<PanelContainer>("Weltabzeichen");
    badge->set_custom_minimum_size(Vec2(138, TILE_SIZE.y));
    badge->set_focus_mode(FOCUS_NONE);
    auto style = StyleBoxFlat::create(open ? Color(accent.r * 0.55f, accent.g * 0.55f, accent.b * 0.55f, 0.85f)
                                           : Color(0.02f, 0.02f, 0.03f, 0.8f),
                                      10.0, 8.0);
    if (open) {
        // Only one side gets the thick accent border, while a locked badge has a thin one all
        // round.
        style->border_width[0] = 6;
        style->border_color = accent;
    } else {
        style->set_border_width_all(1);
        style->border_color = Color(1, 1, 1, 0.15f);
    }
    style->set_content_margin_all(8);
    badge->add_theme_stylebox_override("panel", style);
    auto* col = badge->create_child<VBoxContainer>("Zeilen");
    col->add_theme_constant_override("separation", 2);
    col->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    const Color grey(0.55f, 0.55f, 0.58f, 1);
    auto* number = col->create_child<Label>("Nummer", "WELT " + std::to_string(world + 1));
    number->set_font_size(13);
    // Mixes the accent 35 % towards white so that it reads well on its own darkened colour: a
    // channel of 0.4 becomes 0.4 + 0.6 * 0.35 = 0.61.
    number->set_font_color(open ? Color(accent.r + (1 - accent.r) * 0.35f, accent.g + (1 - accent.g) * 0.35f,
                                        accent.b + (1 - accent.b) * 0.35f, 1)
                                : grey);
    auto* name = col->create_child<Label>("Name", Game::WORLDS[size_t(world)]);
    name->set_font_size(18);
    name->set_autowrap(true);
    name->set_font_color(open ? Color(1, 1, 1, 1) : grey);
    if (!open) col->create_child<MenuIcon>("lock", grey, 22)->set_custom_minimum_size(Vec2(22));
    return badge;
}

// Shows the tracks of the current world as numbered thumbnails in driving order. The old ones go
// to _retired and are freed by the next _clear_cards, so repeated calls without a rebuild of the
// cards let them pile up.
void TrackSelect::_fill_gp_strip() {
    for (Node* n : _gp_strip->get_children()) {
        if (auto kept = _gp_strip->remove_child(n)) _retired.push_back(std::move(kept));
    }
    const std::vector<int> tracks = Game::tracks_of_world(_world);
    const int n = int(tracks.size());
    // Also keeps the division below from running with n = 0.
    if (n == 0) return;
    // Shares the width of the large card among the thumbnails, counting 8 pixels between them:
    // four tracks give (620 - 24) / 4 = 149 each, at a height of 74.5. The strip's separation has
    // to agree with that 8.
    const double w = (HERO_SIZE.x - 8.0 * (n - 1)) / n;
    for (int i = 0; i < n; ++i) {
        auto* thumb = _gp_strip->create_child<Control>("Runde");
        thumb->set_custom_minimum_size(Vec2(w, w / 2));
        thumb->set_clip_contents(true);
        _picture(thumb, Game::TRACKS[size_t(tracks[size_t(i)])].id, Rect2(Vec2(0.0), Vec2(w, w / 2)), false);
        auto* number = thumb->create_child<Label>("Nummer", std::to_string(i + 1));
        number->set_font_size(24);
        number->set_font_color(YELLOW);
        number->set_outline(8);
        number->set_position(Vec2(8, 2));
    }
}

void TrackSelect::_show_backdrop(int entry) {
    // In the difficulty step `entry` is a difficulty, so the picture comes from the earlier
    // choice. _card_data would give the same id there, but would also work out texts nobody needs
    // here.
    _backdrop->set_texture(_preview(_step == "difficulty" ? _picked_id() : _card_data(entry).id));
}

// Searches the tree anew at each call, so cards waiting in _retired are not included. The pointers
// are borrowed and must not be kept beyond a rebuild of the cards.
std::vector<AwardView*> TrackSelect::award_views() const {
    std::vector<AwardView*> out;
    for (Node* n : find_children("*"))
        if (auto* v = dynamic_cast<AwardView*>(n)) out.push_back(v);
    return out;
}
