#pragma once
// The volcano crater: four lava streams run outward from a ground ring round the central island and
// cut the floor into four quarter fields; one stone bridge crosses each stream. Basalt columns give
// cover and a fortified rim closes the floor. From time to time a stream erupts and throws glowing
// rocks onto dry ground; online only the server's copy times them and the clients replay each one
// from the seed it relays.
#include "battle/arenas/battle_arena.h"
#include "engine/core/rng.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

#include <cstdint>
#include <functional>

class ArcadeCar;
class ShaderMaterial;

class CraterArena : public BattleArena {
public:
    static constexpr double RING_WIDTH = 10.0;
    static constexpr double RIM_HEIGHT = 14.0;
    static constexpr double RIM_WIDTH = 20.0;
    static constexpr double BRIDGE_RAMP = 4.0;
    static constexpr double BRIDGE_HEIGHT = 0.7;
    // The greatest seed a peer may send: seeds are non-negative 32-bit numbers.
    static constexpr int64_t MAX_SEED = 4294967295LL;

    explicit CraterArena(std::string name = "CraterArena");

    double lava_width = 8.0;
    double bridge_distance = 38.0;
    double island_radius = 14.0;
    double island_height = 4.5;
    // Eruptions: seconds between them (from, to), rocks per eruption, warning before impact,
    // radius of an impact.
    Vec2 eruption_pause{12.0, 20.0};
    int eruption_rocks = 3;
    double warning_time = 1.5;
    double impact_radius = 4.5;

    // While true the arena never erupts on its own (an online client waits for the server's seeds).
    bool net_passive = false;
    // While set, an impact hits only the cars it accepts.
    std::function<bool(ArcadeCar*)> hit_filter;
    // Every seeded eruption, before its rocks fly.
    Signal<int64_t> erupted;

    void _enter_tree() override;
    void _process(double delta) override;

    Transform3D spawn_transform(int index, int count) const override;
    std::vector<Transform3D> item_spots() const override;
    // Bridge entries and waypoints on the ring, so that cars cross the streams only on the bridges.
    Vec3 route(const Vec3& from, const Vec3& to) const override;
    // Over a stream and not on its bridge.
    bool is_hazard(const Vec3& point) const override;
    void draw_map(Control& map, const ToMap& to_map, double scale) const override;

    // Re-seeds the generator, reports the seed and erupts at once. Refused (false) while the last
    // eruption's rocks are still in the air, so a flood of seeds cannot pile eruptions up.
    bool erupt_seeded(int64_t eruption_seed);
    // The same for a seed that came over the network: only a whole number from 0 to MAX_SEED.
    bool erupt_seeded(const Variant& eruption_seed);

    // Where every stream begins, from the centre.
    double _lava_start() const { return island_radius + RING_WIDTH; }
    bool _near_lava(const Vec3& point, double margin) const;
    bool _on_bridge(const Vec3& point) const;
    // The quarter field of a point: 0 is +x/+z, 1 is -x/+z, 2 is -x/-z, 3 is +x/-z.
    static int _field(const Vec3& point);
    // The unit direction through the middle of a field.
    static Vec3 _diagonal(int field);
    // The four stream directions in build and eruption order: +x, -x, -z, +z.
    static Vec3 _stream(int index);

    // What one eruption does, drawn from the generator in its running state.
    struct Eruption {
        int stream = 0;
        Vec3 source{0.0};
        std::vector<Vec3> spots;
    };
    Eruption _draw_eruption(Rng& rng) const;
    // Seconds until the timer's next eruption.
    double next_eruption() const { return _next_eruption; }
    // Whether rocks of the last eruption are still in the air.
    bool is_warning() const { return _rocks_in_flight > 0; }
    // The stream, source and landing spots of the latest eruption.
    const Eruption& last_eruption() const { return _last; }
    // Hits every car the impact at `spot` reaches; returns how many.
    int _impact(const Vec3& spot);

protected:
    void _build() override;

private:
    void _build_floor(Node3D* built);
    void _build_bridges(Node3D* built);
    void _build_island(Node3D* built);
    void _build_columns(Node3D* built);
    void _build_rim(Node3D* built);
    void _build_fortifications(Node3D* built);
    void _build_surroundings(Node3D* built);
    void _erupt();
    void _launch(const Vec3& source, const Vec3& spot);

    Rng _rng;
    // The seeds of the eruptions it starts itself: apart from _rng, which each eruption re-seeds.
    Rng _eruption_seeds;
    double _next_eruption = 15.0;
    int _rocks_in_flight = 0;
    Eruption _last;
    std::shared_ptr<ShaderMaterial> _lava_material;
    std::shared_ptr<Material> _rock;
};
