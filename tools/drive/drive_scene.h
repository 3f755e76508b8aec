#pragma once
// The drive harness's scene: a track or a battle arena (or flat test ground when the scene cannot
// be loaded), one car on its grid (in an arena: halfway out from the centre, facing it), its
// tyre-mark layer and a chase camera behind it. The scene answers the car's respawn requests: the
// tow drone benches it at the track's safe spot (in an arena, at its start; on the flat ground,
// back on the lane where it left it).
#include "engine/scene/node_3d.h"

#include <memory>
#include <string>

class ArcadeCar;
class BattleArena;
class Autopilot;
class ChaseCamera;
class RaceTrack;
class SkidMarks;

class DriveScene : public Node3D {
public:
    // Where the car stands: this far behind the finish line in the driving direction.
    static constexpr double GRID_BACK = 8.0;

    DriveScene(const std::string& track_path, const std::string& vehicle_id, double direction = 1.0);

    ArcadeCar* car = nullptr;
    ChaseCamera* camera = nullptr;
    RaceTrack* track = nullptr;  // null in an arena and on the flat test ground
    BattleArena* arena = nullptr;
    SkidMarks* skids = nullptr;
    std::string device = "keyboard";
    Autopilot* autopilot = nullptr;
    double direction = 1.0;

    // Track offset and lateral distance from the centre line (+ right) of a world point; on the
    // flat ground the line runs along -Z through the origin.
    double offset_of(const Vec3& point) const;
    double lateral_of(const Vec3& point) const;
    Transform3D line_transform(double offset) const;
    double lap_length() const;
    // Metres driven along the line in the driving direction since the start (wrapped laps add up).
    double progress() const { return _progress; }
    int respawns() const { return _respawns; }

    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _add_flat_ground();
    void _add_light_if_missing();
    void _respawn();
    Transform3D _arena_start() const;

    std::string _vehicle_id;
    double _progress = 0.0;
    double _last_offset = 0.0;
    int _respawns = 0;
};
