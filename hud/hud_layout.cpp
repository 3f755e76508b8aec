/*
 * Builds the race HUD in code: two side-by-side views, the widgets in each player's viewport, the
 * countdown and help labels, and a hidden results layer. screens calls player_view for each view.
 * split_widgets and close_name_gap later find widgets by node name and shift their offsets, so a
 * name changed in player_view must change there too. Offsets are measured from the anchors, so a
 * negative right offset on anchor 1 lies inside the right edge.
 */
#include "hud/hud_layout.h"

#include "engine/render/sub_viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/h_box_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/sub_viewport_container.h"
#include "engine/ui/v_box_container.h"
#include "hud/fit_to_screen.h"
#include "hud/minimap.h"
#include "toolkit/speedometer.h"
#include "vehicle/chase_camera.h"

Label* HudLayout::label(Node* parent, const std::string& name, int size, double left, double top, double right,
                        double bottom, Label::HAlign align) {
    auto* l = parent->create_child<Label>(name);
    l->set_font_size(size);
    // Lap at size 34 gets an outline of 8, PlayerName at 26 gets 5.
    l->set_outline(size >= 30 ? 8 : 5, Color(0.05f, 0.06f, 0.1f, 0.9f));
    l->set_offset(Control::SIDE_LEFT, left);
    l->set_offset(Control::SIDE_TOP, top);
    l->set_offset(Control::SIDE_RIGHT, right);
    l->set_offset(Control::SIDE_BOTTOM, bottom);
    l->set_horizontal_alignment(align);
    l->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return l;
}

void HudLayout::anchor(Control* c, double left, double top, double right, double bottom) {
    c->set_anchor(Control::SIDE_LEFT, left);
    c->set_anchor(Control::SIDE_TOP, top);
    c->set_anchor(Control::SIDE_RIGHT, right);
    c->set_anchor(Control::SIDE_BOTTOM, bottom);
}

// views must have room for two pointers. They refer to nodes that belong to the tree under root,
// so they are valid only as long as those nodes are.
void HudLayout::screens(Node* root, SubViewportContainer* views[2]) {
    auto* screens = root->create_child<HBoxContainer>("Screens");
    screens->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    screens->add_theme_constant_override("separation", 4);
    screens->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    for (int i = 0; i < 2; ++i) {
        auto* view = screens->create_child<SubViewportContainer>(i == 0 ? "View1" : "View2");
        view->set_h_size_flags(Control::SIZE_EXPAND_FILL);
        view->set_v_size_flags(Control::SIZE_EXPAND_FILL);
        views[i] = view;
        // The returned viewport is not kept here; views[i]->get_viewport() finds it again.
        player_view(view);
    }
}

Label* HudLayout::countdown(Node* root) {
    // The box is 600 x 150 and its middle sits 35 above the anchor point at the centre of the
    // parent.
    Label* l = label(root, "Countdown", 120, -300, -110, 300, 40, Label::ALIGN_CENTER);
    anchor(l, 0.5, 0.5, 0.5, 0.5);
    return l;
}

Label* HudLayout::help(Node* root) {
    Label* l = label(root, "Help", 18, -400, -34, -12, -8, Label::ALIGN_RIGHT);
    anchor(l, 1, 1, 1, 1);
    return l;
}

SubViewport* HudLayout::player_view(SubViewportContainer* view) {
    auto* vp = view->create_child<SubViewport>("Viewport");
    // Only a starting size: with stretch on, the container's _process replaces it once the control
    // measures at least 1 x 1.
    vp->set_size({1280, 720});
    vp->set_size_2d({1280, 720});
    vp->create_child<ChaseCamera>("ChaseCamera");
    label(vp, "PlayerName", 26, 24, 16, 420, 50);
    label(vp, "Lap", 34, 24, 50, 420, 92);
    label(vp, "Place", 54, 24, 92, 420, 156);
    label(vp, "Rockets", 22, 24, 160, 420, 190);
    anchor(label(vp, "Time", 34, -320, 16, -24, 58, Label::ALIGN_RIGHT), 1, 0, 1, 0);
    anchor(label(vp, "LapTimes", 20, -420, 58, -24, 84, Label::ALIGN_RIGHT), 1, 0, 1, 0);
    auto* message = label(vp, "Message", 48, -400, -170, 400, -110, Label::ALIGN_CENTER);
    anchor(message, 0.5, 0.5, 0.5, 0.5);
    message->add_theme_color_override("font_color", Color(1.0f, 0.76f, 0.18f));
    auto* wrong = label(vp, "WrongWay", 52, -400, -40, 400, 30, Label::ALIGN_CENTER);
    anchor(wrong, 0.5, 0.3, 0.5, 0.3);
    wrong->set_text("FALSCHE RICHTUNG!");
    wrong->add_theme_color_override("font_color", Color(1.0f, 0.3f, 0.2f));
    // Text and colour are already set, so showing the warning takes only a visibility change.
    wrong->set_visible(false);
    auto* map = vp->create_child<Minimap>("Minimap");
    anchor(map, 1, 0, 1, 0);
    // Relative to the top right corner this gives a 220 x 220 map, 24 from the right edge and 96
    // from the top.
    map->set_offset(Control::SIDE_LEFT, -244);
    map->set_offset(Control::SIDE_TOP, 96);
    map->set_offset(Control::SIDE_RIGHT, -24);
    map->set_offset(Control::SIDE_BOTTOM, 316);
    auto* speed = vp->create_child<Speedometer>("Speedometer");
    anchor(speed, 0, 1, 0, 1);
    // Relative to the bottom left corner this gives a 160 x 160 dial, 24 from both edges.
    speed->set_offset(Control::SIDE_LEFT, 24);
    speed->set_offset(Control::SIDE_TOP, -184);
    speed->set_offset(Control::SIDE_RIGHT, 184);
    speed->set_offset(Control::SIDE_BOTTOM, -24);
    return vp;
}

void HudLayout::split_camera(ChaseCamera* camera) {
    if (!camera) return;
    camera->set_keep_aspect_mode(Camera3D::KeepAspect::KEEP_WIDTH);
    camera->fov_slow = 78.0;
    camera->fov_fast = 88.0;
    camera->distance = 10.5;
    camera->height = 4.4;
}

// Shrinks the widgets made by player_view. The map goes to 156 x 160 and the dial to 112 x 112,
// each keeping its 24 distance from the side edge. A missing widget is skipped.
void HudLayout::split_widgets(SubViewport* hud) {
    if (!hud) return;
    if (auto* map = hud->get_node_as<Minimap>("Minimap")) {
        map->set_offset(Control::SIDE_LEFT, -180);
        // Derived from the current top, so the height stays 160 even if the map has been moved
        // down.
        map->set_offset(Control::SIDE_BOTTOM, map->get_offset(Control::SIDE_TOP) + 160);
    }
    if (auto* speed = hud->get_node_as<Speedometer>("Speedometer")) {
        speed->set_offset(Control::SIDE_TOP, -136);
        speed->set_offset(Control::SIDE_RIGHT, 136);
    }
}

// Moves the lines below PlayerName up into its place but does not hide the name itself. With the
// offsets from player_view the gap is 50 - 16 = 34, so Lap starts at 16, Place at 58 and Rockets
// at 126. A second call finds a gap of 0 and moves nothing.
void HudLayout::close_name_gap(SubViewport* hud) {
    if (!hud) return;
    auto* name = hud->get_node_as<Label>("PlayerName");
    auto* lap = hud->get_node_as<Label>("Lap");
    if (!name || !lap) return;
    // Read before the loop, because Lap is the first label moved and would then give 0.
    const double gap = lap->get_offset(Control::SIDE_TOP) - name->get_offset(Control::SIDE_TOP);
    for (Label* l : {lap, hud->get_node_as<Label>("Place"), hud->get_node_as<Label>("Rockets")}) {
        if (!l) continue;
        // Top and bottom shift by the same amount, which keeps the label's height.
        l->set_offset(Control::SIDE_TOP, l->get_offset(Control::SIDE_TOP) - gap);
        l->set_offset(Control::SIDE_BOTTOM, l->get_offset(Control::SIDE_BOTTOM) - gap);
    }
}

// Returns the layer hidden, with an empty table and an empty title and prompt for the caller to
// fill. The marked nodes get owner as their owner, not their direct parent.
CanvasLayer* HudLayout::results(Node* owner, const std::string& other_text, int columns) {
    auto* layer = owner->create_child<CanvasLayer>("Results", 10);
    auto* center = layer->create_child<CenterContainer>("Center");
    center->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    auto* panel = center->create_child<PanelContainer>("Panel");
    // The watcher is added before the box, so the panel's first child is not its content.
    FitToScreen::watch(panel);
    auto* box = panel->create_child<VBoxContainer>("Inhalt");
    auto unique = [owner](Node* n) {
        n->set_unique_name_in_owner(true);
        n->set_owner(owner);
        return n;
    };
    // The offsets are zero because the column container places its children itself.
    unique(label(box, "Title", 40, 0, 0, 0, 0, Label::ALIGN_CENTER));
    unique(box->create_child<GridContainer>("Table", columns));
    unique(label(box, "NamePrompt", 22, 0, 0, 0, 0, Label::ALIGN_CENTER));
    auto* buttons = box->create_child<HBoxContainer>("Buttons");
    unique(buttons);
    // The first string is the node name, the second the visible text. Only the OtherTrack text
    // comes from the caller; rewording a text leaves the node names untouched.
    const std::string names[4][2] = {
        {"Board", "Bestenliste"}, {"Again", "Nochmal"}, {"OtherTrack", other_text}, {"Menu", "Hauptmenü"}};
    for (auto& n : names) {
        auto* b = buttons->create_child<Button>(n[0]);
        b->set_text(n[1]);
        unique(b);
    }
    layer->set_visible(false);
    return layer;
}
