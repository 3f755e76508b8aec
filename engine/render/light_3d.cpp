/*
 * Keeps a light registered with its world's RenderWorld from entering the tree until leaving it or
 * being destroyed; interpolation state starts afresh on each entry.
 */
#include "engine/render/light_3d.h"

#include "engine/render/render_world.h"

Light3D::~Light3D() {
    if (_render_world) _render_world->remove_light(this);
}

void Light3D::_enter_tree() {
    _interpolation = InterpolationState();
    _render_world = RenderWorld::of(get_world_3d());
    if (_render_world) {
        _render_world->follow_tree(get_tree());
        _render_world->add_light(this);
    }
}

void Light3D::_exit_tree() {
    if (_render_world) _render_world->remove_light(this);
    _render_world = nullptr;
}
