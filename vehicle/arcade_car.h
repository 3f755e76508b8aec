#pragma once
// The one vehicle of the game: an arcade sphere car. A rigid ball ("Ball") carries all physics;
// the visual frame ("CarMesh") follows it 1 m below its centre, turns with the steering and tilts
// to the ground; the vehicle model hangs in "CarMesh/Body". Input is read once per rendered frame
// (device, autopilot or network) and applied on the fixed physics step.
//
// The car scene is registered as "scenes/car" (register_scene); instantiate_scene builds one.
#include "core/roster/car_params.h"
#include "vehicle/car_constants.h"
#include "vehicle/car_drift.h"
#include "vehicle/car_drive.h"
#include "vehicle/car_inventory.h"
#include "vehicle/car_looks.h"
#include "vehicle/car_net_mirror.h"
#include "vehicle/car_respawn.h"
#include "vehicle/car_sound.h"
#include "vehicle/car_status.h"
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
#include "track/road_user.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Autopilot;

class ArcadeCar : public Node3D, public CarParams, public CarConstants, public RoadUser {
public:
    static constexpr const char* SCENE = "scenes/car";

    // Seconds of game time that item rolls and waits run on (a test may replace the clock).
    static inline std::function<double()> clock_seconds;
    double now() const;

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
    double get_gravity_factor() const { return _drive.gravity_factor; }

    // --- State that other code reads
    RigidBody3D* ball = nullptr;
    Node3D* car_mesh = nullptr;
    Node3D* body = nullptr;
    RayCast3D* ground_ray = nullptr;
    double forward_speed = 0.0;
    Vec3 net_velocity{0.0};
    std::vector<std::string> tuning;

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
                          std::shared_ptr<Gradient> colors = nullptr);

    // --- Drift, hops, tricks and boosts
    // A boost pad under the car (every physics step it is inside one); never mirrored.
    void pad_boost() override;
    bool racing_at(Vec3& position, double& speed) const override {
        if (!ball || !is_visible() || frozen) return false;
        position = ball->get_global_position();
        speed = forward_speed;
        return true;
    }
    // Raises the top speed for `seconds` (x1.4 for "turbo_akku"); a ramming boost spins out the
    // cars it drives into.
    void start_boost(double seconds, bool ram = true);
    double boost_factor() const { return _drift.boost_factor(); }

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
    // The crusher special: for `seconds` the car counts as heavy and bounces.
    void start_crush(double seconds) { _status.crush_time = std::max(_status.crush_time, seconds); }
    void give_shield();
    void give_flames();
    bool has_shield() const { return _status.shielded(); }
    bool has_flames() const { return _status.burning(); }
    bool is_spinning() const { return _status.spinning(); }
    bool is_exploding() const { return _status.exploding(); }
    double effective_weight() const;
    // The heavier car's answer to a contact shove.
    void shove_recoil(double difference);

    // --- Respawn
    // A reset on the next physics step: the controller is asked through respawn_requested, or,
    // with nobody listening, the car goes back to its start pose.
    void request_respawn() { _respawn.reset_requested = true; }
    bool is_benched() const { return _respawn.benched(); }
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

    // --- The parts the car is made of, read-only (tests, tools, the online code's input view).
    const CarDrive& drive() const { return _drive; }
    const CarDrift& drift() const { return _drift; }
    const CarStatus& status() const { return _status; }
    const CarInventory& inventory() const { return _inventory; }
    const CarRespawn& respawn() const { return _respawn; }
    const CarNetMirror& net() const { return _net; }
    const CarSound& sound() const { return _sound; }
    const CarLooks& looks() const { return _looks; }
    // The effect timers to set by hand, for a gallery or a test that stages a moment (a shield
    // half run out); the game itself goes through the operations above.
    CarStatus& staged_status() { return _status; }

    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // The model's front wheels (they turn with the steering), found at start-up.
    Node3D* wheel_fl = nullptr;
    Node3D* wheel_fr = nullptr;

private:
    // Start-up pieces.
    void _build_model();
    void _on_body_entered(Node* other);
    void _contact_shove(ArcadeCar* other, const Vec3& other_velocity);

    // Per-frame pieces.
    void _read_device();
    void _skip_presses();

    // Physics pieces.
    void _reset();
    void _probe_ground(double delta);
    bool _slipstream() const;
    void _drive_step(double delta);
    void _align_to_ground(const Vec3& normal, double delta);
    void _stick_to_ground(const Vec3& normal);
    void _limit_rise();
    void _low_gravity(bool airborne);
    void _rumble(double weak, double strong, double seconds);
    void _play(const std::string& sound, double db);
    void _play_flat(const std::string& sound, double db);
    double _turbo_stretch() const { return _has_trait("turbo_akku") ? 1.4 : 1.0; }
    bool _human() const { return autopilot == nullptr && !device.empty(); }
    bool _has_trait(const char* key) const { return vehicle_trait == key; }
    Vec3 _forward() const;
    Vec3 _right() const;
    // Mirroring: reports an effect call for the network before its checks.
    void _mirror(const char* method, VariantArray args);

    // Drift, hops, boosts.
    void _hop();
    void _drift_step(double delta);
    void _end_drift(bool reward);
    void _update_sparks();
    void _landing(double delta);
    void _turbo_ram();

    // Items, hits, powers.
    void _end_rolls();
    void _run_warning(double delta);
    void _run_powers(double delta);
    void _end_flames();

    // Respawn.
    void _run_bench(double delta);
    void _end_bench();
    void _run_ghost(double delta);
    void _set_ghosting(bool on);
    void _smoke_puff();

    // Sound.
    void _update_sound(bool on_ground, double delta);
    void _crash_check(double delta);

    // Looks.
    void _surface_effects(double delta);
    void _animate_body(double delta);

    CarDrive _drive;
    CarDrift _drift;
    CarStatus _status;
    CarInventory _inventory;
    CarRespawn _respawn;
    CarNetMirror _net;
    CarSound _sound;
    CarLooks _looks;
    Rng _rng;
};
