#pragma once
// Plays transform clips on the nodes and skeleton bones below its root node (the parent unless
// set): play by name, loop per clip, cross-fade (blend time), seek, speed. Runs in _process, so
// it stops with its node when paused (a visibility enabler switching a subtree off).
#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/render/animation.h"
#include "engine/scene/node.h"
#include "engine/scene/node_ref.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Node3D;
class Skeleton3D;

class AnimationPlayer : public Node {
public:
    explicit AnimationPlayer(std::string name = "AnimationPlayer") : Node(std::move(name)) {}

    // A clip played to its end (never for looping clips); the name of the clip.
    Signal<std::string> animation_finished;
    Signal<std::string> animation_started;

    void add_animation(const std::string& name, std::shared_ptr<Animation> animation);
    void remove_animation(const std::string& name);
    bool has_animation(const std::string& name) const { return _library.count(name) != 0; }
    std::shared_ptr<Animation> get_animation(const std::string& name) const;
    // Sorted by name.
    std::vector<std::string> get_animation_list() const;
    // 0 for an unknown clip.
    double get_animation_length(const std::string& name) const;
    void set_animation_loop(const std::string& name, bool loop);

    // Empty name: the assigned clip again. custom_blend < 0 uses the blend times set here.
    // Playing the clip that is already playing keeps its position. An unknown name logs an error.
    void play(const std::string& name = "", double custom_blend = -1.0, double custom_speed = 1.0,
              bool from_end = false);
    void play_backwards(const std::string& name = "", double custom_blend = -1.0) { play(name, custom_blend, -1.0, true); }
    // Keeps the pose; the next play() of the same clip starts from the beginning unless kept.
    void stop(bool keep_state = false);
    void pause() { _playing = false; }
    bool is_playing() const { return _playing; }
    // Empty while nothing plays.
    std::string get_current_animation() const { return _playing ? _current.name : std::string(); }
    // The clip last played (also after it ended).
    const std::string& get_assigned_animation() const { return _current.name; }
    double get_current_animation_position() const { return _current.position; }
    double get_current_animation_length() const;
    // Jumps within the current clip; `update` applies the pose at once. Ends any cross-fade.
    void seek(double seconds, bool update = false);
    // Moves time on by `delta` (as _process does) and applies the pose.
    void advance(double delta);

    void set_speed_scale(double s) { _speed_scale = s; }
    double get_speed_scale() const { return _speed_scale; }
    double get_playing_speed() const { return _playing ? _speed_scale * _current.speed : 0.0; }
    void set_default_blend_time(double seconds) { _default_blend = std::max(0.0, seconds); }
    double get_default_blend_time() const { return _default_blend; }
    void set_blend_time(const std::string& from, const std::string& to, double seconds);
    double get_blend_time(const std::string& from, const std::string& to) const;
    // Where track paths start; ".." (the parent) by default.
    void set_root_node(const std::string& path) { _root_path = path; _targets.clear(); }
    const std::string& get_root_node() const { return _root_path; }

protected:
    void _process(double delta) override;

private:
    struct Playback {
        std::string name;
        std::shared_ptr<Animation> animation;
        double position = 0.0;
        double speed = 1.0;
    };
    struct Target {
        NodeRef<Node3D> node;  // the node, or the skeleton for a bone
        int bone = -1;
        bool resolved = false;
        Vec3 rest_position{0.0};
        Quat rest_rotation{1, 0, 0, 0};
        Vec3 rest_scale{1.0};
        // Its entry in _applied during the apply numbered applied_at.
        size_t applied = 0;
        uint64_t applied_at = 0;
    };
    struct Sampled {
        int has = 0;  // the components sampled
        Vec3 position{0.0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0};
    };
    // One apply's samples of a target from the current and the fading clip.
    struct Applied {
        Target* target = nullptr;
        Sampled current, previous;
    };

    Target* _target(const std::string& path);
    void _step(Playback& p, double delta, bool& finished) const;
    void _apply();

    std::map<std::string, std::shared_ptr<Animation>> _library;
    std::map<std::pair<std::string, std::string>, double> _blend_times;
    std::map<std::string, Target> _targets;
    std::vector<Applied> _applied;  // in the order the targets were met; kept for its room
    uint64_t _apply_count = 0;
    Playback _current;
    Playback _previous;
    double _blend_time = 0.0;  // length of the running cross-fade, 0 when none
    double _blend_elapsed = 0.0;
    bool _playing = false;
    double _speed_scale = 1.0;
    double _default_blend = 0.0;
    std::string _root_path = "..";
};
