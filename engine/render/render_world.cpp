/*
 * Keeps the registry of drawables, lights, cameras and environments that belong to one world, and
 * records node poses at each physics step for interpolation. The lists hold raw pointers that
 * record_step dereferences, so a node must be removed before it is destroyed. Each viewport has at
 * most one current camera, and adding or removing cameras updates that choice. Poses are recorded
 * only after follow_tree has connected a scene tree.
 */
#include "engine/render/render_world.h"

#include "engine/render/camera_3d.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/light_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/world_3d.h"

#include <algorithm>

RenderWorld* RenderWorld::of(World3D* world) {
    if (!world) return nullptr;
    return &world->get_or_create_attachment<RenderWorld>();
}

template <class T>
void RenderWorld::_remove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

void RenderWorld::add_geometry(GeometryInstance3D* g) { _geometries.push_back(g); }
void RenderWorld::remove_geometry(GeometryInstance3D* g) {
    // Swap-remove: order does not matter, the renderer sorts.
    auto it = std::find(_geometries.begin(), _geometries.end(), g);
    if (it == _geometries.end()) return;
    *it = _geometries.back();
    _geometries.pop_back();
}
void RenderWorld::add_light(Light3D* l) { _lights.push_back(l); }
void RenderWorld::remove_light(Light3D* l) { _remove(_lights, l); }

Camera3D* RenderWorld::get_current_camera(const SubViewport* owner) const {
    for (const Current& c : _current)
        if (c.owner == owner) return c.camera;
    return nullptr;
}

// An owner without a camera has no entry at all: null erases the entry, so lookups never find one
// holding a null camera.
void RenderWorld::_set_current(const SubViewport* owner, Camera3D* c) {
    for (size_t i = 0; i < _current.size(); ++i) {
        if (_current[i].owner != owner) continue;
        if (c)
            _current[i].camera = c;
        else
            _current.erase(_current.begin() + ptrdiff_t(i));
        return;
    }
    if (c) _current.push_back({owner, c});
}

void RenderWorld::add_camera(Camera3D* c) {
    _cameras.push_back(c);
    // The first camera of a viewport becomes current unasked; a later one takes over only if it
    // requests it.
    if (!get_current_camera(c->get_viewport()) || c->is_current_requested()) _set_current(c->get_viewport(), c);
}

void RenderWorld::remove_camera(Camera3D* c) {
    _remove(_cameras, c);
    clear_current(c);
}

void RenderWorld::make_current(Camera3D* c) { _set_current(c->get_viewport(), c); }

// Does nothing unless the camera is current for its viewport. Otherwise a camera that asked to be
// current succeeds it, then any other in the same viewport, earliest added first.
void RenderWorld::clear_current(Camera3D* c) {
    const SubViewport* owner = c->get_viewport();
    if (get_current_camera(owner) != c) return;
    _set_current(owner, nullptr);
    for (Camera3D* other : _cameras) {
        if (other == c || other->get_viewport() != owner) continue;
        if (other->is_current_requested()) {
            _set_current(owner, other);
            return;
        }
    }
    for (Camera3D* other : _cameras) {
        if (other != c && other->get_viewport() == owner) {
            _set_current(owner, other);
            return;
        }
    }
}

void RenderWorld::add_environment(WorldEnvironment* e) { _environments.push_back(e); }
void RenderWorld::remove_environment(WorldEnvironment* e) { _remove(_environments, e); }

void RenderWorld::follow_tree(SceneTree* tree) {
    // Only the first tree is followed; a second connection would count each step twice.
    if (!tree || _tree) return;
    _tree = tree;
    tree->physics_frame.connect(this, [this] { record_step(); });
}

void RenderWorld::record_step() {
    ++_steps;
    constexpr uint64_t UNDRAWN_STEPS = 60;
    // _drawn_at_step is a step number plus one, with 0 for never drawn. A value of 101 means step
    // 100, so poses are recorded through step 160 and stop at 161.
    if (_drawn_at_step > 0 && _steps - (_drawn_at_step - 1) <= UNDRAWN_STEPS) {
        for (GeometryInstance3D* g : _geometries) g->interpolation_state().record(*g, _steps);
        for (Camera3D* c : _cameras) c->interpolation_state().record(*c, _steps);
        for (Light3D* l : _lights) l->interpolation_state().record(*l, _steps);
    }
    for (auto it = _tracked.begin(); it != _tracked.end();) {
        // The id is checked first because the stored pointer may dangle once the node is freed.
        // Tracked nodes are recorded even while nothing is drawn.
        if (!Object::is_valid(ObjectId{it->first}) || !it->second.node->is_inside_tree()) {
            it = _tracked.erase(it);
            continue;
        }
        it->second.state.record(*it->second.node, _steps);
        ++it;
    }
}

InterpolationState& RenderWorld::track(const Node3D* node) {
    Tracked& t = _tracked[node->get_instance_id().value];
    t.node = node;
    return t.state;
}

InterpolationState* RenderWorld::find_tracked(const Node3D* node) {
    auto it = _tracked.find(node->get_instance_id().value);
    return it == _tracked.end() ? nullptr : &it->second.state;
}
