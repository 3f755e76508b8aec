#pragma once
// The drive harness's watch mode: a field of autopilot cars (and optionally one player behind
// them) on a track at one difficulty, with lap times and incidents per car. The scene answers the
// cars' respawn requests itself: the tow drone benches the car at the track's safe spot.
#include "engine/scene/node_3d.h"
#include "vehicle/ai_driver.h"

#include <memory>
#include <string>
#include <vector>

class ArcadeCar;
class RaceTrack;
class SkidMarks;

class WatchScene : public Node3D {
public:
    static constexpr double GRID_BACK = 8.0;   // first grid row behind the finish line
    static constexpr double ROW_SPACING = 8.0;
    static constexpr double GRID_LANE = 2.5;
    static constexpr double STUCK_SPEED = 2.0;
    static constexpr double STUCK_TIME = 2.5;
    static constexpr int MAX_FIELD = 8;  // cars on the grid, the player's included

    struct Entry {
        ArcadeCar* car = nullptr;
        AiDriver* driver = nullptr;  // null for the player
        std::vector<double> lap_times;
        int respawns = 0;
        int off_track = 0;  // times the car left the corridor between the side walls
        int stuck = 0;      // times it stood still for longer than STUCK_TIME after the start
        double progress = 0.0;  // metres along the line since the start, in the driving direction
        double finish_time = -1.0;
        // Book-keeping.
        double _last_offset = 0.0;
        double _lap_start = 0.0;
        double _slow_time = 0.0;
        bool _outside = false;
    };

    // `seed` seeds the drivers' draws and the scene's chances, so a watch run repeats exactly. With a player the field
    // holds at most MAX_FIELD - 1 autopilots.
    WatchScene(const std::string& track_path, const std::string& vehicle_id, int difficulty, int ai_count = 7,
               double direction = 1.0, uint64_t seed = 1);

    // Settings before the scene enters the tree.
    std::string player_device;  // empty: no player
    int laps = 3;
    std::vector<const ItemBoxQueries*> rows;  // handed to every driver

    RaceTrack* track = nullptr;
    SkidMarks* skids = nullptr;  // the tyre marks of every car
    std::vector<Entry> entries;
    double time() const { return _time; }
    // Every car has driven `laps` laps.
    bool all_finished() const;
    // Track offset and sideways distance (+ right in the driving direction) of a world point.
    double offset_of(const Vec3& point) const;
    double lateral_of(const Vec3& point) const;

    // Stops the skeletal animation of the track's figures (spectators, animals): pure looks, and
    // most of the cost of a headless run. Call once the scene is in the tree.
    void freeze_figures();

    // The player's car (null without one).
    ArcadeCar* player() const { return _player; }

    void _enter_tree() override;
    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _respawn(Entry& entry);

    std::string _vehicle_id;
    int _difficulty = 1;
    int _ai_count = 7;
    double _direction = 1.0;
    uint64_t _seed = 1;
    double _time = 0.0;
    std::vector<std::unique_ptr<AiDriver>> _drivers;
    ArcadeCar* _player = nullptr;
};
