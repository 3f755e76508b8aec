/*
 * Samples transform clips over time and writes the result to nodes and skeleton bones. play()
 * picks the clip and, if another one is running, can keep that one as the fading clip; advance()
 * steps both through _step() and hands over to _apply(), which samples them, mixes them per target
 * and writes the outcome. _target() turns a track path into a node or bone and caches it with the
 * rest values that stand in for components a clip doesn't move. Setting _blend_time to 0 is what
 * ends a cross-fade.
 */
#include "engine/render/animation_player.h"

#include "engine/core/log.h"
#include "engine/render/skeleton_3d.h"
#include "engine/scene/node_3d.h"

#include <algorithm>
#include <cmath>

namespace {
enum Component { POS = 1, ROT = 2, SCALE = 4 };

int component_of(Animation::TrackType t) {
    switch (t) {
        case Animation::TrackType::POSITION_3D: return POS;
        case Animation::TrackType::ROTATION_3D: return ROT;
        case Animation::TrackType::SCALE_3D: return SCALE;
    }
    return 0;
}
}  // namespace

// A null clip is ignored. Replacing the clip under the current name also swaps it in the running
// playback, which keeps its position and speed.
void AnimationPlayer::add_animation(const std::string& name, std::shared_ptr<Animation> animation) {
    if (!animation) return;
    if (_current.name == name) {
        _current.animation = animation;
    }
    _library[name] = std::move(animation);
}

void AnimationPlayer::remove_animation(const std::string& name) {
    _library.erase(name);
    if (_current.name == name) {
        _playing = false;
        _current = Playback();
        _blend_time = 0.0;
    }
    if (_previous.name == name) _blend_time = 0.0;
}

std::shared_ptr<Animation> AnimationPlayer::get_animation(const std::string& name) const {
    auto it = _library.find(name);
    return it == _library.end() ? nullptr : it->second;
}

std::vector<std::string> AnimationPlayer::get_animation_list() const {
    std::vector<std::string> out;
    for (auto& [name, a] : _library) out.push_back(name);
    return out;
}

double AnimationPlayer::get_animation_length(const std::string& name) const {
    auto a = get_animation(name);
    return a ? a->get_length() : 0.0;
}

void AnimationPlayer::set_animation_loop(const std::string& name, bool loop) {
    if (auto a = get_animation(name)) a->set_loop_mode(loop ? Animation::LoopMode::LINEAR : Animation::LoopMode::NONE);
}

double AnimationPlayer::get_current_animation_length() const {
    return _current.animation ? _current.animation->get_length() : 0.0;
}

void AnimationPlayer::set_blend_time(const std::string& from, const std::string& to, double seconds) {
    _blend_times[{from, to}] = std::max(0.0, seconds);
}

double AnimationPlayer::get_blend_time(const std::string& from, const std::string& to) const {
    if (_blend_times.empty()) return _default_blend;  // no key pair to make
    auto it = _blend_times.find({from, to});
    return it == _blend_times.end() ? _default_blend : it->second;
}

void AnimationPlayer::play(const std::string& name, double custom_blend, double custom_speed, bool from_end) {
    const std::string& n = name.empty() ? _current.name : name;
    auto anim = get_animation(n);
    if (!anim) {
        log_error("AnimationPlayer: unknown animation \"%s\"", n.c_str());
        return;
    }
    if (!std::isfinite(custom_speed)) custom_speed = 1.0;
    double length = anim->get_length();
    if (n == _current.name && _current.animation == anim) {
        bool forward = custom_speed >= 0.0;
        // The end depends on direction: with a length of 2, position 2 is the end at speed 1 but
        // the start at speed -1. A clip that ran to its end thus restarts below, while one paused
        // at 1.5 resumes.
        bool at_end = forward ? _current.position >= length : _current.position <= 0.0;
        if (_playing || !at_end) {
            // Already running (or paused midway): carry on from where it is.
            _current.speed = custom_speed;
            if (!_playing) animation_started.emit(n);
            _playing = true;
            return;
        }
    }
    double blend = custom_blend >= 0.0 ? custom_blend : get_blend_time(_current.name, n);
    // Only a running clip of another name can fade out. A call made during a fade overwrites
    // _previous, so the older of the two clips drops out.
    if (_playing && _current.animation && _current.name != n && blend > 0.0) {
        _previous = _current;
        _blend_time = blend;
        _blend_elapsed = 0.0;
    } else {
        _blend_time = 0.0;
    }
    _current.name = n;
    _current.animation = anim;
    _current.speed = custom_speed;
    _current.position = from_end ? length : 0.0;
    _playing = true;
    if (animation_started.has_connections()) animation_started.emit(n);  // the name is copied for the listeners
    _apply();
}

void AnimationPlayer::stop(bool keep_state) {
    _playing = false;
    _blend_time = 0.0;
    // No pose is applied here. From position 0 a later forward play() takes the resume path, while
    // play_backwards() finds the clip at its end and restarts it from the full length.
    if (!keep_state) _current.position = 0.0;
}

void AnimationPlayer::seek(double seconds, bool update) {
    if (!_current.animation || !std::isfinite(seconds)) return;
    double length = _current.animation->get_length();
    // Only times outside the clip wrap: with a length of 2, seeking to 5 gives 1 and -0.5 gives
    // 1.5, but exactly 2 stays at 2 instead of becoming 0.
    if (_current.animation->is_looping() && length > 0.0 && (seconds < 0.0 || seconds > length))
        seconds = fposmod(seconds, length);
    _current.position = clampd(seconds, 0.0, length);
    _blend_time = 0.0;
    if (update) _apply();
}

void AnimationPlayer::_step(Playback& p, double delta, bool& finished) const {
    finished = false;
    if (!p.animation) return;
    double length = p.animation->get_length();
    double speed = _speed_scale * p.speed;
    p.position += delta * speed;
    if (p.animation->is_looping()) {
        p.position = length > 0.0 ? fposmod(p.position, length) : 0.0;
        return;
    }
    // The direction is part of the test, so a forward clip still at 0 after a zero delta isn't
    // taken as finished. At speed 0 neither branch is taken and the clip never ends.
    if (p.position >= length && speed > 0.0) {
        p.position = length;
        finished = true;
    } else if (p.position <= 0.0 && speed < 0.0) {
        p.position = 0.0;
        finished = true;
    }
    p.position = clampd(p.position, 0.0, length);
}

void AnimationPlayer::advance(double delta) {
    if (!_playing || !std::isfinite(delta)) return;
    bool finished = false;
    _step(_current, delta, finished);
    if (_blend_time > 0.0) {
        // The outgoing clip may reach its end during the fade; it then holds that pose and ends
        // nothing.
        bool ignored = false;
        _step(_previous, delta, ignored);
        // The fade counts plain elapsed time, untouched by speed scale or direction.
        _blend_elapsed += std::abs(delta);
    }
    // The fade's last frame still applies (at full weight), so what only the old clip moved
    // settles at its rest value.
    _apply();
    if (_blend_time > 0.0 && _blend_elapsed >= _blend_time) _blend_time = 0.0;
    if (finished) {
        // Cleared before the signal goes out, so that a listener can call play() without its new
        // state being overwritten here.
        _playing = false;
        _blend_time = 0.0;
        if (animation_finished.has_connections()) animation_finished.emit(_current.name);
    }
}

void AnimationPlayer::_process(double delta) { advance(delta); }

// Looks a path up until it succeeds, then serves the cached entry; a path that fails is tried
// again on each call, so a node added later is still found. The returned pointer stays valid while
// other paths are inserted, as std::map doesn't move its entries.
AnimationPlayer::Target* AnimationPlayer::_target(const std::string& path) {
    Target& t = _targets[path];
    if (t.resolved && t.node) return &t;
    t.resolved = true;
    t.node.reset();
    Node* root = get_node_or_null(_root_path);
    if (!root) return nullptr;
    std::string node_part = path, bone_part;
    // Node names never hold ':' (the tree replaces it), bone names may ("mixamorig:Hips").
    size_t colon = path.find(':');
    // The first colon splits: "Rig/Skeleton:mixamorig:Hips" gives node "Rig/Skeleton" and bone
    // "mixamorig:Hips", while ":Hips" means a bone of the root itself.
    if (colon != std::string::npos) {
        node_part = path.substr(0, colon);
        bone_part = path.substr(colon + 1);
    }
    Node* n = node_part.empty() ? root : root->get_node_or_null(node_part);
    Node3D* n3 = n ? n->as_node_3d() : nullptr;
    if (!n3) return nullptr;
    if (!bone_part.empty()) {
        auto* skel = dynamic_cast<Skeleton3D*>(n3);
        int bone = skel ? skel->find_bone(bone_part) : -1;
        if (bone < 0) return nullptr;
        Transform3D rest = skel->get_bone_rest(bone);
        t.bone = bone;
        t.rest_position = rest.origin;
        t.rest_rotation = quat_from_basis(rest.basis);
        t.rest_scale = basis_get_scale(rest.basis);
    } else {
        t.bone = -1;
        // A plain node brings no rest pose of its own, so its transform at the time of this lookup
        // serves as one.
        t.rest_position = n3->get_position();
        t.rest_rotation = n3->get_quaternion();
        t.rest_scale = n3->get_scale();
    }
    t.node = n3;
    return &t;
}

void AnimationPlayer::_apply() {
    if (!_current.animation) return;
    // A new number makes each target's applied_at stale without a loop over them. The first apply
    // is number 1, so the initial 0 never matches.
    ++_apply_count;
    _applied.clear();
    auto sample = [this](const Playback& p, bool fading) {
        const Animation& a = *p.animation;
        for (int i = 0; i < a.get_track_count(); ++i) {
            const Animation::Track& tr = a.get_track(i);
            Target* t = _target(tr.path);
            if (!t) continue;
            if (t->applied_at != _apply_count) {
                t->applied_at = _apply_count;
                t->applied = _applied.size();
                _applied.push_back({t, Sampled(), Sampled()});
            }
            // Taken after the push_back, which may move the entries; for the same reason a target
            // stores an index and not a pointer.
            Applied& entry = _applied[t->applied];
            Sampled& s = fading ? entry.previous : entry.current;
            int c = component_of(tr.type);
            s.has |= c;
            if (c == POS) s.position = a.sample_vec3(i, p.position);
            else if (c == ROT) s.rotation = a.sample_rotation(i, p.position);
            else s.scale = a.sample_vec3(i, p.position);
        }
    };
    sample(_current, false);
    double w = 1.0;
    const bool blending = _blend_time > 0.0 && _previous.animation;
    if (blending) {
        sample(_previous, true);
        // Weight of the current clip: 0.1 s into a 0.4 s fade gives 0.25, so a position going from
        // 4 to 0 is at 3.
        w = clampd(_blend_elapsed / _blend_time, 0.0, 1.0);
    }
    for (const Applied& entry : _applied) {
        Target* t = entry.target;
        const Sampled& s = entry.current;
        const Sampled* p = blending ? &entry.previous : nullptr;
        int has = s.has | (p ? p->has : 0);
        if (!t->node || has == 0) continue;
        // Each side falls back to the rest value for a component only the other side moves.
        Vec3 pos = s.has & POS ? s.position : t->rest_position;
        Quat rot = s.has & ROT ? s.rotation : t->rest_rotation;
        Vec3 scl = s.has & SCALE ? s.scale : t->rest_scale;
        if (p) {
            Vec3 ppos = p->has & POS ? p->position : t->rest_position;
            Quat prot = p->has & ROT ? p->rotation : t->rest_rotation;
            Vec3 pscl = p->has & SCALE ? p->scale : t->rest_scale;
            pos = glm::mix(ppos, pos, w);
            rot = glm::slerp(prot, rot, w);
            scl = glm::mix(pscl, scl, w);
        }
        if (t->bone >= 0) {
            auto* skel = static_cast<Skeleton3D*>(t->node.get());
            if (has & POS) skel->set_bone_pose_position(t->bone, pos);
            if (has & ROT) skel->set_bone_pose_rotation(t->bone, rot);
            if (has & SCALE) skel->set_bone_pose_scale(t->bone, scl);
        } else {
            Node3D* n = t->node.get();
            // The transform is written whole, so components that neither clip moves are read back
            // from the node first. Scale is applied before rotation.
            Vec3 p0 = has & POS ? pos : n->get_position();
            Quat r0 = has & ROT ? rot : n->get_quaternion();
            Vec3 s0 = has & SCALE ? scl : n->get_scale();
            n->set_transform(Transform3D(basis_from_quat(r0) * basis_from_scale(s0), p0));
        }
    }
}
