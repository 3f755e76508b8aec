#pragma once
// The one vehicle of the game: an arcade sphere car. A rigid ball ("Ball") carries all physics;
// the visual frame ("CarMesh") follows it 1 m below its centre, turns with the steering and tilts
// to the ground; the vehicle model hangs in "CarMesh/Body". Input is read once per rendered frame
// (device, autopilot or network) and applied on the fixed physics step.
//
// The car scene is registered as "scenes/car" (register_scene); instantiate_scene builds one.
#include "core/car_params.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/physics/ray_cast_3d.h"
#include "engine/physics/rigid_body_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/scene/node_3d.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Autopilot;
class ThrottleHook;
class AudioStreamPlayer;
class AudioStreamPlayer3D;
class EngineSound;
class OmniLight3D;
class TowDrone;

class ArcadeCar : public Node3D, public CarParams {
public:
    static constexpr const char* SCENE = "scenes/car";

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

    // Seconds on the monotonic clock that item rolls run on (a test may replace it).
    static inline std::function<double()> clock_seconds;
    static double now();

    ArcadeCar();
    ~ArcadeCar() override;

    // A new car scene (root, "Ball", "CarMesh", "CarMesh/Body", "CarMesh/GroundRay"), off the tree.
    static std::unique_ptr<ArcadeCar> instantiate_scene();
    // Registers "scenes/car" with the scene registry.
    static void register_scene();

    // --- Settings (before the car enters the tree; the catalogue writes the CarParams part)
    std::string device = "keyboard";
    std::string vehicle_id = "racecar";
    double grip_factor = 1.0;
    double water_level = -std::numeric_limits<double>::infinity();
    Color dust_color{0.45f, 0.38f, 0.25f, 0.5f};
    Node* skids = nullptr;  // the shared skid-mark layer
    std::string special_override;
    Autopilot* autopilot = nullptr;  // not owned
    bool frozen = false;
    bool on_grid = false;
    bool quiet = false;
    bool net_driven = false;
    bool puppet = false;
    bool net_server = false;
    bool net_forward = false;
    bool net_items = false;

    // The track's gravity multiplier; on a car in the tree it rescales the ball's gravity at once.
    void set_gravity_factor(double factor);
    double get_gravity_factor() const { return _gravity_factor; }

    // --- State that other code reads
    RigidBody3D* ball = nullptr;
    Node3D* car_mesh = nullptr;
    Node3D* body = nullptr;
    RayCast3D* ground_ray = nullptr;
    double forward_speed = 0.0;
    bool off_road = false;
    std::vector<std::string> items;
    std::vector<int> item_uses;
    std::vector<double> item_roll;
    std::vector<double> item_usable;
    int selected = 0;
    double shield_time = 0.0;
    double fire_time = 0.0;
    double crush_time = 0.0;
    Vec3 net_velocity{0.0};
    std::vector<std::string> tuning;
    // Current input, read by the online code: throttle -1..1 (negative brakes or reverses),
    // steering -1..1 (positive turns left), drift button held; the drift side; the hop left.
    double _throttle = 0.0;
    double _steer = 0.0;
    bool _drifting = false;
    int _drift_dir = 0;
    double _hop_time = 0.0;

    // --- Signals
    Signal<> respawn_requested;
    Signal<> fired;
    Signal<> drone_launched;
    Signal<bool> bomb_thrown;          // backwards
    Signal<std::string> special_used;  // kind
    Signal<Color, double> screen_tint;
    Signal<> fell_out;
    Signal<> hit_taken;
    Signal<ArcadeCar*> hit_by;         // attacker or null
    Signal<double> landed;             // seconds in the air, at most 1.5
    Signal<std::string, VariantArray> net_effect;
    Signal<std::string, VariantArray> net_request;

    // --- Configuration and queries
    // Stores the parts and re-applies the catalogue row of vehicle_id as tuned by them.
    void apply_tuning(const std::vector<std::string>& parts);
    double speed_kmh() const;
    // The autopilot's output, taken unchanged (no clamping).
    void set_ai_input(double throttle, double steer, bool drift = false);
    // Grip of the current ground: grip_factor, at least 0.79 on packed snow, moved 60 % towards
    // 1 for "allrad".
    double track_grip() const;
    // The wet-leaf probe (ground point -> cover 0..1) and the leaf wake's mesh and colours.
    void setup_wet_leaves(std::function<double(const Vec3&)> probe, std::shared_ptr<Mesh> mesh = nullptr,
                          std::vector<Color> colors = {});

    // --- Drift, hops, tricks and boosts
    // A boost pad under the car (every physics step it is inside one); never mirrored.
    void pad_boost();
    // Raises the top speed for `seconds` (x1.4 for "turbo_akku"); a ramming boost spins out the
    // cars it drives into.
    void start_boost(double seconds, bool ram = true);
    double boost_factor() const { return _boost > 0.0 ? BOOST_FACTOR : 1.0; }

    // --- Items
    bool give_item(const std::string& kind);
    bool has_item(const std::string& kind) const;
    bool select_item(const std::string& kind);
    void next_item();
    void use_item(bool backwards = false);
    bool is_rolling(int index) const;
    std::string special_id() const;

    // --- Hits and status effects (each checks the car's protections). The effect calls that
    // NET_EFFECTS names report themselves for the network first; take_hit reports its attacker as
    // the attacker's instance id (nil for none).
    void take_hit(ArcadeCar* attacker = nullptr, bool explode = false);
    bool slow_down(double seconds);
    bool push_away(const Vec3& direction, double strength);
    void slip(double seconds);
    void warn_incoming(double distance);
    void start_wheelie();
    void spring_jump();
    void squash();
    void strip_powers();
    void put_out_flames();
    void give_shield();
    void give_flames();
    bool has_shield() const { return shield_time > 0.0; }
    bool has_flames() const { return fire_time > 0.0; }
    bool is_spinning() const { return _spin > 0.0; }
    bool is_exploding() const { return _blast_stun > 0.0; }
    double effective_weight() const;
    // The heavier car's answer to a contact shove.
    void shove_recoil(double difference);

    // --- Respawn
    // A reset on the next physics step: the controller is asked through respawn_requested, or,
    // with nobody listening, the car goes back to its start pose.
    void request_respawn() { _reset_requested = true; }
    bool is_benched() const { return _bench > 0.0; }
    // Moves the car at once to a ground transform (origin on the road, -Z along it).
    void teleport(const Transform3D& ground_transform);
    // The controller's answer to respawn_requested: hidden at the target, lowered by the tow
    // drone, released with a short ghost time.
    void bench(const Transform3D& target);

    // --- Sound
    void setup_engine_sound(bool positional, bool split = false);
    void silence_sounds(bool immediately = false);

    // --- Looks
    void add_headlights(bool bright);

    // --- Network hooks. Everything given here is checked: a value that is not finite or lies
    // outside the range the game uses is dropped (counted in net_rejected), never applied.
    void set_net_input(double throttle, double steer, int flags);
    VariantArray net_state() const;
    void net_set(const VariantArray& state);
    VariantArray net_look() const;
    VariantArray net_inventory() const;
    void set_net_inventory(const VariantArray& data);
    void apply_net_effect(const std::string& method, const VariantArray& args);
    void make_puppet();
    void puppet_update(const Vec3& ball_position, const Quat& rotation, const Vec3& velocity, const VariantArray& look,
                       double step);
    void net_touch(ArcadeCar* other);
    int net_rejected = 0;

    // --- Read by tests and tools
    bool is_on_ground() const { return _on_ground; }
    bool in_mud() const { return _mud; }
    Node3D* model_holder() const { return _holder; }
    Node3D* model_root() const { return _model_root; }
    const Transform3D& start_mesh_transform() const { return _start_mesh_transform; }
    double visual_height() const { return _visual_height; }
    // The top speed the current step drives towards.
    double top_speed() const { return _top_speed; }
    double drift_charge() const { return _drift_charge; }
    int drift_level() const { return _drift_level; }
    double mini_turbo() const { return _turbo; }
    double boost_time() const { return _boost; }
    double pad_time() const { return _pad; }
    bool trick_ready() const { return _trick_ready; }
    double trick_spin() const { return _trick_spin; }
    double hop_wait() const { return _hop_wait; }
    double spin_time() const { return _spin; }
    double blast_stun_time() const { return _blast_stun; }
    double grace_time() const { return _grace; }
    double slow_time() const { return _slow; }
    double shove_time() const { return _shove; }
    double slip_time() const { return _slip; }
    double spring_time() const { return _spring; }
    double wheelie_time() const { return _wheelie; }
    double ghost_time() const { return _ghost; }
    double bench_time() const { return _bench; }
    double shield_flash() const { return _shield_flash; }
    bool is_sliding() const { return _sliding; }
    bool is_ghosting() const { return _ghosting; }
    double squeal_level() const { return _squeal_level; }
    double sound_fade() const { return _sound_fade; }
    double rumble_level() const { return _rumble_level; }
    double drift_yaw() const { return _drift_yaw; }
    int rumble_calls() const { return _rumble_calls; }
    EngineSound* engine_sound() const { return _engine; }
    // The loop players (AudioStreamPlayer or AudioStreamPlayer3D), or null.
    Node* tire_loop() const { return _tire_sound; }
    Node* wind_loop() const { return _wind_sound; }
    bool is_loop_playing(Node* player) const;
    int one_shots_played() const { return _one_shots; }
    const std::string& last_one_shot() const { return _last_one_shot; }
    CpuParticles3D* smoke() const { return _smoke; }
    CpuParticles3D* drift_spark(int side) const { return _drift_sparks[side]; }
    Node3D* exhaust() const { return _exhaust; }
    MeshInstance3D* shield_mesh() const { return _shield_mesh; }
    Node3D* flame_coat() const { return _flames; }
    TowDrone* tow_drone() const { return _tow; }
    CpuParticles3D* leaf_wake() const { return _leaf_wake; }

    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // Front wheels and the model's steering and rolling parts, found at start-up.
    Node3D* wheel_fl = nullptr;
    Node3D* wheel_fr = nullptr;

private:
    // Start-up pieces.
    void _build_model();
    void _find_model_parts();
    void _on_body_entered(Node* other);
    void _contact_shove(ArcadeCar* other, const Vec3& other_velocity);

    // Per-frame pieces.
    void _count_down_frame_timers(double delta);
    void _read_device();

    // Physics pieces.
    void _reset();
    void _probe_ground(double delta);
    double _step_top_speed() const;
    bool _slipstream() const;
    void _drive(double delta);
    void _align_to_ground(const Vec3& normal, double delta);
    void _stick_to_ground(const Vec3& normal);
    void _limit_rise();
    void _low_gravity(bool airborne);
    void _effects(double delta);
    void _rumble(double weak, double strong, double seconds);
    void _play(const std::string& sound, double db);
    void _play_flat(const std::string& sound, double db);
    double _turbo_stretch() const { return _has_trait("turbo_akku") ? 1.4 : 1.0; }
    bool _human() const { return autopilot == nullptr && !device.empty(); }
    Vec3 _forward() const;
    Vec3 _right() const;
    // Mirroring: reports an effect call for the network before its checks.
    void _mirror(const char* method, VariantArray args);

    // Drift, hops, boosts.
    void _hop();
    void _drift(double delta);
    void _end_drift(bool reward);
    void _update_sparks();
    void _landing(double delta);
    void _turbo_ram();
    void _build_exhaust();
    void _update_exhaust();

    // Items, hits, powers.
    void _end_rolls();
    void _run_warning(double delta);
    void _run_powers(double delta);
    void _end_flames();
    void _hide_shield();
    void _build_shield();
    void _build_flames();

    // Respawn.
    void _run_bench(double delta);
    void _end_bench();
    void _run_ghost(double delta);
    void _set_ghosting(bool on);
    void _smoke_puff();

    // Sound.
    void _update_sound(bool on_ground, double delta);
    void _crash_check(double delta);
    void _set_loop(Node* player, double level, double max_db, double pitch);

    // Looks.
    void _build_smoke();
    void _build_leaf_wake();
    void _surface_effects(double delta);
    void _animate_body(double delta);
    bool _has_trait(const char* key) const { return vehicle_trait == key; }
    bool _mud_counts() const;
    bool _packed_sand_counts() const;

    double _gravity_factor = 1.0;
    double _base_gravity = BALL_GRAVITY_SCALE;

    // Ground surface flags (kept while in the air, except leaves and packed snow).
    bool _on_ground = false;
    bool _mud = false;
    bool _sand = false;
    bool _packed_sand = false;
    bool _packed_snow = false;
    bool _shallow_water = false;
    double _wet_leaf_cover = 0.0;
    std::function<double(const Vec3&)> _wet_leaf_probe;
    std::shared_ptr<Mesh> _leaf_mesh;
    std::vector<Color> _leaf_colors;
    double _air_speed = -1.0;
    double _air_time = 0.0;
    double _top_speed = 30.0;

    // Status timers (seconds).
    double _spin = 0.0, _spin_total = 0.0, _blast_stun = 0.0, _grace = 0.0, _slow = 0.0;
    double _shove = 0.0, _shove_cooldown = 0.0, _boost = 0.0, _slip = 0.0, _spring = 0.0;
    double _ghost = 0.0, _bench = 0.0, _hop_wait = 0.0, _turbo = 0.0, _pad = 0.0, _wheelie = 0.0;
    double _shield_flash = 0.0, _incoming = 0.0;
    double _incoming_distance = std::numeric_limits<double>::infinity();
    double _beep_wait = 0.0;

    // Drift, hops, tricks, boosts.
    double _drift_charge = 0.0;
    int _drift_level = 0;
    bool _drift_was = false;
    bool _jump_boosted = false;
    bool _trick_ready = false;
    double _trick_spin = 0.0;
    bool _ram_active = false;
    std::set<const ArcadeCar*> _rammed;

    // Respawn.
    bool _reset_requested = false;
    bool _reset_held = false;
    Transform3D _start_mesh_transform;
    double _visual_height = 1.2;

    // Device press detection (fire, switch).
    bool _fire_held = false;
    bool _switch_held = false;

    // Sound and effects state shared with later stages.
    double _rev = 0.0;
    bool _sliding = false;
    double _side_speed = 0.0;
    Vec3 _prev_velocity{0.0};
    double _crash_cooldown = 0.0;
    double _rumble_until = 0.0;
    double _drift_yaw = 0.0;
    double _prev_forward_speed = 0.0;

    // Network.
    bool _net_echo = false;
    bool _net_reset_held = false, _net_fire_held = false, _net_switch_held = false;
    std::set<uint64_t> _net_touching;  // instance ids: a freed car leaves nothing dangling

    // Respawn.
    TowDrone* _tow = nullptr;
    bool _tow_shown = false;
    bool _ghosting = false;
    std::vector<ObjectId> _ghost_balls;

    // Sound.
    EngineSound* _engine = nullptr;
    Node* _tire_sound = nullptr;
    Node* _wind_sound = nullptr;
    int _one_shots = 0;
    std::string _last_one_shot;
    bool _sound_off = false;
    double _sound_fade = 1.0;
    double _squeal_level = 0.0;
    double _rumble_level = 0.0;
    int _rumble_calls = 0;

    // Looks.
    CpuParticles3D* _smoke = nullptr;
    CpuParticles3D* _leaf_wake = nullptr;
    CpuParticles3D* _drift_sparks[2] = {nullptr, nullptr};
    Node3D* _exhaust = nullptr;
    MeshInstance3D* _shield_mesh = nullptr;
    Node3D* _flames = nullptr;
    std::vector<CpuParticles3D*> _flame_emitters;
    OmniLight3D* _flame_glow = nullptr;
    double _skid_distance = 0.0;
    double _pitch_accel = 0.0;
    bool _dusty = false;
    double _car_length = 4.0;
    Rng _rng;

    // The model.
    Node3D* _holder = nullptr;
    Node3D* _model_root = nullptr;
    ThrottleHook* _throttle_hook = nullptr;
    bool _antigrav = false;
    std::vector<Node3D*> _steer_fenders;
    std::vector<Node3D*> _wheels;
    std::vector<double> _wheel_radii;
    std::vector<MeshInstance3D*> _wheel_meshes;
};
