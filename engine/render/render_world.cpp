#include "engine/render/render_world.h"

#include "engine/render/camera_3d.h"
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

void RenderWorld::add_camera(Camera3D* c) {
    _cameras.push_back(c);
    if (!_current_camera || c->is_current_requested()) _current_camera = c;
}

void RenderWorld::remove_camera(Camera3D* c) {
    _remove(_cameras, c);
    clear_current(c);
}

void RenderWorld::make_current(Camera3D* c) { _current_camera = c; }

void RenderWorld::clear_current(Camera3D* c) {
    if (_current_camera != c) return;
    _current_camera = nullptr;
    for (Camera3D* other : _cameras) {
        if (other == c) continue;
        if (other->is_current_requested()) {
            _current_camera = other;
            return;
        }
    }
    for (Camera3D* other : _cameras) {
        if (other != c) {
            _current_camera = other;
            return;
        }
    }
}

void RenderWorld::add_environment(WorldEnvironment* e) { _environments.push_back(e); }
void RenderWorld::remove_environment(WorldEnvironment* e) { _remove(_environments, e); }
