#pragma once
// The player views the race and the battle scenes are built of: "Screens" with "View1" and
// "View2" side by side, each a viewport container whose viewport holds the player's camera and
// every HUD label and widget the controllers look up by name; and the results overlay with its
// title, table and buttons. Both modes lay out their screens through here, so a view looks the
// same in either.
#include "engine/ui/label.h"

#include <string>

class CanvasLayer;
class ChaseCamera;
class Control;
class Node;
class SubViewport;
class SubViewportContainer;

class HudLayout {
public:
    // A HUD text label with the game's dark outline, placed by its four offsets.
    static Label* label(Node* parent, const std::string& name, int size, double left, double top, double right,
                        double bottom, Label::HAlign align = Label::ALIGN_LEFT);
    static void anchor(Control* c, double left, double top, double right, double bottom);

    // "Screens" under `root` with the two player views, filled by `player_view`.
    static void screens(Node* root, SubViewportContainer* views[2]);
    // The big centred "Countdown" and the controls hint "Help" in the lower right corner.
    static Label* countdown(Node* root);
    static Label* help(Node* root);
    // The viewport of one view: "ChaseCamera", "PlayerName", "Lap", "Place", "Rockets", "Time",
    // "LapTimes", "Message", "WrongWay" (hidden), "Minimap" and "Speedometer".
    static SubViewport* player_view(SubViewportContainer* view);

    // Split screen: the camera keeps the view's width and looks wider from further back, and the
    // minimap and the speed dial shrink into their corners.
    static void split_camera(ChaseCamera* camera);
    static void split_widgets(SubViewport* hud);
    // One player: "Lap", "Place" and "Rockets" move up into the hidden name's place.
    static void close_name_gap(SubViewport* hud);

    // The results overlay "Results" (layer 10) with "Center/Panel", kept within the window's
    // height by a FitToScreen, and the unique "Title",
    // "Table", "NamePrompt" and the buttons "Board", "Again", "OtherTrack" (reading `other_text`)
    // and "Menu", all owned by `owner`.
    static CanvasLayer* results(Node* owner, const std::string& other_text, int columns);
};
