#pragma once
// A clip of transform tracks: position, rotation and scale keys of a node ("Body/Wheel") or of a
// skeleton bone ("Armature/Skeleton3D:Hip"), both paths relative to the player's root node.
// Copies share the key data until one of them is edited, so every imported model instance can
// own its clips (loop settings) without copying the keys.
#include "engine/core/math.h"
#include "engine/render/resource.h"

#include <memory>
#include <string>
#include <vector>

class Animation : public Resource {
public:
    enum class TrackType { POSITION_3D, ROTATION_3D, SCALE_3D };
    enum class Interpolation { NEAREST, LINEAR };
    enum class LoopMode { NONE, LINEAR };

    struct Track {
        TrackType type = TrackType::POSITION_3D;
        std::string path;
        Interpolation interpolation = Interpolation::LINEAR;
        std::vector<double> times;  // ascending
        std::vector<Vec4> values;   // xyz, or a quaternion as (x, y, z, w)
    };

    Animation() = default;
    static std::shared_ptr<Animation> create() { return std::make_shared<Animation>(); }
    // Another clip with the same name, length, loop mode and (shared) keys.
    std::shared_ptr<Animation> duplicate() const;

    void set_length(double seconds) { _length = seconds > 0.0 ? seconds : 0.0; _changed(); }
    double get_length() const { return _length; }
    void set_loop_mode(LoopMode mode) { _loop = mode; _changed(); }
    LoopMode get_loop_mode() const { return _loop; }
    bool is_looping() const { return _loop != LoopMode::NONE; }

    // Returns the track's index.
    int add_track(TrackType type, const std::string& path, Interpolation interpolation = Interpolation::LINEAR);
    // Keys must come in time order; one out of order or not finite is dropped.
    void track_insert_key(int track, double time, const Vec4& value);
    int get_track_count() const { return int(_tracks->size()); }
    const Track& get_track(int track) const { return (*_tracks)[size_t(track)]; }
    int find_track(const std::string& path, TrackType type) const;

    Vec3 sample_vec3(int track, double time) const;
    Quat sample_rotation(int track, double time) const;

private:
    std::vector<Track>& _edit();
    // Index of the last key at or before `time`, and the blend towards the next one.
    static void _locate(const Track& t, double time, size_t& i, double& f);

    std::shared_ptr<std::vector<Track>> _tracks = std::make_shared<std::vector<Track>>();
    double _length = 1.0;
    LoopMode _loop = LoopMode::NONE;
};
