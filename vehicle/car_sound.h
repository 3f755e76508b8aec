#pragma once
// The car's sound and rumble: the engine, the tyre and wind loops, the one-shots played, the
// fade-out and the rumble rule (a weaker rumble never cuts a stronger one short).
#include "engine/core/math.h"
#include "vehicle/car_constants.h"

#include <string>

class EngineSound;
class Node;

class CarSound : public CarConstants {
public:
    EngineSound* engine = nullptr;
    // The loop players (AudioStreamPlayer or AudioStreamPlayer3D), or null.
    Node* tire = nullptr;
    Node* wind = nullptr;
    int one_shots = 0;
    std::string last_one_shot;
    bool off = false;   // fading out for good
    double fade = 1.0;  // 1 full, 0 silent
    double squeal_level = 0.0;
    double rumble_level = 0.0;
    double rumble_until = 0.0;
    int rumble_calls = 0;
    // Impacts: the flat velocity of the last step and the wait before the next impact sound.
    Vec3 prev_velocity{0.0};
    double crash_cooldown = 0.0;

    // Whether a rumble of that level may start at `now`; if so it is recorded as running.
    bool take_rumble(double now, double level, double seconds);
    // Counts a one-shot about to be played.
    void count_one_shot(const std::string& sound);
    // The tyre squeal moves towards `target` at 6 per second.
    void move_squeal(double target, double delta);

    static bool is_playing(Node* player);
    // Sets a loop's level (0..1, stopped below 0.02), loudness at full level and pitch.
    static void set_loop(Node* player, double level, double max_db, double pitch);
};
