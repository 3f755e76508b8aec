#pragma once
// The car's fixed numbers, shared by ArcadeCar and the classes it is made of. ArcadeCar inherits
// them, so other code keeps saying `ArcadeCar::MAX_ITEMS`.
#include "engine/core/math.h"

#include <map>
#include <string>
#include <vector>

struct CarConstants {
    // --- Constants other code reads
    static inline const Vec3 SPHERE_OFFSET{0.0, -1.0, 0.0};
    static constexpr int MAX_ITEMS = 3;
    static constexpr double PARCEL_CHANCE = 0.4;
    static constexpr double DRIFT_MIN_SPEED = 10.0;
    static constexpr double DRIFT_STEER_WIDE = 0.4;
    static constexpr double DRIFT_STEER_TIGHT = 1.15;
    static const std::map<std::string, std::string> ITEM_NAMES;
    static const std::vector<std::string> NET_EFFECTS;

    // --- The car scene: the ball's material and the ground ray, tuned for an arcade feel
    // Radius 1 puts the ball's lowest point exactly at SPHERE_OFFSET, where the frame and the wheels stand.
    static constexpr double BALL_RADIUS = 1.0;
    // No friction: the push is the whole acceleration (a rolling ball would swallow 2/7 of it in
    // spin) and the car slides along walls instead of climbing them.
    static constexpr double BALL_FRICTION = 0.0;
    // A little give at walls and kerbs; landings must not bounce the car off the road.
    static constexpr double BALL_BOUNCE = 0.1;
    // 1.5 g: planted over crests, snappy jumps; a hop still stays up about half a second.
    static constexpr double BALL_GRAVITY_SCALE = 1.5;
    // The ground ray starts inside the ball (0.9 m above the wheels) so a sunk-in wheel still sees the road ...
    static constexpr double GROUND_RAY_START = 0.9;
    // ... and reaches 0.25 m below them: small dips still count as ground, while a launch faster
    // than the hop limit leaves the ray's reach before gravity brings its rise under that limit
    // (a longer ray would catch ramp jumps and press them back onto the road).
    static constexpr double GROUND_RAY_REACH = 0.25;
    static constexpr double FALL_OUT_HEIGHT = -20.0;
    static constexpr int MAX_CONTACTS = 4;

    // --- Drive physics and surfaces
    static constexpr double MUD_SPEED = 0.7;
    static constexpr double MUD_GRIP = 0.45;
    static constexpr double PACKED_SAND_SPEED = 0.9;
    static constexpr double PACKED_SAND_GRIP = 0.83;
    static constexpr double PACKED_SNOW_SPEED = 0.93;
    static constexpr double PACKED_SNOW_GRIP = 0.79;
    static constexpr double SHALLOW_WATER_SPEED = 0.8;
    static constexpr double WET_LEAF_GRIP = 0.74;
    static constexpr double ALLRAD_GRIP = 0.6;
    static constexpr double TOP_EASE_OVER = 1.15;
    static constexpr double TOP_EASE_BAND = 0.45;
    static constexpr double TOP_PUSH = 1.2;
    static constexpr double SLIPSTREAM_REACH = 16.0;
    static constexpr double SLIPSTREAM_CONE = 0.94;
    static constexpr double SLIPSTREAM_SPEED = 1.08;
    static constexpr double SLIPSTREAM_PUSH = 1.3;
    static constexpr double DRIFT_HOLD = 0.35;
    static constexpr double DRIFT_CARRY = 1.5;
    static constexpr double DOWNFORCE = 8.0;
    static constexpr double HOP_LIMIT = 5.0;
    static constexpr double MAX_RISE = 6.0;
    static constexpr double JUMP_BOOST = 2.0;
    static constexpr double SPRING_UP = 13.0;
    static constexpr double LOW_G_RISE = 1.15;
    static constexpr double LOW_G_ROAD = 1.0;
    static constexpr double LOW_G_AIR_GRAVITY = 1.0;
    static constexpr double ROAD_PULL_TIME = 0.25;
    static constexpr double ROAD_PULL_RISE = 1.5;
    // Multipliers of the boosts and status effects that enter the drive formulas.
    static constexpr double PAD_SPEED = 1.22;
    static constexpr double PAD_PUSH = 1.8;
    static constexpr double WHEELIE_SPEED = 1.25;
    static constexpr double WHEELIE_PUSH = 1.6;
    static constexpr double SLOW_FACTOR = 0.55;
    static constexpr double TRICK_BOOST = 0.15;
    static constexpr double BOOST_FACTOR = 1.35;
    static constexpr double TURBO_FADE = 0.5;
    static constexpr double SHOVE_GRIP = 0.2;
    static constexpr double SLIP_GRIP = 0.12;
    static constexpr double LANDING_AIR_TIME = 0.35;
    static constexpr double LANDING_MAX = 1.5;

    // --- Drift, hops, tricks and boosts
    static constexpr double HOP_SPEED = 3.5;
    static constexpr double HOP_TIME = 0.3;
    static constexpr double HOP_GROUND_TIME = 0.4;
    static constexpr double HOP_LOW_G_POWER = 0.8;
    static constexpr double DRIFT_LEVELS[3] = {0.8, 1.7, 2.8};
    static constexpr double DRIFT_TURBO[3] = {0.65, 1.3, 2.1};
    static constexpr double DRIFT_KICK[3] = {3.0, 4.5, 6.0};
    static const Color DRIFT_COLORS[3];
    static constexpr double TRICK_TIME = 1.3;
    static constexpr double TRICK_SPIN = 0.5;
    static constexpr double PAD_TIME = 0.8;
    static constexpr double TURBO5_TIME = 1.4;
    static constexpr int TURBO5_SHOTS = 5;
    static constexpr double TURBO_RAM_REACH = 1.4;
    static constexpr double TURBO_RAM_CLOSING = 4.0;

    // --- Items, hits and status effects
    static constexpr double ROLL_TIME = 1.1;
    static constexpr double AI_ITEM_WAIT_MIN = 0.5, AI_ITEM_WAIT_MAX = 1.3;
    static constexpr double POWER_TIME = 10.0;
    static constexpr double BLINK_TIME = 3.0;
    static constexpr double SHOVE_STRENGTH = 2.6;
    static constexpr double SHOVE_TIME = 0.15;
    static constexpr double SLIP_KICK = 5.0;
    static constexpr double SPRING_FORWARD = 10.0;
    static constexpr double SPRING_TIME = 1.0;
    static constexpr double SPIN_TIME = 1.0;
    static constexpr double BLAST_STUN_TIME = 1.22;
    static constexpr double BLAST_LIFT = 6.0;
    static constexpr double SLOW_TIME = 2.0;
    static constexpr double HIT_GRACE = 1.5;
    static constexpr double HIT_KEEP_LIGHT = 0.42, HIT_KEEP_HEAVY = 0.55;
    static constexpr double SHIELD_WEIGHT = 6.0;
    static constexpr double WHEELIE_TIME = 2.5;

    // --- Respawn
    static constexpr double BENCH_TIME = 2.4;
    static constexpr double TOW_SHOW = 0.25;
    static constexpr double TOW_DROP = 0.85;
    static constexpr double TOW_HEIGHT = 7.0;
    static constexpr double GHOST_TIME = 1.5;

    // --- Sound
    static constexpr double SOUND_FADE_TIME = 0.5;

    // --- Network
    static constexpr double NET_TOUCH_REACH = 2.0;

    // --- Looks
    static constexpr double DRIFT_YAW = 0.42;
    static constexpr double WHEELIE_PITCH = 0.45;
    static constexpr double WHEELIE_AXLE = 0.95;
};
