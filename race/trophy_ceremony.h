#pragma once
// The trophy ceremony after a grand prix with a local player on the podium: a night stage in the
// world's accent colour, the three podium vehicles, the cup dropping onto its step, sweeping
// spotlights, stands with spectators, confetti, fireworks and the button "Weiter". Root of the
// scene; builds everything when it enters the tree from the ceremony fields of Game.
#include "engine/core/math.h"
#include "engine/core/rng.h"
#include "engine/scene/node_3d.h"

#include <functional>
#include <string>
#include <vector>

class Button;
class Camera3D;
class Fireworks;
class InputEvent;
class Label;

class TrophyCeremony : public Node3D {
public:
    static constexpr const char* SCENE = "scenes/trophy_ceremony";
    static constexpr const char* NEXT_SCENE = "scenes/track_select";
    static constexpr double INTRO = 2.6;
    static constexpr int STAND_COUNT = 9;
    static constexpr double STAND_SIZE = 11.0;
    static constexpr double STAND_RADIUS = 24.0;
    static constexpr double GROUND_SIZE = 400.0;
    static constexpr const char* TITLE_FONT = "assets/fonts/LilitaOne-Regular.ttf";
    static constexpr const char* LIGHT_SHAFT = "materials/light_shaft";

    TrophyCeremony();
    static void register_scene();

    // The three podium vehicles: the podium list, filled with the first player's vehicle (or
    // "kart") when empty, then with other catalogue vehicles at random, then with its first id.
    static std::vector<std::string> podium_ids(std::vector<std::string> podium, const std::vector<std::string>& vehicles,
                                               Rng& rng);

    // Set by an online owner before the ceremony enters the tree.
    std::string title_override;
    std::string subtitle_override;
    std::function<void()> on_done;

    void _ready() override;
    void _process(double delta) override;
    void _unhandled_input(const InputEvent& event) override;
    // "Weiter": the owner's callback, or on to the track select.
    void _continue();

    int _world = 0;
    int _rank = 1;
    Color _accent;
    double _clock = 0.0;
    Node3D* _trophy = nullptr;
    double _trophy_low = 4.9;
    Node3D* _turntable = nullptr;
    Camera3D* _camera = nullptr;
    std::vector<Node3D*> _beams;
    Fireworks* _fireworks = nullptr;
    double _next_burst = 1.6;
    double _next_salvo = 0.0;
    bool _landed = false;
    bool _shown = false;
    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    Label* _unlocked = nullptr;
    Button* _button = nullptr;
    std::vector<std::string> _podium;
    Rng _rng;

private:
    void _build_stage();
    void _build_stands();
    void _build_vehicles();
    void _build_interface();
    void _build_confetti();
    void _fireworks_schedule(double t, double drop);
    void _fade_in();
    double _u(double a, double b) { return _rng.randf_range(a, b); }
};
